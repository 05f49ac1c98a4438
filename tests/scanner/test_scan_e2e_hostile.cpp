// SPDX-License-Identifier: GPL-3.0-or-later
// The live scan against a hostile gateway, one class of answer at a time, end to end through the
// socket client and velmora-tws-sim (time-scaled). Each class ends within its bound: values that
// make no sense are taken out and their options dropped with the reason named, contracts that are
// not what was asked for are dropped and counted, oversized or endless answers end their request
// (or the session) with a clear message, and outages that come and go end the scan within 90 s
// of outage. Whatever happens, what the scan returns passes the session reader.

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <string>

#include "core/session/session.h"
#include "core/support/message_text.h"
#include "e2e_scan.h"

using namespace velmora;
using velmora::test::E2E;
using velmora::test::scan_against;
using velmora::test::SimProcess;

namespace {

const double SCALE = velmora::test::rate_checked_scale(0.1);
// Request time limit (20 s), outages together (90 s), the probe after silence (20 + 5 s), margin.
constexpr double FLAPPING_LIMIT_SECONDS = 150.0;

int options_of(const E2E& r, const std::string& ticker) {
    int n = 0;
    for (const auto& pos : r.result.portfolio->positions) n += pos->option->ticker == ticker;
    return n;
}

// The scan's result as a session, read back.
void expect_session_reads_back(const E2E& r, const std::string& name) {
    Session s;
    s.scan_time = QDateTime::currentDateTimeUtc();
    for (const auto& pos : r.result.portfolio->positions)
        if (pos->option->delta) s.working_set->positions.push_back(pos);
    s.scan_summary = r.summary;
    const SessionReadResult back = session_from_json(QByteArray::fromStdString(session_to_json(s)));
    EXPECT_TRUE(back.session) << name << ": " << back.error.text().toStdString();
}

}  // namespace

TEST(ScanHostileAnswers, EveryClassEndsWithinItsBound) {
    const struct {
        const char* name;
        QByteArray market;
        std::vector<std::string> tickers;
        const char* error;  // a piece of the scan's error; nullptr: the scan succeeds
        std::function<void(const E2E&)> check;
    } cases[] = {
        {"insane values", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "BAD": {"spot": 40, "volatility": 0.3, "fail": "insane_values"}}})", {"KO", "BAD"}, nullptr,
         [](const E2E& r) {
             EXPECT_EQ(options_of(r, "BAD"), 0);
             EXPECT_GT(options_of(r, "KO"), 0);
             const auto& reasons = *r.summary.filter_reasons;
             const Message implausible{MessageCode::FilterImplausible};
             ASSERT_TRUE(reasons.count(implausible));
             EXPECT_EQ(render_message(implausible), "Unplausible Werte von TWS");
             int bad_quoted = 0;
             for (const auto& c : r.snapshot_contracts) bad_quoted += c.symbol == "BAD";
             EXPECT_EQ(reasons.at(implausible), bad_quoted);
             const std::string line = render_message(r.summary.filter_details->at(implausible).front());
             for (const char* piece : {"BAD Strike ", "premium=", "nicht unter dem Strike", "delta=5.0 außerhalb [-1.0, 0.0]",
                                       "gamma=1e+300 außerhalb", "implied_volatility=1000000.0 außerhalb (0.0, 10.0]"})
                 EXPECT_NE(line.find(piece), std::string::npos) << line;
         }},
        {"another symbol", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "WRG": {"spot": 40, "volatility": 0.3, "fail": "wrong_symbol"}}})", {"KO", "WRG"}, nullptr,
         [](const E2E& r) {
             EXPECT_EQ(options_of(r, "ZZZ") + options_of(r, "WRG"), 0);
             EXPECT_GT(r.summary.n_rejected_contracts.value_or(0), 0);
             EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"KO"});
         }},
        {"a call for a put", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "CAL": {"spot": 40, "volatility": 0.3, "fail": "call_for_put"}}})", {"KO", "CAL"}, nullptr,
         [](const E2E& r) {
             EXPECT_EQ(options_of(r, "CAL"), 0);
             EXPECT_GT(r.summary.n_rejected_contracts.value_or(0), 0);
             for (const auto& pos : r.result.portfolio->positions) EXPECT_EQ(pos->option->option_type, "put");
         }},
        {"one expiry 5,000 times", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "REP": {"spot": 40, "volatility": 0.3, "fail": "repeated_expiry"}}})", {"KO", "REP"},
         "Optionskette von REP (SMART) mit 5000 Verfallsterminen", [](const E2E& r) {
             EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"KO"});
         }},
        {"endless contract data", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "END": {"spot": 40, "volatility": 0.3, "fail": "endless_contract_data"}}})", {"KO", "END"}, nullptr,
         [](const E2E& r) {
             // Each expiry's answer is cut off at 8 MB; its strikes are then asked for one by one.
             int quoted = 0;
             for (const auto& c : r.snapshot_contracts) quoted += c.symbol == "END";
             EXPECT_GT(quoted, 0);
         }},
        {"endless chain", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "ECH": {"spot": 40, "volatility": 0.3, "fail": "endless_chain"}}})", {"KO", "ECH"},
         "Antwort von TWS auf die Optionsketten-Anfrage für ECH länger als 8 MB", [](const E2E& r) {
             EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"KO"});
         }},
        {"a message of almost 16 MB", R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
            "BIG": {"spot": 40, "volatility": 0.3, "fail": "huge_message"}}})", {"KO", "BIG"},
         "Nachricht von 16777200 Bytes, erlaubt sind höchstens 1048576", [](const E2E& r) {
             EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"KO"});
         }},
        {"outages that come and go", R"({"connectivity_flapping": {"down_seconds": 25, "up_seconds": 2},
            "silent_from": {"message": 78, "count": 1, "only_that_message": true},
            "tickers": {"KO": {"spot": 61.8, "volatility": 0.28}}})", {"KO"},
         "immer wieder unterbrochen (TWS-Fehler 1100), zusammen länger als 90 s", [](const E2E& r) {
             EXPECT_LT(r.clock_seconds, FLAPPING_LIMIT_SECONDS);
         }},
    };
    for (const auto& k : cases) {
        SimProcess sim(SCALE, k.market);
        ASSERT_NE(sim.port(), 0) << k.name;
        ScanParameters p;
        p.tickers = k.tickers;
        const E2E r = scan_against(sim, p, SCALE);
        if (k.error) {
            ASSERT_TRUE(r.result.error) << k.name;
            EXPECT_NE(render_message(*r.result.error).find(k.error), std::string::npos) << k.name << ": " << *r.result.error;
        } else {
            ASSERT_FALSE(r.result.error) << k.name << ": " << *r.result.error;
        }
        // Every message of a hostile scan words itself in English too.
        if (r.result.error) {
            EXPECT_FALSE(render_message(*r.result.error, TextLanguage::English).empty()) << k.name;
        }
        k.check(r);
        expect_session_reads_back(r, k.name);
    }
}
