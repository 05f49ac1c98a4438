// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"
#include "e2e_scan.h"
#include "sim_process.h"
#include "test_support.h"

using velmora::test::fixed;
using velmora::test::fixed_text;

using namespace velmora;
using velmora::test::E2E;
using velmora::test::message_ids_sent;
using velmora::test::RecordingClient;
using velmora::test::scan_against;
using velmora::test::SimProcess;

// Runs a whole scan over a real socket against the simulator process and checks the positions, the
// summary, the log and the messages sent. The simulator and the scan get the same SCALE, so that
// their shortened clocks agree. ZZZZ is missing from the simulated market and has to end up among
// the skipped tickers without stopping the scan.
TEST(ScanEndToEnd, LiveScanThroughTheSocketClient) {
    constexpr double SCALE = 0.1;
    SimProcess sim(SCALE, R"({"account": "DU5550001", "tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
                                                                   "T": {"spot": 21.6, "volatility": 0.3}}})");
    ASSERT_NE(sim.port(), 0) << "velmora-tws-sim did not start";
    ScanParameters p;
    p.tickers = {"KO", "T", "ZZZZ"};
    p.client_id = 11;
    const E2E r = scan_against(sim, p, SCALE);

    ASSERT_FALSE(r.result.error) << *r.result.error;
    ASSERT_FALSE(r.result.portfolio->positions.empty());
    // p sets no filter limits, so the bounds in this loop rest on the defaults of ScanParameters;
    // loosening a default can break them.
    for (const auto& pos : r.result.portfolio->positions) {
        const Option& o = *pos->option;
        EXPECT_TRUE(o.ticker == "KO" || o.ticker == "T");
        EXPECT_EQ(o.delta_source, "Markt");
        EXPECT_EQ(o.data_source, "Live");
        ASSERT_TRUE(o.bid && o.ask && o.open_interest && o.implied_volatility && o.dte);
        EXPECT_TRUE(o.break_even && o.cushion && o.prob_otm && o.prob_touch && o.expected_move);
        EXPECT_GE(*o.dte, 14);
        EXPECT_LE(*o.dte, 50);
        EXPECT_GE(*o.open_interest, 100);
        // The slack absorbs rounding: 1.60 - 1.50 in doubles is slightly more than 0.1 and would
        // fail a strict limit.
        EXPECT_LE(*o.ask - *o.bid, 0.1 + 1e-12);
        EXPECT_GE(o.premium, 0.2);
        EXPECT_LE(o.strike, *o.spot_price);
    }
    EXPECT_EQ(r.summary.skipped, (std::vector<SkippedTicker>{{"ZZZZ", fixed("nicht gefunden oder nicht handelbar")}}));
    EXPECT_EQ(r.summary.loaded, (std::vector<std::string>{"KO", "T"}));
    EXPECT_GT(*r.summary.n_qualified, 0);
    // In this small market each qualified contract gets market data, unlike in the next test,
    // where the number is capped.
    EXPECT_EQ(r.summary.n_with_market_data, r.summary.n_qualified);
    EXPECT_EQ(r.summary.n_after_filter, static_cast<int>(r.result.portfolio->positions.size()));
    EXPECT_NE(r.log.find("[IB-Scan] Qualifiziert: " + std::to_string(*r.summary.n_qualified) + " | Mit Marktdaten"),
              std::string::npos)
        << r.log;

    // The list of ids is closed, so a new kind of request fails here until its id is added. The
    // check for an empty set matters because the loop would pass with nothing to look at.
    const std::set<int> sent = message_ids_sent(r.sim_log);
    EXPECT_FALSE(sent.empty()) << r.sim_log;
    for (int id : sent) EXPECT_TRUE(id == 1 || id == 2 || id == 9 || id == 71 || id == 78) << id;
    EXPECT_EQ(r.log.find("DU5550001"), std::string::npos) << "account ids are never shown";
}

// 500 contracts get quotes and open interest without TWS ever refusing a message (error 100), a
// market-data line (error 101) or a ticker id (error 102), and never more than 45 messages in a second.
TEST(ScanEndToEnd, FiveHundredContractsStayWithinTheLimits) {
    const double SCALE = velmora::test::rate_checked_scale(0.25);
    SimProcess sim(SCALE, R"({"tickers": {"AAA": {"spot": 24.0, "volatility": 0.35},
                                          "BBB": {"spot": 22.0, "volatility": 0.30}}})");
    ASSERT_NE(sim.port(), 0);
    ScanParameters p;
    p.tickers = {"AAA", "BBB"};
    p.client_id = 12;
    // The wide limits let enough contracts through to reach 500 and keep the filters from thinning
    // them out before open interest is requested.
    p.min_days = 0;
    p.max_days = 400;
    p.lower_moneyness = 0.5;
    p.min_strike = 1.0;
    p.min_open_interest = 0;
    p.min_return = 0.0;
    p.min_premium = 0.0;
    p.max_bid_ask_spread = 10.0;

    tws::TwsClientOptions options;
    options.clock_scale = SCALE;
    tws::TwsClient client(options);
    // The scan talks to the client through this wrapper, which keeps the quotes for the checks
    // below. It is built on client, so client is declared first and outlives it.
    RecordingClient recording(client);
    p.port = sim.port();
    std::ostringstream log;
    ScanSummary summary;
    const ScanResult result = scan_ib(p, recording, today_local(), log, {}, &summary);
    const auto errors = client.error_counts();
    const std::string sim_log = sim.stop_after_sessions(1);

    ASSERT_FALSE(result.error) << *result.error;
    // More than 500 may qualify, but exactly 500 get market data: the scan stops at that number.
    EXPECT_GE(*summary.n_qualified, 500);
    EXPECT_EQ(summary.n_with_market_data, 500);
    ASSERT_EQ(recording.snapshots.size(), 500u);
    for (std::size_t i = 0; i < 500; ++i) {
        const tws::Quote& q = *recording.snapshots[i];
        EXPECT_FALSE(q.error_code) << i;
        EXPECT_TRUE(q.ask && *q.ask > 0.0) << i << ": no quote";
        EXPECT_TRUE(q.model_computation) << i;
    }
    // Open interest for every contract that gets as far as the open-interest test, and only those.
    ASSERT_FALSE(recording.open_interest_streams.empty());
    EXPECT_LT(recording.open_interest_streams.size(), 500u);
    for (std::size_t i = 0; i < recording.open_interest_streams.size(); ++i)
        EXPECT_TRUE(recording.open_interest_streams[i]->put_open_interest) << i << ": no open interest";
    ASSERT_FALSE(result.portfolio->positions.empty());
    for (const auto& pos : result.portfolio->positions) EXPECT_TRUE(pos->option->open_interest);
    // The limits are checked from both ends: here by the errors the client received, below by the
    // totals the simulator logged.
    EXPECT_EQ(errors.count(100), 0u);
    EXPECT_EQ(errors.count(101), 0u);
    EXPECT_EQ(errors.count(102), 0u);
    EXPECT_NE(sim_log.find("0 over the rate limit (error 100), 0 refused lines (error 101)"), std::string::npos)
        << sim_log;
    // The leading space keeps a count such as 10 from matching as 0.
    EXPECT_NE(sim_log.find(" 0 duplicate ticker ids (error 102)"), std::string::npos) << sim_log;
    const QRegularExpressionMatch most = QRegularExpression("at most (\\d+) messages in one second")
                                             .match(QString::fromStdString(sim_log));
    // Without a match the captured text would be empty and convert to 0, which would pass the
    // limit of 45.
    ASSERT_TRUE(most.hasMatch()) << sim_log;
    EXPECT_LE(most.captured(1).toInt(), 45);
    EXPECT_EQ(client.timed_out_snapshots(), 0);
}

// Faults of a single ticker skip it with a reason and the scan goes on; a fault of the connection
// or the protocol ends it with an error. FAIL therefore stands after the three skipped tickers, so
// that their reasons are already recorded when the scan stops.
TEST(ScanEndToEnd, FailuresOfTheMarketEndTheScanWithTheirTexts) {
    constexpr double SCALE = 0.1;
    const struct {
        const char* fault;
        const char* fragment;
    } cases[] = {
        {"close_connection", "TWS hat die Verbindung mitten in einer Nachricht geschlossen"},
        {"connectivity_lost", "TWS-Fehler 1100"},
        {"malformed_message", "Fehlerhafte Nachricht von TWS"},
    };
    for (const auto& k : cases) {
        // The first literal ends with an opening quote and the last begins with the closing one,
        // so the fault's name lands between them as a JSON string, as in "fail":
        // "connectivity_lost".
        const QByteArray market = QByteArray(R"({"tickers": {
            "KO": {"spot": 61.8, "volatility": 0.2},
            "NOPE": {"spot": 10, "fail": "unknown"},
            "NOMD": {"spot": 10, "fail": "no_market_data"},
            "NOCH": {"spot": 10, "fail": "no_chain"},
            "FAIL": {"spot": 10, "fail": ")") + k.fault + R"("}}})";
        SimProcess sim(SCALE, market);
        ASSERT_NE(sim.port(), 0);
        ScanParameters p;
        p.tickers = {"KO", "NOPE", "NOMD", "NOCH", "FAIL", "KO"};
        const E2E r = scan_against(sim, p, SCALE);
        ASSERT_TRUE(r.result.error) << k.fault;
        EXPECT_NE(fixed_text(r.result.error)->find(k.fragment), std::string::npos)
            << k.fault << ": " << *r.result.error;
        EXPECT_TRUE(r.result.portfolio->positions.empty());
        // Tickers finished before the fault stay in the summary although the scan returns no
        // positions. KO is requested twice but listed once.
        EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"KO"}) << k.fault;
        EXPECT_EQ(r.summary.skipped, (std::vector<SkippedTicker>{{"NOPE", fixed("nicht gefunden oder nicht handelbar")},
                                                                 {"NOMD", fixed("keine Live-Marktdaten")},
                                                                 {"NOCH", fixed("keine Optionskette")}}))
            << k.fault;
        // The count is empty, not 0, which tells a scan that never got as far as qualifying
        // options from one where none qualified.
        EXPECT_FALSE(r.summary.n_qualified) << k.fault;
    }
}

// The layout of TWS messages depends on the server version agreed at connection, so the same scan
// runs against three of them.
TEST(ScanEndToEnd, OlderServerVersionsAndOptionsWithoutData) {
    constexpr double SCALE = 0.1;
    for (int sv : {157, 163, 175}) {
        const QByteArray market = QByteArray(R"({"server_version": )") + QByteArray::number(sv) + R"(, "tickers": {
            "T": {"spot": 21.6, "volatility": 0.3}, "DARK": {"spot": 30, "fail": "no_option_data"}}})";
        SimProcess sim(SCALE, market);
        ASSERT_NE(sim.port(), 0);
        ScanParameters p;
        p.tickers = {"T", "DARK"};
        const E2E r = scan_against(sim, p, SCALE);
        ASSERT_FALSE(r.result.error) << sv << ": " << *r.result.error;
        EXPECT_FALSE(r.result.portfolio->positions.empty()) << sv;
        EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"T"}) << sv;
        // DARK's options qualified but had no market data: dropped by the filters, not a failure.
        EXPECT_GT(r.summary.filter_reasons->at(fixed("kein Bid")), 0) << sv;
        // The client counts errors by code even when the scan succeeds, so the refusals for DARK
        // show up here and not in result.error.
        EXPECT_GT(r.errors.count(354), 0u) << sv;
    }
}

// Two clients use the same id on one simulator. The first has to stay connected until the second
// scan has returned, otherwise the id would be free again; hence its disconnect comes last.
TEST(ScanEndToEnd, ClientIdInUseIsReportedAsAConnectionFailure) {
    SimProcess sim(0.1);
    ASSERT_NE(sim.port(), 0);
    tws::TwsClientOptions options;
    options.clock_scale = 0.1;
    tws::TwsClient first(options);
    first.connect("127.0.0.1", sim.port(), 77);

    ScanParameters p;
    p.tickers = {"KO"};
    p.client_id = 77;
    p.port = sim.port();
    tws::TwsClient second(options);
    std::ostringstream log;
    ScanSummary summary;
    const ScanResult r = scan_ib(p, second, today_local(), log, {}, &summary);
    ASSERT_TRUE(r.error);
    // rfind with position 0 looks for the text at the very start, so the result 0 means "begins
    // with" and further detail may follow.
    EXPECT_EQ(fixed_text(r.error)->rfind(
                  "Verbindung zu TWS/IB Gateway fehlgeschlagen (127.0.0.1:" + std::to_string(sim.port()) +
                      "): Die Client-ID 77 wird bereits verwendet (TWS-Fehler 326)",
                  0),
              0u)
        << *r.error;
    // When the connection fails, the requested ticker is still reported as skipped, with the
    // connection as its reason.
    EXPECT_EQ(summary.skipped, (std::vector<SkippedTicker>{{"KO", fixed("Verbindung fehlgeschlagen")}}));
    first.disconnect();
}
