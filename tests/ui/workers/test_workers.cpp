// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/model/data_provider.h"
#include "core/support/resources.h"
#include "sim_process.h"
#include "test_support.h"
#include "ui/workers/ib_scan_worker.h"
#include "ui/workers/optimization_worker.h"
#include "ui/workers/test_mode_worker.h"

using namespace velmora;
using velmora::test::SimProcess;

namespace {

using Progress = std::vector<std::pair<QString, int>>;

// The text a worker's error shows by default.
std::optional<QString> shown(const std::optional<Message>& error) {
    // No error stays nullopt instead of becoming an empty text, so a test can tell "no error" from
    // "an error without words".
    if (!error) return std::nullopt;
    return QString::fromStdString(render_message(*error));
}

// Runs the event loop of the calling thread until done() holds or ms have passed. Signals emitted
// on a worker's thread are queued for the GUI thread, so their handlers run only while events are
// processed here; a plain sleep would never see them.
bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asks once more, so a condition met in the last round counts even if the time ran out
    // meanwhile.
    return done();
}

bool on_gui_thread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// What a scan worker reported, seen from the GUI thread.
struct ScanOutcome {
    Progress progress;
    // Filled in the same handler as progress, so counts[i] belongs to progress[i]; an entry is
    // empty when the report came without counts.
    std::vector<std::optional<ProgressCounts>> counts;  // beside each progress report
    bool finished = false;
    // Starts true and is and-ed in every handler, so a single call on another thread leaves it
    // false for good.
    bool all_on_gui_thread = true;
    PortfolioPtr portfolio;
    std::optional<QString> error;
    std::optional<Message> error_message;
    std::optional<QString> status;
    std::optional<ScanSummary> summary;
};

// The worker is also the context object of both connections, so the handlers run in the thread it
// lives in and end with it. They write through a reference: out must still exist whenever events
// for the worker are processed.
void watch(IBScanWorker& w, ScanOutcome& out) {
    QObject::connect(&w, &IBScanWorker::progress, &w,
                     [&out](const QString& text, int percent, const std::optional<ProgressCounts>& counts) {
                         out.all_on_gui_thread &= on_gui_thread();
                         out.progress.emplace_back(text, percent);
                         out.counts.push_back(counts);
                     });
    QObject::connect(&w, &IBScanWorker::finished, &w,
                     [&out](PortfolioPtr p, std::optional<Message> e, std::optional<QString> s,
                            std::optional<ScanSummary> summary) {
                         out.all_on_gui_thread &= on_gui_thread();
                         out.finished = true;
                         out.portfolio = std::move(p);
                         // The text has to be taken before the next line moves e away.
                         out.error = shown(e);
                         out.error_message = std::move(e);
                         out.status = std::move(s);
                         out.summary = std::move(summary);
                     });
}

ScanParameters scan_of(std::vector<std::string> tickers, int port) {
    ScanParameters p;
    p.tickers = std::move(tickers);
    p.port = port;
    p.client_id = 31;
    return p;
}

tws::TwsClientOptions scaled(double scale) {
    tws::TwsClientOptions o;
    o.clock_scale = scale;
    return o;
}

int closed_port() {
    // A simulator that has stopped leaves a port nobody listens on.
    SimProcess sim(1.0);
    // The port is read while the simulator still runs and stays valid as a number afterwards. The
    // caller checks it against 0 before using it.
    const int port = sim.port();
    sim.stop_after_sessions(0);
    return port;
}

}  // namespace

TEST(TestModeWorker, LoadsTheSyntheticSetWithItsFrontOnTheGuiThread) {
    TestModeWorker w;
    Progress progress;
    bool all_on_gui_thread = true;
    PortfolioPtr portfolio;
    // Begins with a text so that finding nullopt later proves the finished handler replaced it.
    std::optional<QString> error = "not reported";
    QObject::connect(&w, &TestModeWorker::progress, &w, [&](const QString& t, int p) {
        all_on_gui_thread &= on_gui_thread();
        progress.emplace_back(t, p);
    });
    QObject::connect(&w, &TestModeWorker::finished, &w, [&](PortfolioPtr p, std::optional<Message> e) {
        all_on_gui_thread &= on_gui_thread();
        portfolio = std::move(p);
        error = shown(e);
    });
    w.start();
    // A portfolio that is not null doubles as the sign that finished arrived. The same handler
    // call sets error, so both are complete once the wait returns.
    ASSERT_TRUE(wait_until([&] { return portfolio != nullptr; }, 10000));

    EXPECT_TRUE(all_on_gui_thread);
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(progress, (Progress{{"Loading test data...", 20}, {"Computing Pareto front...", 70}, {"Done", 100}}));
    ASSERT_EQ(portfolio->positions.size(), std::size_t(TEST_DATA_COUNT));
    // A second call supplies the expected options. They are compared by value and by index, so the
    // worker has to keep their order.
    const auto options = get_pareto_test_options();
    int pareto = 0;
    for (std::size_t i = 0; i < options.size(); ++i) {
        EXPECT_EQ(*portfolio->positions[i]->option, *options[i]) << i;
        EXPECT_EQ(portfolio->positions[i]->contracts, 1) << i;
        pareto += portfolio->positions[i]->is_pareto;
    }
    // The front must be a real selection: marking no position or marking all of them would both be
    // wrong.
    EXPECT_GT(pareto, 0);
    EXPECT_LT(pareto, TEST_DATA_COUNT);
}

TEST(OptimizationWorker, ResultsAndErrorsComeBackThroughFinished) {
    auto test_set = std::make_shared<Portfolio>();
    for (const auto& o : get_pareto_test_options()) test_set->positions.push_back(make_position(o, 1));
    OptimizationSettings impossible;  // no test option has a delta this close to zero
    // Both bounds are negative, so the minimum is the one further from zero: the range runs from
    // -0.002 up to -0.001.
    impossible.delta_min = -0.002;
    impossible.delta_max = -0.001;

    struct Case {
        const char* name;
        PortfolioPtr portfolio;
        OptimizationSettings settings;
        // True expects portfolios and no error; false expects a non-empty error and no portfolios.
        bool want_portfolios;
    };
    const Case cases[] = {
        {"defaults over the test set", test_set, OptimizationSettings{}, true},
        {"a delta range no option falls in", test_set, impossible, false},
        {"no options", std::make_shared<Portfolio>(), OptimizationSettings{}, false},
        {"no working set at all", nullptr, OptimizationSettings{}, false},
    };
    for (const auto& c : cases) {
        OptimizationWorker w(c.portfolio, c.settings);
        Progress progress;
        bool done = false;
        std::vector<OptimizedPortfolioPtr> portfolios;
        std::optional<QString> error;
        QObject::connect(&w, &OptimizationWorker::progress, &w, [&](const QString& t, int p) { progress.emplace_back(t, p); });
        QObject::connect(&w, &OptimizationWorker::finished, &w,
                         [&](std::vector<OptimizedPortfolioPtr> p, std::optional<Message> e) {
                             done = true;
                             portfolios = std::move(p);
                             error = shown(e);
                         });
        w.start();
        ASSERT_TRUE(wait_until([&] { return done; }, 30000)) << c.name;
        // The same three reports are expected in every row, failing ones included. Reaching 100
        // therefore says that the run is over, not that it succeeded; only finished tells that.
        EXPECT_EQ(progress, (Progress{{"Starting portfolio optimization...", 5},
                                      {"Optimizing portfolios...", 50},
                                      {"Optimization complete", 100}}))
            << c.name;
        if (c.want_portfolios) {
            EXPECT_EQ(error, std::nullopt) << c.name;
            EXPECT_FALSE(portfolios.empty()) << c.name;
            EXPECT_TRUE(std::any_of(portfolios.begin(), portfolios.end(), [](const auto& p) { return p->pareto_rank == 1; }))
                << c.name;
        } else {
            // Must be an ASSERT, since the next line dereferences error.
            ASSERT_TRUE(error) << c.name;
            EXPECT_FALSE(error->isEmpty()) << c.name;
            EXPECT_TRUE(portfolios.empty()) << c.name;
        }
    }
}

TEST(IBScanWorker, ConnectionFailureIsTheErrorAndTheStatus) {
    const int port = closed_port();
    ASSERT_NE(port, 0);
    IBScanWorker w(scan_of({"KO", "T"}, port), scaled(0.05));
    ScanOutcome out;
    watch(w, out);
    w.start();
    ASSERT_TRUE(wait_until([&] { return out.finished; }, 10000));

    EXPECT_TRUE(out.all_on_gui_thread);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error_message->code, MessageCode::ScanConnectFailed);
    // Only the beginning with address and port is pinned; whatever follows it may vary.
    EXPECT_TRUE(out.error->startsWith(QString("Verbindung zu TWS/IB Gateway fehlgeschlagen (127.0.0.1:%1)").arg(port)))
        << out.error->toStdString();
    EXPECT_EQ(out.status, out.error);
    // Even a failed scan delivers a portfolio object, an empty one rather than null, so receivers
    // can read positions without a check.
    EXPECT_TRUE(out.portfolio->positions.empty());
    ASSERT_TRUE(out.summary);
    // Both requested tickers, KO and T, count as skipped when no connection comes about.
    EXPECT_EQ(out.summary->skipped->size(), 2u);
}

TEST(IBScanWorker, LiveScanOfTheSimulatorMarksTheFront) {
    // One constant goes to the simulator and to the client, so both run on the same time scale.
    constexpr double SCALE = 0.05;
    SimProcess sim(SCALE, R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28}}})");
    ASSERT_NE(sim.port(), 0);
    IBScanWorker w(scan_of({"KO"}, sim.port()), scaled(SCALE));
    ScanOutcome out;
    watch(w, out);
    w.start();
    ASSERT_TRUE(wait_until([&] { return out.finished; }, 60000));

    // The message is evaluated only if the assertion fails, which is exactly when error holds a
    // value to dereference.
    ASSERT_EQ(out.error, std::nullopt) << out.error->toStdString();
    EXPECT_TRUE(out.all_on_gui_thread);
    ASSERT_FALSE(out.portfolio->positions.empty());
    // The signal carries the scan's own options: KO's puts.
    for (const auto& p : out.portfolio->positions) EXPECT_EQ(p->option->ticker, "KO");
    int pareto = 0;
    for (const auto& p : out.portfolio->positions) pareto += p->is_pareto;
    EXPECT_GT(pareto, 0);
    // The summary and both of its numbers are optional, and all three are dereferenced below.
    ASSERT_TRUE(out.summary && out.summary->n_qualified && out.summary->n_after_filter);
    EXPECT_EQ(out.status, QString("%1 Optionen gefunden, %2 nach Filter. KO geladen")
                              .arg(*out.summary->n_qualified)
                              .arg(*out.summary->n_after_filter));
    // Two reports come from the worker itself, so three means at least one from the scan. The
    // index arithmetic below relies on this: with 3 reports scan_reports is 1 and the last scan
    // report has index 0.
    ASSERT_GE(out.progress.size(), 3u);
    EXPECT_EQ(out.progress.front().first, "Verbinde zu Interactive Brokers...");
    EXPECT_EQ(out.progress[out.progress.size() - 2], (std::pair<QString, int>{"Computing Pareto front...", 95}));
    EXPECT_EQ(out.progress.back(), (std::pair<QString, int>{"Done", 100}));

    // Every report of the scan comes with its counts, which only grow, up to every contract
    // quoted; an estimate of the time left came along. The worker's own steps carry none.
    ASSERT_EQ(out.counts.size(), out.progress.size());
    // The last two reports are the worker's own. With 10 reports the scan's are 0 to 7, and 8 and
    // 9 must be without counts.
    const std::size_t scan_reports = out.counts.size() - 2;
    EXPECT_FALSE(out.counts[scan_reports] || out.counts[scan_reports + 1]);
    bool estimated = false;
    for (std::size_t i = 0; i < scan_reports; ++i) {
        ASSERT_TRUE(out.counts[i]) << i << ": " << out.progress[i].first.toStdString();
        EXPECT_LE(out.counts[i]->contracts_quoted, out.counts[i]->contracts_to_quote) << i;
        if (i > 0) {
            EXPECT_GE(out.counts[i]->contracts_quoted, out.counts[i - 1]->contracts_quoted) << i;
        }
        // A missing estimate counts as 0, so not every report needs one; a single positive value
        // is enough.
        estimated |= out.counts[i]->seconds_left.value_or(0.0) > 0.0;
    }
    EXPECT_TRUE(estimated);
    // At the end quoted and to-quote must meet, and both must equal the number the summary gives
    // for contracts with market data.
    const ProgressCounts last = *out.counts[scan_reports - 1];
    EXPECT_EQ(last.contracts_quoted, *out.summary->n_with_market_data);
    EXPECT_EQ(last.contracts_to_quote, *out.summary->n_with_market_data);
}

TEST(IBScanWorker, StopEndsARunningScanWithinMoments) {
    // Real seconds: unstopped, this scan would take far longer than the test allows.
    SimProcess sim(1.0, R"({"snapshot_end_seconds": 30, "tickers": {"KO": {"spot": 61.8, "volatility": 0.28}}})");
    ASSERT_NE(sim.port(), 0);
    // Both rounds use the same simulator, so the second also shows that a new worker can scan
    // after the previous one was stopped.
    for (const bool destroy_instead : {false, true}) {
        auto w = std::make_unique<IBScanWorker>(scan_of({"KO"}, sim.port()));
        ScanOutcome out;
        watch(*w, out);
        w->start();
        // Waits for a second report so that the stop hits a scan already under way, not one that
        // has barely started.
        ASSERT_TRUE(wait_until([&] { return out.progress.size() >= 2; }, 20000)) << "the scan did not get going";
        QElapsedTimer t;
        t.start();
        if (destroy_instead) {
            // The connections go with the worker, so finished cannot be waited for in this round;
            // the elapsed time is the whole check.
            w.reset();  // the destructor stops and waits; no "destroyed while running"
        } else {
            w->request_stop();
            ASSERT_TRUE(wait_until([&] { return out.finished; }, 5000));
            EXPECT_EQ(out.error_message, tws::INTERRUPTED);
            EXPECT_EQ(out.error, QString("Scan abgebrochen"));
            EXPECT_TRUE(out.portfolio->positions.empty());
            // Receiving finished does not yet prove that the thread has ended, so this is checked
            // separately.
            EXPECT_TRUE(w->wait(5000));
        }
        EXPECT_LT(t.elapsed(), 5000) << (destroy_instead ? "destroyed" : "stopped");
    }
}

TEST(OptimizationWorker, StopEndsALongRunWithinMoments) {
    auto test_set = std::make_shared<Portfolio>();
    for (const auto& o : get_pareto_test_options()) test_set->positions.push_back(make_position(o, 1));
    OptimizationSettings long_run;
    // These sizes are meant to keep the run busy well past the 5 second limit; a run that ended by
    // itself would prove nothing about stopping.
    long_run.pop_size = 500;
    long_run.n_gen = 100000;
    for (const bool destroy_instead : {false, true}) {
        auto w = std::make_unique<OptimizationWorker>(test_set, long_run);
        Progress progress;
        bool done = false;
        std::optional<QString> error;
        QObject::connect(w.get(), &OptimizationWorker::progress, w.get(),
                         [&](const QString& t, int p) { progress.emplace_back(t, p); });
        QObject::connect(w.get(), &OptimizationWorker::finished, w.get(),
                         [&](std::vector<OptimizedPortfolioPtr>, std::optional<Message> e) {
                             done = true;
                             error = shown(e);
                         });
        w->start();
        // The second report is "Optimizing portfolios..." at 50, as the test of the results above
        // pins down, so the stop falls into the long step itself.
        ASSERT_TRUE(wait_until([&] { return progress.size() >= 2; }, 10000));
        QElapsedTimer t;
        t.start();
        if (destroy_instead) {
            w.reset();
        } else {
            w->request_stop();
            ASSERT_TRUE(wait_until([&] { return done; }, 5000));
            // A run that had completed normally would leave error empty and fail here, so this
            // also proves that the stop was what ended it.
            EXPECT_EQ(error, QString("Optimierung abgebrochen"));
        }
        // The clock started just before the stop, so in the destroying round it covers the whole
        // destructor.
        EXPECT_LT(t.elapsed(), 5000) << (destroy_instead ? "destroyed" : "stopped");
    }
}
