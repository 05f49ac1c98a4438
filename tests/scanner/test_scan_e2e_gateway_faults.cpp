// SPDX-License-Identifier: GPL-3.0-or-later
// The live scan against a misbehaving gateway, end to end through the socket client and
// velmora-tws-sim, time-scaled: a gateway that falls silent, connectivity blips between TWS and
// IB, fewer market-data lines than planned, IB's unset double as a price, and snapshots that
// never end.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "e2e_scan.h"
#include "test_support.h"

using velmora::test::fixed;
using velmora::test::fixed_text;

using namespace velmora;
using velmora::test::E2E;
using velmora::test::message_ids_sent;
using velmora::test::scan_against;
using velmora::test::SimProcess;

namespace {

constexpr const char* SILENT_GATEWAY = "TWS antwortet nicht mehr – Scan abgebrochen";
// A silent gateway must end every scan within this many seconds of falling silent; the tests
// measure from the start of the scan, which is stricter.
constexpr double SILENCE_LIMIT_SECONDS = 60.0;

QByteArray market(const QByteArray& session_faults, const QByteArray& extra_tickers = "") {
    return R"({)" + session_faults + R"("tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
                                                      "T": {"spot": 21.6, "volatility": 0.3})" +
           extra_tickers + "}}";
}

bool contains(const std::vector<std::pair<std::string, int>>& progress, const std::string& text) {
    for (const auto& [t, pct] : progress)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// Whatever the scan is doing when the gateway stops answering (socket still open), it ends as a
// lost connection within a minute, with the tickers qualified so far as "loaded".
TEST(ScanGatewayFaults, SilentGatewayEndsTheScanInEveryPhase) {
    constexpr double SCALE = 0.1;
    const struct {
        const char* phase;
        const char* silence;
        std::vector<std::string> tickers;
        int max_contracts;
        const char* error_start;
        std::vector<std::string> loaded;
    } cases[] = {
        // The stock, then one request per expiry: silent from the second expiry on, before KO is done.
        {"option qualification", R"({"message": 9, "count": 3})", {"KO"}, 500, SILENT_GATEWAY, {}},
        // T's chain is asked for once KO is done.
        {"option chain", R"({"message": 78, "count": 2})", {"KO", "T"}, 500, SILENT_GATEWAY, {"KO"}},
        // Silent from the stock's price stream on, before anything of KO is done.
        {"stock price", R"({"message": 1, "count": 1})", {"KO", "T"}, 500, SILENT_GATEWAY, {}},
        {"snapshots", R"({"message": 1, "count": 6})", {"KO"}, 500, SILENT_GATEWAY, {"KO"}},
        // One stock stream, 20 snapshots, then open interest from its third stream on.
        {"open interest", R"({"message": 1, "count": 24})", {"KO"}, 20, SILENT_GATEWAY, {"KO"}},
        {"log-in", R"({"message": 71, "count": 1})", {"KO"}, 500, "Verbindung zu TWS/IB Gateway fehlgeschlagen", {}},
    };
    for (const auto& k : cases) {
        SimProcess sim(SCALE, market(QByteArray(R"("silent_from": )") + k.silence + ","));
        ASSERT_NE(sim.port(), 0);
        ScanParameters p;
        p.tickers = k.tickers;
        p.max_contracts = k.max_contracts;
        // Without the history's answers: one arriving late on a loaded machine shows the gateway alive,
        // and the silent request then ends as an ordinary time-out.
        p.volatility_context = false;
        const E2E r = scan_against(sim, p, SCALE);
        ASSERT_TRUE(r.result.error) << k.phase;
        EXPECT_EQ(fixed_text(r.result.error)->rfind(k.error_start, 0), 0u) << k.phase << ": " << *r.result.error;
        EXPECT_TRUE(r.result.portfolio->positions.empty()) << k.phase;
        EXPECT_EQ(r.summary.loaded, k.loaded) << k.phase;
        EXPECT_LT(r.clock_seconds, SILENCE_LIMIT_SECONDS) << k.phase;
        EXPECT_NE(r.sim_log.find("left unanswered on purpose"), std::string::npos) << k.phase;
        EXPECT_EQ(r.sim_log.find(" 0 left unanswered on purpose"), std::string::npos) << k.phase << ": " << r.sim_log;
    }
}

// A slow but living gateway answers the probe: its time-out stays an ordinary failure with the
// usual text, and the probe is all it costs.
TEST(ScanGatewayFaults, SlowButLivingGatewayKeepsTheUsualTimeOut) {
    constexpr double SCALE = 0.05;
    SimProcess sim(SCALE, market(R"("silent_from": {"message": 78, "count": 1, "only_that_message": true},)"));
    ASSERT_NE(sim.port(), 0);
    ScanParameters p;
    p.tickers = {"KO"};
    // Without the history's answers, which would show the gateway alive without a probe.
    p.volatility_context = false;
    const E2E r = scan_against(sim, p, SCALE);
    ASSERT_TRUE(r.result.error);
    EXPECT_EQ(fixed_text(r.result.error),
              "Zeitüberschreitung: keine Antwort von TWS auf die Optionsketten-Anfrage für KO");
    EXPECT_TRUE(message_ids_sent(r.sim_log).count(49)) << "the gateway was asked whether it is still there";
}

// 1100 followed by 1102 is ridden out with nothing lost; 1101, or no restoration within 30 s,
// ends the scan.
TEST(ScanGatewayFaults, ConnectivityBlips) {
    const double SCALE = velmora::test::rate_checked_scale(0.1);
    ScanParameters p;
    p.tickers = {"KO"};
    p.max_contracts = 20;  // market data requests 2 to 21 are snapshots, 22 on open interest
    E2E baseline;
    {
        SimProcess sim(SCALE, market(""));
        ASSERT_NE(sim.port(), 0);
        baseline = scan_against(sim, p, SCALE);
        ASSERT_FALSE(baseline.result.error) << *baseline.result.error;
    }
    const struct {
        const char* name;
        const char* blip;
        const char* error_fragment;  // empty: the scan succeeds
    } cases[] = {
        {"restored during qualification", R"({"message": 9, "count": 5, "restore_after_seconds": 3})", ""},
        {"restored during snapshots", R"({"message": 1, "count": 5, "restore_after_seconds": 3})", ""},
        {"restored during open interest", R"({"message": 1, "count": 25, "restore_after_seconds": 3})", ""},
        // During the snapshots, so that KO already counts as loaded.
        {"data lost", R"({"message": 1, "count": 5, "restore_after_seconds": 3, "restore_code": 1101})",
         "TWS-Fehler 1101"},
        {"never restored", R"({"message": 1, "count": 5, "restore_code": 0})",
         "(TWS-Fehler 1100) und nicht innerhalb von 30 s wiederhergestellt – Scan abgebrochen"},
    };
    for (const auto& k : cases) {
        SimProcess sim(SCALE, market(QByteArray(R"("connectivity_blip": )") + k.blip + ","));
        ASSERT_NE(sim.port(), 0);
        const E2E r = scan_against(sim, p, SCALE);
        EXPECT_NE(r.log.find("[IB-Scan] Verbindung zwischen TWS und den Servern von Interactive Brokers unterbrochen "
                             "(TWS-Meldung 1100) – warte bis zu 30 s auf die Wiederherstellung\n"),
                  std::string::npos)
            << k.name << "\n" << r.log;
        if (std::string(k.error_fragment).empty()) {
            ASSERT_FALSE(r.result.error) << k.name << ": " << *r.result.error;
            EXPECT_NE(r.log.find("[IB-Scan] Verbindung zu den Servern von Interactive Brokers nach 3"), std::string::npos)
                << k.name << "\n" << r.log;
            EXPECT_NE(r.log.find("wiederhergestellt, Daten erhalten (TWS-Meldung 1102) – Scan läuft weiter\n"),
                      std::string::npos)
                << k.name;
            EXPECT_TRUE(contains(r.progress, "(TWS-Meldung 1102)")) << k.name;
            // Nothing lost: the same contracts, quotes and open interest as without the blip.
            EXPECT_EQ(r.summary.n_qualified, baseline.summary.n_qualified) << k.name;
            EXPECT_EQ(r.summary.n_after_filter, baseline.summary.n_after_filter) << k.name;
            EXPECT_EQ(r.summary.filter_reasons, baseline.summary.filter_reasons) << k.name;
            EXPECT_EQ(r.summary.n_without_quotes, 0) << k.name;
        } else {
            ASSERT_TRUE(r.result.error) << k.name;
            EXPECT_NE(fixed_text(r.result.error)->find(k.error_fragment), std::string::npos)
                << k.name << ": " << *r.result.error;
            EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"KO"}) << k.name;
            EXPECT_LT(r.clock_seconds, SILENCE_LIMIT_SECONDS) << k.name;
        }
    }
}

// Other TWS windows hold 40 of the 100 lines: refused requests are asked for again and no
// option loses its quote or open interest; the log says once how many lines TWS allowed.
TEST(ScanGatewayFaults, FewerMarketDataLinesThanPlanned) {
    const double SCALE = velmora::test::rate_checked_scale(0.15);
    SimProcess sim(SCALE, R"({"max_market_data_lines": 60, "tickers": {"AAA": {"spot": 24.0, "volatility": 0.35},
                                                                      "BBB": {"spot": 22.0, "volatility": 0.30}}})");
    ASSERT_NE(sim.port(), 0);
    ScanParameters p;
    p.tickers = {"AAA", "BBB"};
    p.min_days = 0;
    p.max_days = 400;
    p.lower_moneyness = 0.5;
    p.min_strike = 1.0;
    p.max_contracts = 150;
    const E2E r = scan_against(sim, p, SCALE);

    ASSERT_FALSE(r.result.error) << *r.result.error;
    EXPECT_GT(r.errors.count(101), 0u) << "TWS did refuse lines";
    EXPECT_LE(r.line_budget, 60);
    // A refused request is asked for again: every contract ends up with its quote, and every one
    // that gets as far as the open-interest test with its open interest.
    std::map<long long, bool> quoted, open_interest;  // conId -> some request of it delivered
    for (std::size_t i = 0; i < r.snapshots.size(); ++i)
        quoted[r.snapshot_contracts[i].con_id] |= r.snapshots[i]->ask && *r.snapshots[i]->ask > 0.0;
    ASSERT_EQ(quoted.size(), 150u);
    for (const auto& [con_id, delivered] : quoted) EXPECT_TRUE(delivered) << con_id << ": no quote";
    for (std::size_t i = 0; i < r.open_interest_streams.size(); ++i)
        open_interest[r.open_interest_contracts[i].con_id] |= r.open_interest_streams[i]->put_open_interest.has_value();
    ASSERT_FALSE(open_interest.empty());
    for (const auto& [con_id, delivered] : open_interest) EXPECT_TRUE(delivered) << con_id << ": no open interest";
    for (const auto& pos : r.result.portfolio->positions) EXPECT_TRUE(pos->option->open_interest);
    EXPECT_EQ(r.summary.n_without_quotes, 0);
    const std::string said = "[IB-Scan] TWS erlaubt nur ";
    const auto first = r.log.find(said);
    ASSERT_NE(first, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find(said, first + 1), std::string::npos) << "said once";
    EXPECT_NE(r.sim_log.find("at most 60 lines open"), std::string::npos) << r.sim_log;
}

// Option bids, their sizes and open interest sent as IB's unset double are absent: no option
// shows a premium of 1.8e308, and the good ticker is unaffected.
TEST(ScanGatewayFaults, UnsetDoublePricesAreAbsent) {
    constexpr double SCALE = 0.1;
    SimProcess sim(SCALE, market("", R"(, "UNSET": {"spot": 40.0, "volatility": 0.3, "fail": "sentinel_prices"})"));
    ASSERT_NE(sim.port(), 0);
    ScanParameters p;
    p.tickers = {"T", "UNSET"};
    const E2E r = scan_against(sim, p, SCALE);
    ASSERT_FALSE(r.result.error) << *r.result.error;
    EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"T"});
    ASSERT_FALSE(r.result.portfolio->positions.empty());
    for (const auto& pos : r.result.portfolio->positions) {
        const Option& o = *pos->option;
        EXPECT_LT(o.premium, 100.0) << o.ticker;
        ASSERT_TRUE(o.annualized_return);
        EXPECT_TRUE(std::isfinite(*o.annualized_return));
    }
    int unset_quotes = 0;
    for (std::size_t i = 0; i < r.snapshots.size(); ++i) {
        if (r.snapshot_contracts[i].symbol != "UNSET") continue;
        ++unset_quotes;
        EXPECT_FALSE(r.snapshots[i]->bid) << i;
        EXPECT_FALSE(r.snapshots[i]->bid_size) << i;
        EXPECT_TRUE(r.snapshots[i]->ask) << i << ": the ask was real";
    }
    EXPECT_GT(unset_quotes, 0);
}

// An overloaded gateway that never ends some snapshots but answers the probe: the scan goes on
// and says how many contracts went without quotes, in the log, the summary and the progress.
TEST(ScanGatewayFaults, SnapshotsThatNeverEndAreReported) {
    constexpr double SCALE = 0.1;
    SimProcess sim(SCALE, market("", R"(, "HUSH": {"spot": 40.0, "volatility": 0.3, "fail": "no_snapshot_answer"})"));
    ASSERT_NE(sim.port(), 0);
    ScanParameters p;
    p.tickers = {"T", "HUSH"};
    const E2E r = scan_against(sim, p, SCALE);
    ASSERT_FALSE(r.result.error) << *r.result.error;
    int hushed = 0;
    for (const auto& c : r.snapshot_contracts) hushed += c.symbol == "HUSH";
    ASSERT_GT(hushed, 0);
    EXPECT_EQ(r.summary.n_without_quotes, hushed);
    const std::string text = std::to_string(hushed) + " Kontrakte ohne Kursdaten innerhalb von 30 s";
    EXPECT_NE(r.log.find("[IB-Scan] " + text + "\n"), std::string::npos) << r.log;
    EXPECT_TRUE(contains(r.progress, text));
    EXPECT_EQ(r.progress.back().first,
              std::to_string(r.result.portfolio->positions.size()) + " Optionen geladen – " + text);
    EXPECT_EQ(r.summary.loaded, std::vector<std::string>{"T"});
}
