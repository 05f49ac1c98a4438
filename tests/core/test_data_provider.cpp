// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/model/data_provider.h"

using namespace velmora;
using namespace std::chrono;

namespace {
// Checks the list of 100 generated put options that get_pareto_test_options() builds for a date.
// The first test holds each option to fixed ranges, the second ties delta to annualized return,
// and the third compares the lists of two calls for one day and of the day after. All three start
// from the one date below, so expected expiry dates can be worked out exactly.
const Date kToday{year{2026}, month{12}, day{15}};

// Looks up the price by position, so PARETO_TEST_TICKERS and TICKER_SPOT_BASE must keep the same
// order. An unknown ticker records a failure and yields 0, which lets the caller go on.
double base_spot(const std::string& ticker) {
    for (std::size_t i = 0; i < PARETO_TEST_TICKERS.size(); ++i)
        if (PARETO_TEST_TICKERS[i] == ticker) return TICKER_SPOT_BASE[i];
    ADD_FAILURE() << "unknown ticker " << ticker;
    return 0.0;
}
}  // namespace

TEST(TestData, HundredOptionsWithinTheirRanges) {
    const auto options = get_pareto_test_options(kToday);
    ASSERT_EQ(options.size(), 100u);
    for (const auto& o : options) {
        SCOPED_TRACE(o->ticker + " " + std::to_string(o->strike));
        const double spot = base_spot(o->ticker);
        EXPECT_EQ(o->option_type, "put");
        // ASSERT rather than EXPECT: the checks below dereference these optionals, which is
        // undefined for an empty one.
        ASSERT_TRUE(o->delta && o->dte && o->bid && o->ask && o->annualized_return && o->spot_price &&
                    o->implied_volatility);
        EXPECT_GE(*o->delta, -0.55);
        EXPECT_LE(*o->delta, -0.05);
        EXPECT_GE(*o->bid, 0.20);
        EXPECT_EQ(o->premium, *o->bid);
        EXPECT_GE(*o->ask - *o->bid, 0.02 - 1e-9);
        EXPECT_LE(*o->ask - *o->bid, 0.06 + 1e-9);
        EXPECT_GE(*o->dte, 14);
        EXPECT_LE(*o->dte, 56);
        EXPECT_EQ(o->expiry, Date{sys_days{kToday} + days{*o->dte}});
        EXPECT_LT(o->strike, spot);
        // Half a cent of room for a strike rounded to cents: with a spot of 100 the limit is
        // 84.995.
        EXPECT_GE(o->strike, spot * 0.85 - 0.005);
        EXPECT_GE(*o->annualized_return, 0.08);
        EXPECT_LE(*o->annualized_return, 0.40);
        EXPECT_FALSE(o->delta_source || o->data_source);
        if (o->open_interest) {
            EXPECT_GE(*o->open_interest, 50);
            EXPECT_LE(*o->open_interest, 2000);
        }
    }
}

TEST(TestData, HigherReturnsComeWithMoreNegativeDeltas) {
    // delta = (-0.05 - 0.5 n)(1 + noise), |noise| <= 6 %, before clamping
    for (const auto& o : get_pareto_test_options(kToday)) {
        // Maps the return range 0.08 to 0.40 onto 0 to 1: a return of 0.24 gives n = 0.5 and base
        // = -0.30.
        const double n = (*o->annualized_return - 0.08) / 0.32;
        const double base = -0.05 - 0.5 * n;
        // base is negative, so the factor 1.06 gives the lower bound: -0.30 allows -0.318 to
        // -0.282, and 1e-4 more on each side for rounding.
        const double lo = std::max(-0.55, base * 1.06) - 1e-4, hi = std::min(-0.05, base * 0.94) + 1e-4;
        EXPECT_GE(*o->delta, lo) << *o->annualized_return;
        EXPECT_LE(*o->delta, hi) << *o->annualized_return;
    }
}

TEST(TestData, StableWithinADayAndShiftedByOneDayTomorrow) {
    const auto a = get_pareto_test_options(kToday);
    const auto b = get_pareto_test_options(kToday);
    const auto next = get_pareto_test_options(Date{sys_days{kToday} + days{1}});
    std::map<std::string, int> per_ticker;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(*a[i], *b[i]) << i;
        Option shifted = *next[i];
        EXPECT_EQ(shifted.expiry, Date{sys_days{a[i]->expiry} + days{1}});
        // With the expiry put back, the comparison shows that nothing else moved with the date.
        shifted.expiry = a[i]->expiry;
        EXPECT_EQ(shifted, *a[i]) << i;
        ++per_ticker[a[i]->ticker];
    }
    EXPECT_EQ(per_ticker.size(), 6u);  // every ticker drawn
    int with_gamma = 0, with_oi = 0;
    for (const auto& o : a) {
        with_gamma += o->gamma.has_value();
        with_oi += o->open_interest.has_value();
    }
    EXPECT_GT(with_gamma, 50);  // ~70 %
    EXPECT_LT(with_gamma, 90);
    EXPECT_GT(with_oi, 30);  // ~50 %
    EXPECT_LT(with_oi, 70);
}
