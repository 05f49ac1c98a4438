// SPDX-License-Identifier: GPL-3.0-or-later
// IV rank, IV percentile and realised volatility against values worked out by hand (rank and
// percentile) and by Python's statistics.stdev (hv30).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/test_history.h"
#include "core/model/volatility.h"
#include "test_support.h"

using namespace velmora;

namespace {

// 0.20, 0.21, ..., 0.20 + (n - 1) / 100
std::vector<double> ladder(int n) {
    std::vector<double> v;
    // Each step is computed from the index, so rounding errors do not add up along the ladder.
    // ladder(20) ends at 0.39.
    for (int i = 0; i < n; ++i) v.push_back(0.20 + i / 100.0);
    return v;
}

// Compares false with everything, itself included, so it would upset a search for the lowest or
// highest value if it were kept.
const double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Rank is the place of iv_now between low and high, percentile the share of bars strictly below
// it. For 0.25 on 0.20 to 0.39 the rank is 100 * 0.05 / 0.19, about 26.3, and 5 of 20 bars lie
// below, which gives 25. The tick itself widens the range: 0.15 becomes the new low and ranks 0.
// If low equals high there is nothing to divide by, and both figures are missing.
TEST(IvFigures, RankAndPercentileAtTheEdges) {
    const struct {
        const char* name;
        std::optional<double> tick;
        std::vector<double> history;
        double low, high;
        std::optional<double> rank, percentile;
    } cases[] = {
        {"below the whole history", 0.15, ladder(20), 0.15, 0.39, 0.0, 0.0},
        {"above the whole history", 0.50, ladder(20), 0.20, 0.50, 100.0, 100.0},
        {"equal to a value: only those strictly below count", 0.25, ladder(20), 0.20, 0.39, 100.0 * 0.05 / 0.19, 25.0},
        {"flat history, iv_now on it", 0.30, std::vector<double>(20, 0.30), 0.30, 0.30, std::nullopt, std::nullopt},
        {"flat history, iv_now above it", 0.35, std::vector<double>(20, 0.30), 0.30, 0.35, 100.0, 100.0},
        {"19 bars are too few", 0.25, ladder(19), 0.20, 0.38, std::nullopt, std::nullopt},
        {"20 bars are enough", 0.25, ladder(20), 0.20, 0.39, 100.0 * 0.05 / 0.19, 25.0},
        {"no tick: the last bar is iv_now", std::nullopt, ladder(20), 0.20, 0.39, 100.0, 95.0},
        {"a tick of 0 counts as none", 0.0, ladder(20), 0.20, 0.39, 100.0, 95.0},
        {"values that are no volatility are left out", 0.25,
         [] { auto h = ladder(20); h.insert(h.begin() + 3, {0.0, -0.1, NaN}); return h; }(), 0.20, 0.39,
         100.0 * 0.05 / 0.19, 25.0},
        {"only the last 252 bars count", 0.25,
         [] { std::vector<double> h(48, 0.90); for (int i = 0; i < 252; ++i) h.push_back(0.20 + (i % 20) / 100.0); return h; }(),
         0.20, 0.39, 100.0 * 0.05 / 0.19, 100.0 * 65 / 252},  // 12 full ladders and 0.20 to 0.31: 65 below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IvFigures f = iv_figures(c.tick, c.history);
        // The current value, low and high are expected in every row, even with 19 bars; a short
        // history costs only the rank and the percentile. ASSERT guards the dereferences below.
        ASSERT_TRUE(f.iv_now && f.iv_low && f.iv_high);
        EXPECT_NEAR(*f.iv_low, c.low, 1e-12);
        EXPECT_NEAR(*f.iv_high, c.high, 1e-12);
        // Presence is compared first, so the figures are dereferenced only where both sides have
        // one.
        ASSERT_EQ(f.iv_rank.has_value(), c.rank.has_value());
        ASSERT_EQ(f.iv_percentile.has_value(), c.percentile.has_value());
        if (c.rank) {
            EXPECT_NEAR(*f.iv_rank, *c.rank, 1e-9);
        }
        if (c.percentile) {
            EXPECT_NEAR(*f.iv_percentile, *c.percentile, 1e-9);
        }
    }
    // With neither a tick nor a bar there is no current value to report.
    EXPECT_EQ(iv_figures(std::nullopt, {}).iv_now, std::nullopt);
    // Of 300 bars only the counted window is reported, not the length of the input.
    EXPECT_EQ(iv_figures(std::nullopt, ladder(300)).history_days, IV_HISTORY_DAYS);
}

TEST(RealisedVolatility, SampleDeviationOfTheLastThirtyLogReturns) {
    // 35 closes: hv30 uses the last 31 of them. Expected values from Python's statistics.stdev.
    const std::vector<double> closes = {100.0,  99.62,  100.39, 100.05, 99.58,  98.2,   97.89,  99.54,  100.18,
                                        101.75, 102.13, 102.74, 103.03, 100.49, 101.79, 102.57, 103.34, 100.75,
                                        98.15,  96.85,  96.17,  96.61,  96.54,  97.3,   96.37,  96.82,  97.39,
                                        96.43,  98.95,  99.78,  101.59, 100.65, 99.54,  99.03,  98.87};
    // 31 closes make the 30 returns needed, so of these 35 the first four have no influence.
    ASSERT_TRUE(hv30(closes));
    EXPECT_NEAR(*hv30(closes), 0.20648750960010664, 1e-12);
    // The shortest series that yields a figure; one close fewer gives none.
    const std::vector<double> first31(closes.begin(), closes.begin() + 31);
    EXPECT_NEAR(*hv30(first31), 0.20357327549616336, 1e-12);
    EXPECT_FALSE(hv30(std::vector<double>(closes.begin(), closes.begin() + 30))) << "30 closes give 29 returns";

    // A close that is no price is left out rather than breaking the series.
    std::vector<double> gap = first31;
    // The series now has 32 entries. With the 0.0 dropped, its neighbours are joined by one return
    // again and the figure is that of first31; kept, it would put the logarithm of zero into the
    // returns.
    gap.insert(gap.begin() + 10, 0.0);
    EXPECT_NEAR(*hv30(gap), 0.20357327549616336, 1e-12);

    // One entry per close, at the same index. Index 29 has seen 30 closes and stays empty, index
    // 30 is the first full window, and the last entry equals hv30() of the whole series.
    const auto rolling = rolling_hv30(closes);
    ASSERT_EQ(rolling.size(), closes.size());
    EXPECT_FALSE(rolling[29]);
    EXPECT_NEAR(*rolling[30], 0.20357327549616336, 1e-12);
    EXPECT_NEAR(*rolling.back(), 0.20648750960010664, 1e-12);
}

TEST(TickerVolatility, FromStoredDaysWithTheReasonForMissingRanks) {
    // 25 days in a row with closes from 50 to 74. The first five have no IV, the other 20 climb
    // from 0.20 to 0.39, so the rank for 0.25 is the one from the table above.
    std::vector<HistoryDay> days;
    for (int i = 0; i < 25; ++i)
        days.push_back({add_days(Date{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{1}}, i),
                        i < 5 ? std::nullopt : std::optional<double>(0.20 + (i - 5) / 100.0), 50.0 + i, std::nullopt,
                        DAY_SOURCE_SCAN});
    const TickerVolatility v = ticker_volatility("KO", days, 0.25, HISTORY_SOURCE_SCANS);
    EXPECT_EQ(v.history_days, 20) << "days without an IV are no history days";
    EXPECT_NEAR(*v.iv_rank, 100.0 * 0.05 / 0.19, 1e-9);
    EXPECT_EQ(v.history_source, HISTORY_SOURCE_SCANS);
    EXPECT_FALSE(v.hv30) << "25 closes";
    // A missing hv30 alone gives no reason; the reason speaks for the ranks, and those are
    // present.
    EXPECT_FALSE(v.reason);

    // Keeps the five days without an IV and five with one, so the message has to say 5 days and
    // not 10.
    days.resize(10);
    const TickerVolatility few = ticker_volatility("KO", days, 0.25, HISTORY_SOURCE_SCANS);
    EXPECT_FALSE(few.iv_rank);
    EXPECT_EQ(few.reason, (Message{MessageCode::VolatilityTooLittleHistory, {{"days", 5}, {"minimum", 20}}}));
    EXPECT_EQ(test::fixed_text(few.reason), "zu wenig IV-Verlauf (5 Tage, mindestens 20)");
    // The caller names TWS as the source, but without a single day the result reports no source.
    const TickerVolatility none = ticker_volatility("KO", {}, std::nullopt, HISTORY_SOURCE_TWS);
    EXPECT_EQ(none.history_source, HISTORY_SOURCE_NONE);
    EXPECT_EQ(none.reason, Message{MessageCode::VolatilityNoImpliedVolatility});
    EXPECT_EQ(test::fixed_text(none.reason), "keine implizite Volatilität");
}

TEST(TestHistory, AYearPerTestTickerWhoseValuesDoNotDependOnTheDate) {
    const Date friday{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{13}};
    // Two days after the Friday, so the newest bar must still be the one of that Friday.
    const Date sunday = add_days(friday, 2);
    for (const char* t : {"INTC", "MSFT", "KO", "T", "MO", "JNJ"}) {
        SCOPED_TRACE(t);
        const auto days = test_history(t, friday);
        ASSERT_EQ(days.size(), static_cast<std::size_t>(IV_HISTORY_DAYS));
        EXPECT_EQ(days.back().date, friday);
        EXPECT_EQ(test_history(t, sunday).back().date, friday) << "no bars on a weekend";
        const auto later = test_history(t, add_days(friday, 7));
        for (std::size_t i = 0; i < days.size(); ++i) {
            // Exact equality: bar i carries another date a week later, but its values follow from
            // its position in the series.
            EXPECT_EQ(days[i].iv, later[i].iv);
            EXPECT_EQ(days[i].close, later[i].close);
        }
        const TickerVolatility v = test_ticker_volatility(t, friday);
        EXPECT_TRUE(v.iv_rank && v.iv_percentile && v.hv30);
        EXPECT_EQ(v.history_days, IV_HISTORY_DAYS);
        EXPECT_EQ(v.history_source, HISTORY_SOURCE_TEST);
        // Wide limits that keep the made-up figures plausible without fixing their values.
        EXPECT_GT(*v.iv_low, 0.05);
        EXPECT_LT(*v.iv_high, 1.0);
        EXPECT_GT(*v.hv30, 0.05);
        EXPECT_LT(*v.hv30, 0.8);
    }
    // A ticker outside the list above gets no history at all.
    EXPECT_TRUE(test_history("AAPL", friday).empty());
}
