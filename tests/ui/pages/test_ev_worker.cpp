// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <optional>

#include "core/model/date.h"
#include "ui/workers/ev_worker.h"

using namespace velmora;

namespace {

// Runs EVWorker on its own thread and checks what reaches the thread that started it: figures and
// results per path, or one error text. `option` and `params` build the input, with expiries
// counted from today because the worker refuses expired options. `run` connects both signals,
// starts the worker, waits for its end and then turns an event loop to collect what was queued.
// Each test then reads the Outcome and expects exactly one signal.
Option option(int days_left) {
    Option o;
    o.ticker = "KO";
    o.strike = 55.0;
    o.expiry = add_days(today_local(), days_left);
    o.option_type = "put";
    o.premium = 0.85;
    o.spot_price = 60.0;
    o.implied_volatility = 0.21;
    return o;
}

ev::EvParams params(int n_paths) {
    ev::EvParams p = ev::default_ev_params();
    p.n_paths = n_paths;
    return p;
}

// What one worker sent, received on this (the window's) thread as the page receives it.
struct Outcome {
    // Counts both signals together, so a worker sending a result and an error as well would show
    // as 2.
    int emitted = 0;
    std::optional<ev::SummaryMap> summary;
    std::vector<double> pnl;
    std::optional<QString> error;
};

Outcome run(EVWorker& worker, bool stop_first = false, bool stop_after_start = false) {
    Outcome out;
    // Lives on this thread, so signals from the worker's thread are queued for it. It is destroyed
    // before `out`, which the lambdas write to by reference.
    QObject receiver;
    QObject::connect(&worker, &EVWorker::finished, &receiver,
                     [&](const ev::SummaryMap& s, const std::vector<double>& pnl) {
                         ++out.emitted;
                         out.summary = s;
                         out.pnl = pnl;
                     });
    QObject::connect(&worker, &EVWorker::error, &receiver, [&](const QString& m) {
        ++out.emitted;
        out.error = m;
    });
    if (stop_first) worker.request_stop();
    worker.start();
    if (stop_after_start) worker.request_stop();
    // Blocks this thread, so nothing can be delivered until the loop below runs.
    EXPECT_TRUE(worker.wait(60000));
    QEventLoop loop;
    // The timer ends the loop even if the worker sent nothing; `emitted` then stays 0 and the test
    // fails instead of hanging.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();  // delivers the queued signal
    return out;
}

}  // namespace

TEST(EVWorker, SameSeedSameFiguresOtherSeedOtherPaths) {
    EVWorker a(option(45), params(2000));
    EVWorker b(option(45), params(2000));
    // The third argument is the seed; the first two workers share the default one.
    EVWorker c(option(45), params(2000), 43);
    const Outcome ra = run(a), rb = run(b), rc = run(c);
    for (const Outcome* r : {&ra, &rb, &rc}) {
        EXPECT_EQ(r->emitted, 1);
        // Fatal, because the summaries are dereferenced after the loop.
        ASSERT_TRUE(r->summary) << r->error.value_or("").toStdString();
        EXPECT_EQ(r->summary->size(), 21u);
        EXPECT_EQ(r->pnl.size(), 2000u);
    }
    EXPECT_EQ(ra.pnl, rb.pnl);
    for (std::size_t i = 0; i < ra.summary->size(); ++i)
        EXPECT_EQ((*ra.summary)[i].value, (*rb.summary)[i].value) << (*ra.summary)[i].key;
    EXPECT_NE(ra.pnl, rc.pnl);
}

TEST(EVWorker, FailuresArriveAsOneErrorWithTheirOwnText) {
    struct Case {
        const char* name;
        Option option;
        ev::EvParams params;
        const char* message;
    };
    ev::EvParams bad_nu = params(2000);
    // Exactly the limit, which is refused too: nu must be greater than 2.
    bad_nu.nu = 2;
    Option far = option(45);
    far.expiry = add_days(today_local(), 365 * 41);  // beyond the longest time grid
    const Case cases[] = {
        {"expires today", option(0), params(2000), "Option has already expired."},
        {"expired", option(-3), params(2000), "Option has already expired."},
        {"nu too small", option(45), bad_nu, "nu must be > 2 for finite variance"},
        {"grid too long", far, params(2000), "the time grid has too many steps"},
    };
    for (const Case& c : cases) {
        EVWorker worker(c.option, c.params);
        const Outcome r = run(worker);
        EXPECT_EQ(r.emitted, 1) << c.name;
        EXPECT_FALSE(r.summary) << c.name;
        EXPECT_EQ(r.error.value_or("").toStdString(), c.message) << c.name;
    }
}

TEST(EVWorker, AStopRequestEndsTheRunWithAnError) {
    for (bool before_start : {true, false}) {
        // A long term and many paths keep the worker busy, so that a request made just after the
        // start still finds it calculating.
        EVWorker worker(option(365), params(50000));
        // The first pass asks before the start, the second right after it; a request made early
        // must not be lost when the thread starts.
        const Outcome r = run(worker, before_start, !before_start);
        EXPECT_EQ(r.emitted, 1);
        EXPECT_FALSE(r.summary);
        EXPECT_EQ(r.error.value_or("").toStdString(), "the calculation was stopped");
    }
}
