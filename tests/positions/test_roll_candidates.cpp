// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/positions/roll_candidates.h"

using namespace velmora;

namespace {

// Expiries in these tests are day counts from this fixed date, so the results do not depend on the
// day the tests run.
const Date TODAY{std::chrono::year{2025}, std::chrono::January, std::chrono::day{17}};

// Builds a put unless another type is passed; the "a call" row below uses that to change nothing
// but the option type.
OptionPtr put(const std::string& ticker, double strike, int days, const std::string& type = "put") {
    return make_option(ticker, strike, add_days(TODAY, days), type, 1.0);
}

}  // namespace

TEST(RollCandidates, LaterExpiryInTheWindowAtOrBelowTheStrike) {
    const Option current = *put("KO", 55.0, 10);
    // Both ends belong to the window: days 14 and 50 are accepted below, days 13 and 51 are not.
    // Day 13 is later than the current expiry at day 10, so in that row it is the window that
    // rejects it.
    const RollWindow window{14, 50};
    const struct {
        const char* name;
        OptionPtr candidate;
        bool expected;
    } cases[] = {
        {"same strike, later expiry", put("KO", 55.0, 30), true},
        {"lower strike", put("KO", 50.0, 30), true},
        {"higher strike", put("KO", 57.5, 30), false},
        {"same expiry", put("KO", 52.5, 10), false},
        {"earlier expiry", put("KO", 52.5, 5), false},
        {"first day of the window", put("KO", 55.0, 14), true},
        {"before the window, though later", put("KO", 55.0, 13), false},
        {"last day of the window", put("KO", 55.0, 50), true},
        {"beyond the window", put("KO", 55.0, 51), false},
        {"another ticker", put("PEP", 55.0, 30), false},
        {"a call", put("KO", 55.0, 30, "call"), false},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the name tells
    // which row failed.
    for (const auto& c : cases) EXPECT_EQ(is_roll_candidate(current, *c.candidate, TODAY, window), c.expected) << c.name;
}

TEST(RollCandidates, PerExpiryTheHighestStrikesBelowTheCurrentOne) {
    const Option current = *put("KO", 55.0, 10);
    std::vector<OptionPtr> list;
    // Strikes are unsorted on purpose. 60 is above the current 55 and drops out; of the other six
    // the highest four are 55, 52.5, 50 and 47.5, and they must come back in list order: 55, 47.5,
    // 52.5, 50.
    for (double k : {45.0, 55.0, 47.5, 60.0, 52.5, 42.5, 50.0}) list.push_back(put("KO", k, 30));
    // Lower than every strike at day 30, yet kept, because the limit of four counts within each
    // expiry and not over the whole list.
    list.push_back(put("KO", 40.0, 37));
    const std::vector<OptionPtr> chosen = select_roll_candidates(current, list, TODAY, {14, 50});
    std::vector<std::pair<double, int>> got;
    for (const auto& o : chosen) got.emplace_back(o->strike, days_between(TODAY, o->expiry));
    // Four strikes at day 30 (the 45 and 42.5 are below them), in the order given; the one at 37.
    EXPECT_EQ(got, (std::vector<std::pair<double, int>>{{55.0, 30}, {47.5, 30}, {52.5, 30}, {50.0, 30}, {40.0, 37}}));
}

TEST(RollCandidates, ContractsAskedForFromTheChain) {
    tws::OptionChain chain;
    chain.exchange = "SMART";
    // Given out of order, while the expected contracts run by ascending day and, within a day, by
    // descending strike.
    for (int d : {38, 7, 17, 31, 24, 60}) chain.expirations.push_back(format_compact_date(add_days(TODAY, d)));
    chain.expirations.push_back("20251345");  // no date: passed over
    chain.strikes = {50.0, 42.5, 57.5, 55.0, 45.0, 47.5, 52.5, 40.0};
    // At days 31 and 38 the first put asks for 55 to 47.5 and the second for 50 to 42.5. The
    // shared 50 and 47.5 appear once, which leaves six strikes, and 40 is a fifth strike for the
    // second put and stays out.
    const std::vector<RollFrom> short_puts = {{55.0, add_days(TODAY, 10)}, {50.0, add_days(TODAY, 30)}};
    const auto contracts = roll_contracts("KO", chain, short_puts, TODAY, {14, 50});

    std::vector<std::pair<int, double>> got;
    for (const tws::Contract& c : contracts) {
        EXPECT_EQ(c.symbol, "KO");
        EXPECT_EQ(c.sec_type, "OPT");
        EXPECT_EQ(c.right, "P");
        EXPECT_EQ(c.exchange, "SMART");
        got.emplace_back(days_between(TODAY, *parse_date(c.last_trade_date_or_contract_month)), c.strike);
    }
    // Day 7 is before the window and 60 beyond it; days 17 and 24 only follow the first put; at 31
    // and 38 the second put adds its strikes below 50 that the first did not ask for.
    const std::vector<std::pair<int, double>> expected = {
        {17, 55.0}, {17, 52.5}, {17, 50.0}, {17, 47.5}, {24, 55.0}, {24, 52.5}, {24, 50.0}, {24, 47.5},
        {31, 55.0}, {31, 52.5}, {31, 50.0}, {31, 47.5}, {31, 45.0}, {31, 42.5},
        {38, 55.0}, {38, 52.5}, {38, 50.0}, {38, 47.5}, {38, 45.0}, {38, 42.5},
    };
    EXPECT_EQ(got, expected);

    // However many expiries and puts, a ticker asks for a bounded number of contracts.
    tws::OptionChain weekly = chain;
    weekly.expirations.clear();
    // These are 37 expiries. Without the cap the first put would ask for 37 x 4 = 148 contracts,
    // and the second would add two strikes on each of days 31 to 50, another 40.
    for (int d = 14; d <= 50; ++d) weekly.expirations.push_back(format_compact_date(add_days(TODAY, d)));
    EXPECT_EQ(roll_contracts("KO", weekly, short_puts, TODAY, {14, 50}).size(),
              static_cast<std::size_t>(ROLL_MAX_CONTRACTS_PER_TICKER));
}
