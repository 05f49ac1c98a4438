// SPDX-License-Identifier: GPL-3.0-or-later
// The live scan's volatility context over the scripted client: every option carries its ticker's
// IV rank and the minimum-rank filter acts on it; the price reading and its waits are what they
// are without the context, also when TWS refuses tick 106 or never sends tick 24; the tickers'
// history requests go side by side, a few at a time, and a history that never comes is given up
// soon after the rest of the scan is done.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/history/history_database.h"
#include "core/model/test_history.h"
#include "core/scanner/ib_filters.h"
#include "fake_scan.h"
#include "options_without_ranks.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::FakeIbClient;
using velmora::test::ScanRun;
using velmora::test::TODAY;

namespace {

const std::vector<double> KO_STRIKES{40.0, 42.0, 44.0, 46.0, 48.0, 50.0};
const std::vector<double> T_STRIKES{16.0, 17.0, 18.0, 19.0, 20.0};

std::vector<tws::HistoricalBar> bars(const std::vector<HistoryDay>& days, bool iv) {
    std::vector<tws::HistoricalBar> out;
    for (const HistoryDay& d : days) {
        const std::optional<double> v = iv ? d.iv : d.close;
        if (!v) continue;
        const std::string t = format_date(d.date);
        tws::HistoricalBar b;
        b.date = t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2);
        b.open = b.high = b.low = b.close = *v;
        out.push_back(b);
    }
    return out;
}

// A year of bars for the symbol, from the synthetic history the test data uses.
void give_history(FakeIbClient& c, const std::string& symbol, double iv_base, double spot) {
    const std::vector<HistoryDay> days = synthetic_history(std::hash<std::string>{}(symbol), iv_base, spot, TODAY);
    c.history[{symbol, tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY}] = bars(days, true);
    c.history[{symbol, tws::WHAT_TO_SHOW_TRADES}] = bars(days, false);
}

// Rank computed from its definition: today's IV against the extremes of the last 252 closes and itself.
double rank_by_hand(const FakeIbClient& c, const std::string& symbol, double iv_now) {
    const auto& iv = c.history.at({symbol, tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY});
    double low = iv_now, high = iv_now;
    for (std::size_t i = iv.size() > 252 ? iv.size() - 252 : 0; i < iv.size(); ++i) {
        low = std::min(low, iv[i].close);
        high = std::max(high, iv[i].close);
    }
    return 100.0 * (iv_now - low) / (high - low);
}

FakeIbClient two_tickers() {
    FakeIbClient c;
    velmora::test::default_market_data(c);
    c.stocks["KO"] = velmora::test::stock(50.0, KO_STRIKES);
    c.stocks["T"] = velmora::test::stock(20.0, T_STRIKES);
    c.stocks["KO"].implied_volatility = 0.30;
    c.stocks["T"].implied_volatility = 0.18;
    give_history(c, "KO", 0.22, 50.0);
    give_history(c, "T", 0.25, 20.0);
    return c;
}

ScanParameters without_context(ScanParameters p) {
    p.volatility_context = false;
    return p;
}


}  // namespace

TEST(ScanVolatility, EveryOptionCarriesItsTickersRankAndTheMinimumRankFiltersOnIt) {
    FakeIbClient probe = two_tickers();
    const double ko_rank = rank_by_hand(probe, "KO", 0.30);
    const double t_rank = rank_by_hand(probe, "T", 0.18);
    ASSERT_GT(ko_rank, t_rank + 1.0) << "the case needs two ranks apart";

    const struct {
        const char* name;
        double min_iv_rank;
        std::set<std::string> kept;
    } cases[] = {
        {"off", 0.0, {"KO", "T"}},
        {"between the two", (ko_rank + t_rank) / 2.0, {"KO"}},
        {"above both", std::min(100.0, ko_rank + 1.0), {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FakeIbClient c = two_tickers();
        ScanParameters p = velmora::test::params({"KO", "T"});
        p.min_iv_rank = k.min_iv_rank;
        const ScanRun r = velmora::test::run(c, p);
        ASSERT_FALSE(r.result.error) << *r.result.error;

        ASSERT_TRUE(r.summary.volatility);
        ASSERT_EQ(r.summary.volatility->size(), 2u);
        const TickerVolatility& ko = r.summary.volatility->at(0);
        EXPECT_EQ(ko.ticker, "KO");
        EXPECT_EQ(ko.iv_now, 0.30) << "tick 24 is today's value";
        ASSERT_TRUE(ko.iv_rank);
        EXPECT_NEAR(*ko.iv_rank, ko_rank, 1e-9);
        EXPECT_NEAR(*r.summary.volatility->at(1).iv_rank, t_rank, 1e-9);
        EXPECT_EQ(ko.history_source, HISTORY_SOURCE_TWS);
        EXPECT_EQ(ko.history_days, IV_HISTORY_DAYS);
        EXPECT_TRUE(ko.hv30);

        std::set<std::string> kept;
        for (const auto& pos : r.result.portfolio->positions) {
            const Option& o = *pos->option;
            kept.insert(o.ticker);
            EXPECT_EQ(o.iv_rank, o.ticker == "KO" ? ko.iv_rank : r.summary.volatility->at(1).iv_rank) << o.ticker;
            EXPECT_TRUE(o.iv_percentile) << o.ticker;
        }
        EXPECT_EQ(kept, k.kept);
        const int dropped = static_cast<int>(KO_STRIKES.size() + T_STRIKES.size()) - *r.summary.n_after_filter;
        const auto reason = r.summary.filter_reasons->find(REASON_IV_RANK_TOO_LOW);
        EXPECT_EQ(reason == r.summary.filter_reasons->end() ? 0 : reason->second, dropped);
    }
}

// The price reading: the same requests, the same virtual seconds and the same options,
// whether the stock's quote asks for tick 106 or not, TWS refuses it, or tick 24 never comes.
TEST(ScanVolatility, ThePriceReadingIsUnchangedByTheVolatilityTick) {
    FakeIbClient plain = two_tickers();
    const ScanRun without = velmora::test::run(plain, without_context(velmora::test::params({"KO", "T"})));
    ASSERT_FALSE(without.result.error);
    EXPECT_FALSE(without.summary.volatility) << "no context, no figures";
    EXPECT_TRUE(plain.history_requests.empty());

    const struct {
        const char* name;
        bool refuse;
        std::optional<double> tick;
        int stock_streams;  // per ticker
    } cases[] = {
        {"tick 24 with the price", false, 0.30, 1},
        {"tick 106 refused (321)", true, 0.30, 2},
        {"tick 24 never comes", false, std::nullopt, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FakeIbClient c = two_tickers();
        for (auto& [symbol, s] : c.stocks) {
            s.refuse_implied_vol_tick = k.refuse;
            s.implied_volatility = k.tick;
        }
        const ScanRun r = velmora::test::run(c, velmora::test::params({"KO", "T"}));
        ASSERT_FALSE(r.result.error) << *r.result.error;
        EXPECT_EQ(test::options_without_ranks(r.result.portfolio), test::options_without_ranks(without.result.portfolio));
        EXPECT_NEAR(c.clock, plain.clock, 1e-9) << "the scan takes as long";
        EXPECT_EQ(std::count(c.streams_opened.begin(), c.streams_opened.end(), "KO"), k.stock_streams);
        EXPECT_EQ(c.open_lines(), 0) << "every stream cancelled";
        ASSERT_TRUE(r.summary.volatility);
        const TickerVolatility& ko = r.summary.volatility->at(0);
        const double last_bar = c.history.at({"KO", tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY}).back().close;
        // Without tick 24, today's value is the last bar's.
        EXPECT_EQ(ko.iv_now, k.refuse || !k.tick ? last_bar : *k.tick);
        EXPECT_TRUE(ko.iv_rank);
    }
}

// Histories that take 3 s each go out together: the scan lasts about one history (IV, then
// trades) longer than without, not one per ticker; never more than six wait at once.
TEST(ScanVolatility, HistoriesAreAskedForSideBySideAFewAtATime) {
    const std::vector<std::string> tickers{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8"};
    const auto market = [&] {
        FakeIbClient c;
        velmora::test::default_market_data(c);
        for (const std::string& t : tickers) {
            c.stocks[t] = velmora::test::stock(50.0, KO_STRIKES);
            give_history(c, t, 0.22, 50.0);
        }
        return c;
    };
    FakeIbClient plain = market();
    velmora::test::run(plain, without_context(velmora::test::params(tickers)));

    FakeIbClient c = market();
    c.history_delay = 3.0;
    const ScanRun r = velmora::test::run(c, velmora::test::params(tickers));
    ASSERT_FALSE(r.result.error);
    EXPECT_EQ(c.history_requests.size(), 2 * tickers.size());
    EXPECT_EQ(c.max_pending_history, 6) << "a few at a time";
    // Eight tickers one after another would take 48 s of history.
    EXPECT_LT(c.clock, plain.clock + 3 * 2 * 3.0) << c.clock << " against " << plain.clock;
    for (const TickerVolatility& v : *r.summary.volatility) EXPECT_TRUE(v.iv_rank) << v.ticker;
}

// A history that never comes costs the scan 10 s after everything else, and the days stored on
// earlier scans still give the figures; the next scan asks TWS again.
TEST(ScanVolatility, AHistoryThatNeverComesIsGivenUpAndTheStoredDaysCount) {
    QTemporaryDir dir;
    ScanParameters p = velmora::test::params({"KO"});
    p.history_db = dir.filePath("history.sqlite").toStdString();
    {
        // Days of earlier scans, as the scans themselves store them.
        HistoryDatabase db(QString::fromStdString(p.history_db));
        FakeIbClient source = two_tickers();
        for (const auto& b : source.history.at({"KO", tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY})) {
            if (b.date >= "20250101") continue;
            ASSERT_TRUE(db.store_reading("KO", {*parse_date(b.date), b.close, std::nullopt, std::nullopt, ""}));
        }
    }
    FakeIbClient plain = two_tickers();
    velmora::test::run(plain, without_context(p));

    FakeIbClient c = two_tickers();
    c.history_delay = std::numeric_limits<double>::infinity();
    const ScanRun r = velmora::test::run(c, p);
    ASSERT_FALSE(r.result.error);
    EXPECT_NEAR(c.clock, plain.clock + 10.0, 1.0);
    const TickerVolatility& ko = r.summary.volatility->at(0);
    EXPECT_TRUE(ko.iv_rank) << "from the stored days";
    EXPECT_EQ(ko.history_source, HISTORY_SOURCE_SCANS);

    FakeIbClient next = two_tickers();
    velmora::test::run(next, p);
    EXPECT_EQ(next.history_requests.size(), 2u) << "nothing was noted for today: asked again";
}
