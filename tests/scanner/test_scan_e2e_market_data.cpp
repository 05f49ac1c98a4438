// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's market data setting against the simulator's hours and accounts, through the real
// socket client: which options come back, the kind of their prices, the summary and the hint.
// Every state is compared with a live scan of the same market on an open, subscribed account.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "e2e_scan.h"
#include "sim_process.h"
#include "test_support.h"

using velmora::test::fixed;
using velmora::test::fixed_text;

using namespace velmora;
using velmora::test::E2E;
using velmora::test::message_ids_sent;
using velmora::test::scan_against;
using velmora::test::SimProcess;

namespace {

constexpr double SCALE = 0.1;
const QByteArray MARKET = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28}}})";
constexpr const char* HINT = "Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement";
constexpr const char* NO_OPTIONS = "Keine Optionen gefunden. Prüfe Tickers, TWS-Verbindung und Marktdaten.";

using Contracts = std::set<std::pair<std::string, double>>;  // expiry, strike

E2E run(const QStringList& state, MarketDataSetting setting) {
    SimProcess sim(SCALE, MARKET, state);
    EXPECT_NE(sim.port(), 0) << "velmora-tws-sim did not start";
    ScanParameters p;
    p.tickers = {"KO"};
    p.max_days = 30;
    p.market_data = setting;
    return scan_against(sim, p, SCALE);
}

Contracts contracts_of(const E2E& r) {
    Contracts out;
    for (const auto& pos : r.result.portfolio->positions)
        out.emplace(format_date(pos->option->expiry), pos->option->strike);
    return out;
}

// What a live scan of an open market on a subscribed account returns.
Contracts open_market_contracts() {
    const E2E live = run({}, MarketDataSetting::Live);
    EXPECT_FALSE(live.result.error) << *live.result.error;
    const Contracts c = contracts_of(live);
    EXPECT_FALSE(c.empty());
    return c;
}

struct Expected {
    MarketDataSetting setting;
    // The options of the open market, all with this data source; nullptr: none came back.
    const char* option_source;
    const char* underlying_source;  // nullptr: the ticker was skipped
    const char* skip_reason;        // with no underlying price
    const char* hint_detail;        // nullptr: no hint; "" a hint without TWS error
};

void check(const QStringList& state, const Expected& e, const Contracts& open_market) {
    const std::string name = state.join(' ').toStdString() + " / " + market_data_setting_name(e.setting);
    const E2E r = run(state, e.setting);
    const bool live_only = e.setting == MarketDataSetting::Live;

    if (e.option_source) {
        ASSERT_FALSE(r.result.error) << name << ": " << *r.result.error;
        EXPECT_EQ(contracts_of(r), open_market) << name;
        for (const auto& pos : r.result.portfolio->positions) {
            const Option& o = *pos->option;
            EXPECT_EQ(o.data_source, e.option_source) << name;
            EXPECT_EQ(o.delta_source, "Markt") << name << ": greeks come with every kind of data";
            EXPECT_TRUE(o.bid && o.ask && o.open_interest) << name;
        }
        if (!live_only) {
            const std::map<std::string, int> kinds{{e.option_source, int(open_market.size())}};
            EXPECT_EQ(r.summary.data_sources, kinds) << name;
        }
    } else if (e.underlying_source) {
        // Priced, but no option came with a bid.
        ASSERT_FALSE(r.result.error) << name << ": " << *r.result.error;
        EXPECT_TRUE(r.result.portfolio->positions.empty()) << name;
        EXPECT_EQ(r.summary.filter_reasons->at(fixed("kein Bid")), *r.summary.n_with_market_data) << name;
    } else {
        ASSERT_TRUE(r.result.error) << name;
        EXPECT_EQ(fixed_text(r.result.error), NO_OPTIONS) << name;
        EXPECT_EQ(r.summary.skipped, (std::vector<SkippedTicker>{{"KO", fixed(e.skip_reason)}})) << name;
    }

    if (live_only) {
        EXPECT_FALSE(r.summary.market_data || r.summary.underlying_prices || r.summary.data_sources) << name;
    } else {
        EXPECT_EQ(r.summary.market_data, market_data_setting_name(e.setting)) << name;
        std::vector<UnderlyingPrice> priced;
        if (e.underlying_source) priced.push_back({"KO", 61.8, e.underlying_source});
        EXPECT_EQ(r.summary.underlying_prices, priced) << name;
    }

    if (e.hint_detail) {
        ASSERT_TRUE(r.summary.market_data_hint) << name;
        EXPECT_EQ(fixed_text(r.summary.market_data_hint)->rfind(HINT, 0), 0u)
            << name << ": " << *r.summary.market_data_hint;
        EXPECT_NE(fixed_text(r.summary.market_data_hint)->find(e.hint_detail), std::string::npos)
            << name << ": " << *r.summary.market_data_hint;
        EXPECT_NE(r.log.find(*fixed_text(r.summary.market_data_hint)), std::string::npos) << name;
    } else {
        EXPECT_FALSE(r.summary.market_data_hint) << name << ": " << *r.summary.market_data_hint;
    }

    // Read-only either way; the market data type is asked for only beyond live.
    const std::set<int> sent = message_ids_sent(r.sim_log);
    for (int id : sent) EXPECT_TRUE(id == 1 || id == 2 || id == 9 || id == 49 || id == 59 || id == 71 || id == 78) << id;
    EXPECT_EQ(sent.count(59), live_only ? 0u : 1u) << name;
}

}  // namespace

TEST(ScanMarketData, OpenMarketGivesLiveDataWhateverTheSetting) {
    const Contracts open_market = open_market_contracts();
    for (const Expected& e : {Expected{MarketDataSetting::Frozen, "Live", "Live", nullptr, nullptr},
                              Expected{MarketDataSetting::Delayed, "Live", "Live", nullptr, nullptr},
                              Expected{MarketDataSetting::DelayedFrozen, "Live", "Live", nullptr, nullptr}})
        check({}, e, open_market);
}

// Live requests end with no bid, ask or greeks, only the close.
TEST(ScanMarketData, MarketClosed) {
    const Contracts open_market = open_market_contracts();
    const QStringList closed{"--market-closed"};
    for (const Expected& e : {
             Expected{MarketDataSetting::Live, nullptr, nullptr, "keine Live-Marktdaten", ""},
             Expected{MarketDataSetting::Frozen, "Schlusskurs", "Schlusskurs", nullptr, nullptr},
             Expected{MarketDataSetting::Delayed, nullptr, "Schlusskurs", nullptr, ""},
             Expected{MarketDataSetting::DelayedFrozen, "Schlusskurs", "Schlusskurs", nullptr, nullptr},
         })
        check(closed, e, open_market);
    // Closed and without a subscription: the last delayed values (type 4).
    check({"--market-closed", "--no-subscription"},
          {MarketDataSetting::DelayedFrozen, "Schlusskurs", "Schlusskurs", nullptr, nullptr}, open_market);
}

// Live and frozen requests get error 10089; delayed ones 10167 and the delayed ticks.
TEST(ScanMarketData, NoSubscription) {
    const Contracts open_market = open_market_contracts();
    const QStringList none{"--no-subscription"};
    for (const Expected& e : {
             Expected{MarketDataSetting::Live, nullptr, nullptr, "keine Live-Marktdaten", "(TWS-Fehler 10089 bei 1 Anfrage)"},
             Expected{MarketDataSetting::Frozen, nullptr, nullptr, "keine Marktdaten", "(TWS-Fehler 10089 bei 1 Anfrage)"},
             Expected{MarketDataSetting::Delayed, "Verzögert", "Verzögert", nullptr, nullptr},
             Expected{MarketDataSetting::DelayedFrozen, "Verzögert", "Verzögert", nullptr, nullptr},
         })
        check(none, e, open_market);
}

// Stocks live, options only delayed.
TEST(ScanMarketData, MixedAccount) {
    const Contracts open_market = open_market_contracts();
    const QStringList mixed{"--mixed-account"};
    const std::string refused = "(TWS-Fehler 10089 bei ";
    for (const Expected& e : {
             Expected{MarketDataSetting::Live, nullptr, "Live", nullptr, refused.c_str()},
             Expected{MarketDataSetting::Frozen, nullptr, "Live", nullptr, refused.c_str()},
             Expected{MarketDataSetting::Delayed, "Verzögert", "Live", nullptr, nullptr},
             Expected{MarketDataSetting::DelayedFrozen, "Verzögert", "Live", nullptr, nullptr},
         })
        check(mixed, e, open_market);
}

// TWS sends delayed option data to live requests anyway (10167, then type 3): a live-only scan
// leaves those ticks out, so the options count as without a bid; the other settings fold them in.
TEST(ScanMarketData, DelayedTicksSentAnywayAreLeftOutOfALiveOnlyScan) {
    const Contracts open_market = open_market_contracts();
    const QStringList anyway{"--mixed-account", "--delayed-anyway"};
    for (const Expected& e : {
             Expected{MarketDataSetting::Live, nullptr, "Live", nullptr, ""},
             Expected{MarketDataSetting::Frozen, "Verzögert", "Live", nullptr, nullptr},
             Expected{MarketDataSetting::Delayed, "Verzögert", "Live", nullptr, nullptr},
         })
        check(anyway, e, open_market);
}
