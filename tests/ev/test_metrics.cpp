// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "option_ev/metrics.h"

using namespace velmora::ev;

namespace {

// Checks the figures drawn from a finished run: averages, percentiles, tail losses, shape, and the
// breakdown by exit reason. Each test fills a Results by hand with P&Ls small enough to work out
// on paper, gives it to a MetricsReporter and compares single figures or the complete summary.
// Much of it concerns runs that cannot supply a figure: depending on the figure, the answer is an
// empty optional, a NaN or a plain zero, and in the summary an empty optional becomes a null
// entry. first_unusable_figure then decides which of those gaps make a summary unusable.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
using R = ExitReason;

// Without reasons every path counts as expired; a list that is given must have one entry per P&L.
// Exit steps and exit prices stay unset, so figures that need them are absent unless a test adds
// them.
Results results(std::vector<double> pnl, std::vector<ExitReason> reasons = {}) {
    Results r;
    // Must come before the move below, which leaves pnl without a size to rely on.
    if (reasons.empty()) reasons.assign(pnl.size(), R::EXPIRY);
    r.pnl = std::move(pnl);
    r.reasons = std::move(reasons);
    r.T_days = 45;
    r.n_steps = 31;
    r.K = 95;
    return r;
}

// Only for keys that exist and hold a number: an unknown key would dereference a null pointer, and
// a null or per-reason entry makes std::get throw.
double value(const SummaryMap& m, std::string_view key) { return std::get<double>(*find_summary_value(m, key)); }

}  // namespace

// Sorted: -300, -100, 50, 100, 150. At 5 % h = 0.05 × 4 = 0.2, giving -300 + 0.2 × 200 = -260; at
// 1 % h = 0.04 gives -292. Only -300 lies at or below either level, so both tail means are -300.
// The squared deviations add up to 133000, divided by 5 and not 4. The margin is strike × 100, and
// the annual return is scaled linearly, not compounded.
TEST(Metrics, WorkedExample) {
    const MetricsReporter m(results({150, -300, 50, -100, 100}));
    EXPECT_DOUBLE_EQ(m.ev_mean(), -20);
    EXPECT_DOUBLE_EQ(m.ev_median(), 50);
    EXPECT_DOUBLE_EQ(m.prob_profit(), 0.6);
    EXPECT_DOUBLE_EQ(m.prob_breakeven(), 0.6);
    EXPECT_DOUBLE_EQ(*m.var_95(), -260);  // h = 0.2 between −300 and −100
    EXPECT_DOUBLE_EQ(*m.cvar_95(), -300);
    EXPECT_DOUBLE_EQ(*m.var_99(), -292);
    EXPECT_DOUBLE_EQ(*m.cvar_99(), -300);
    EXPECT_DOUBLE_EQ(*m.worst_case(), -300);
    EXPECT_DOUBLE_EQ(m.std_dev(), std::sqrt(26600.0));
    EXPECT_DOUBLE_EQ(m.margin_per_contract(), 9500);
    EXPECT_DOUBLE_EQ(*m.expected_return_on_margin(), -20 / 9500.0);
    EXPECT_DOUBLE_EQ(*m.expected_return_annualized(), -20 / 9500.0 * 365 / 45);
}

// h = p / 100 × (n - 1) counts from zero: 5 % of five values gives h = 0.2, so 1 + 0.2 × (2 - 1) =
// 1.2. At 100 % h is the last index, with no neighbour above it to interpolate towards.
TEST(Metrics, PercentilesInterpolateBetweenOrderStatistics) {
    const std::vector<double> x = {1, 2, 3, 4, 5};
    EXPECT_EQ(percentile(x, 25), 2.0);  // h whole
    EXPECT_DOUBLE_EQ(*percentile(x, 5), 1.2);
    EXPECT_EQ(percentile(x, 100), 5.0);
    EXPECT_EQ(percentile(x, 0), 1.0);
    EXPECT_FALSE(percentile({}, 5));
    // 10 000 values 0..9999: the 5th percentile lies at h = 499.95.
    std::vector<double> big(10000);
    for (int i = 0; i < 10000; ++i) big[i] = i;
    EXPECT_DOUBLE_EQ(*percentile(big, 5), 499.95);
}

TEST(Metrics, MedianOfAnEvenNumberOfPathsIsTheMeanOfTheMiddleTwo) {
    const struct {
        std::vector<double> pnl;
        double median;
    } cases[] = {
        {{4, 1, 3, 2}, 2.5},
        {{10, -10}, 0.0},
        {{-300, -100, 50, 100, 150, 400}, 75.0},
        {{7, NaN, 1, 3}, 3.0},  // NaN skipped: three values left
        {{7, NaN, 1, 3, 5}, 4.0},
    };
    // The method and the summary entry are both checked, so the two cannot drift apart.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MetricsReporter(results(c.pnl)).ev_median(), c.median) << ::testing::PrintToString(c.pnl);
        EXPECT_DOUBLE_EQ(value(MetricsReporter(results(c.pnl)).summary_dict(), "ev_median"), c.median);
    }
}

// The tail mean takes every P&L at or below the level. With 21 paths that is (-500 - 100) / 2 =
// -300; leaving out the path at the level would give -500. The interpolated level therefore has to
// equal the path's P&L exactly, since a rounding error downwards would drop it.
TEST(Metrics, ConditionalValueAtRiskIncludesThePathsExactlyAtTheLevel) {
    // n - 1 chosen so that h is whole: the level is one of the P&Ls themselves.
    auto with_tail = [](std::vector<double> tail, int n) {
        std::vector<double> x = std::move(tail);
        // The filler runs 0, 10, 20 and so on, so it stays above the negative tail and the given
        // losses remain the worst paths.
        for (int i = 0; static_cast<int>(x.size()) < n; ++i) x.push_back(10.0 * i);
        return x;
    };
    const struct {
        const char* name;
        std::vector<double> pnl;
        double level_95, cvar_95, level_99, cvar_99;
    } cases[] = {
        // 21 paths: h = 1 at 5 %, the level is the second worst.
        {"one path at the level", with_tail({-500, -100}, 21), -100, -300, -420, -500},
        // 22 paths, two at the level: h = 1.05 lies between equal values.
        {"two paths at the level", with_tail({-500, -100, -100}, 22), -100, -700.0 / 3, -416, -500},
        // 101 paths: h = 1 at 1 % and 5 at 5 %.
        {"both levels on a path", with_tail({-1000, -400, -300, -200, -100, -50}, 101), -50, -2050.0 / 6, -400, -700},
    };
    for (const auto& c : cases) {
        const MetricsReporter m(results(c.pnl));
        EXPECT_DOUBLE_EQ(*m.var_95(), c.level_95) << c.name;
        EXPECT_DOUBLE_EQ(*m.cvar_95(), c.cvar_95) << c.name;
        EXPECT_DOUBLE_EQ(*m.var_99(), c.level_99) << c.name;
        EXPECT_DOUBLE_EQ(*m.cvar_99(), c.cvar_99) << c.name;
    }
}

TEST(Metrics, UnusableFiguresAreNamed) {
    const SummaryMap sound = MetricsReporter(results({-300, -100, 50, 100, 150})).summary_dict();
    // This run has no stop exits and no exit prices, so three entries are already null; that alone
    // does not make a summary unusable.
    EXPECT_EQ(first_unusable_figure(sound), std::nullopt);

    // Works on a copy of the sound summary, so the cases do not affect each other. A key that
    // matches no entry changes nothing.
    auto with = [&](std::vector<std::pair<std::string_view, SummaryValue>> changes) {
        SummaryMap m = sound;
        for (auto& e : m)
            for (const auto& [key, v] : changes)
                if (e.key == key) e.value = v;
        return m;
    };
    // One NaN among the four reasons is enough to reject the whole entry.
    PerReason broken_reason;
    broken_reason[R::BUYBACK] = NaN;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        SummaryMap summary;
        std::optional<std::string> key;
    } cases[] = {
        {"mean not a number", with({{"ev_mean", NaN}}), "ev_mean"},
        {"deviation infinite", with({{"std_dev", inf}}), "std_dev"},
        {"return absent", with({{"expected_return_margin", std::monostate{}}}), "expected_return_margin"},
        {"margin absent", with({{"margin_per_contract", std::monostate{}}}), "margin_per_contract"},
        {"annualized return infinite", with({{"expected_return_annualized", -inf}}), "expected_return_annualized"},
        {"value at risk not a number", with({{"var_95", NaN}}), "var_95"},
        {"per-reason mean not a number", with({{"avg_pnl_by_reason", broken_reason}}), "avg_pnl_by_reason"},
        {"no stop exits: absent is fine", with({{"avg_loss_given_stop", std::monostate{}}}), std::nullopt},
        {"no expiry: absent is fine", with({{"prob_itm_at_expiry", std::monostate{}}}), std::nullopt},
        {"the first of two", with({{"std_dev", inf}, {"ev_median", NaN}}), "ev_median"},
    };
    // When several figures are bad, the summary's order decides and not the order of the changes:
    // ev_median is named although std_dev was listed first.
    for (const auto& c : cases) EXPECT_EQ(first_unusable_figure(c.summary), c.key) << c.name;
    // An empty run has no usable mean.
    EXPECT_EQ(first_unusable_figure(MetricsReporter(results({})).summary_dict()), "ev_mean");
}

// With no spread the moments would divide by zero, so they are reported as 0.
TEST(Metrics, ShapeOfTheDistribution) {
    const MetricsReporter flat(results({7, 7, 7, 7, 7}));
    EXPECT_EQ(flat.std_dev(), 0.0);
    EXPECT_EQ(flat.skewness(), 0.0);
    EXPECT_EQ(flat.kurtosis(), 0.0);
    // 0, 0, 0, 1: skewness 2/√3, excess kurtosis −2/3 (population moments).
    const MetricsReporter skewed(results({0, 0, 0, 1}));
    // The mean is 1/4, the variance 3/16 and the third moment 3/32, which gives 2/√3. The fourth
    // moment is 21/256, so kurtosis is 7/3 - 3 = -2/3.
    EXPECT_NEAR(skewed.skewness(), 2 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(skewed.kurtosis(), -2.0 / 3.0, 1e-12);
    // Too few paths for the moments.
    EXPECT_EQ(MetricsReporter(results({0, 10})).skewness(), 0.0);
    // Three values allow a skewness but not a kurtosis; the plain formula would give -1.5 here, so
    // the 0 shows the limit at work.
    EXPECT_EQ(MetricsReporter(results({0, 0, 10})).kurtosis(), 0.0);
    EXPECT_NE(MetricsReporter(results({0, 0, 10})).skewness(), 0.0);
}

// Profit means strictly above zero, one path of four; break-even includes zero, three of four.
TEST(Metrics, ZeroIsBreakEvenButNoProfit) {
    const MetricsReporter m(results({0, 0, 1, -1}));
    EXPECT_DOUBLE_EQ(m.prob_profit(), 0.25);
    EXPECT_DOUBLE_EQ(m.prob_breakeven(), 0.75);
}

// Without a strike the margin is 0 and both returns are absent instead of dividing by it. A term
// of zero days removes only the annualized one.
TEST(Metrics, ReturnsNeedAMarginAndATerm) {
    Results no_strike = results({10, 20});
    no_strike.K.reset();
    const MetricsReporter a(no_strike);
    EXPECT_EQ(a.margin_per_contract(), 0.0);
    EXPECT_FALSE(a.expected_return_on_margin());
    EXPECT_FALSE(a.expected_return_annualized());
    Results zero_days = results({10, 20});
    zero_days.T_days = 0.0;
    const MetricsReporter b(zero_days);
    EXPECT_TRUE(b.expected_return_on_margin());
    EXPECT_FALSE(b.expected_return_annualized());
}

// Each reason is averaged over its own paths. Steps become days through T_days / n_steps: the
// buybacks at steps 5 and 7 average 6, so 6 × 45 / 31 days.
TEST(Metrics, AnalysisByExitReason) {
    Results r = results({-200, 60, 40, 120, 110, -50}, {R::STOP, R::BUYBACK, R::BUYBACK, R::EXPIRY, R::EXPIRY, R::EXPIRY});
    r.exit_steps = std::vector<int>{3, 5, 7, 31, 31, 31};
    r.S_exit = std::vector<double>{80, 101, 102, 96, 95, 90};  // 95 exactly at the strike is out of the money
    const MetricsReporter m(r);
    const PerReason shares = m.probabilities_by_reason();
    EXPECT_DOUBLE_EQ(shares[R::STOP], 1 / 6.0);
    EXPECT_DOUBLE_EQ(shares[R::BUYBACK], 2 / 6.0);
    EXPECT_EQ(shares[R::MAX_TIME], 0.0);
    EXPECT_DOUBLE_EQ(shares[R::EXPIRY], 3 / 6.0);
    EXPECT_DOUBLE_EQ(shares[R::STOP] + shares[R::BUYBACK] + shares[R::MAX_TIME] + shares[R::EXPIRY], 1.0);
    EXPECT_EQ(m.avg_pnl_by_reason(), (PerReason{{-200, 50, 0, 60}}));
    const PerReason days = m.avg_holding_days_by_reason();
    EXPECT_DOUBLE_EQ(days[R::STOP], 3 * 45 / 31.0);
    EXPECT_DOUBLE_EQ(days[R::BUYBACK], 6 * 45 / 31.0);
    EXPECT_EQ(days[R::MAX_TIME], 0.0);
    EXPECT_DOUBLE_EQ(days[R::EXPIRY], 45.0);
    EXPECT_EQ(m.avg_loss_given_stop(), -200.0);
    // Only the three expired paths count; the stop exit at 80 is ignored although it is below the
    // strike. Of 96, 95 and 90 just the last pays, 5 in total, hence 5/3 on average.
    EXPECT_DOUBLE_EQ(*m.prob_itm_at_expiry(), 1 / 3.0);
    EXPECT_DOUBLE_EQ(*m.expected_payoff_at_expiry(), 5 / 3.0);

    // The same exits for a call: in the money above the strike.
    r.option_type = "call";
    const MetricsReporter call(r);
    EXPECT_DOUBLE_EQ(*call.prob_itm_at_expiry(), 1 / 3.0);
    EXPECT_DOUBLE_EQ(*call.expected_payoff_at_expiry(), 1 / 3.0);

    // Without exit steps or exit prices.
    r.exit_steps.reset();
    r.S_exit.reset();
    const MetricsReporter bare(r);
    // Per-reason values have no absent state, so missing exit steps show as four zeros.
    EXPECT_EQ(bare.avg_holding_days_by_reason(), PerReason{});
    EXPECT_FALSE(bare.prob_itm_at_expiry());
    EXPECT_FALSE(bare.expected_payoff_at_expiry());
}

// Exit prices are supplied, so the expiry figures are absent because no path expired. A reason
// without paths averages 0 in the breakdown, while avg_loss_given_stop keeps "no stops" apart from
// "stops that cost nothing".
TEST(Metrics, AbsentWhenNoPathEndedThatWay) {
    Results r = results({50, 60}, {R::MAX_TIME, R::BUYBACK});
    r.S_exit = std::vector<double>{100, 100};
    const MetricsReporter m(r);
    EXPECT_FALSE(m.avg_loss_given_stop());
    EXPECT_EQ(m.avg_pnl_by_reason()[R::STOP], 0.0);
    EXPECT_FALSE(m.prob_itm_at_expiry());
    EXPECT_FALSE(m.expected_payoff_at_expiry());
}

// Mean, median, worst case and deviation use the three real values: (10 - 10 + 60) / 3 = 20. The
// profit shares still divide by all four paths, 2 / 4. Percentiles, tail means and the average of
// the affected reason do not skip NaN and become NaN themselves.
TEST(Metrics, NotANumberIsSkippedWhereItMustBe) {
    const MetricsReporter m(results({NaN, 10, -10, 60}, {R::STOP, R::STOP, R::EXPIRY, R::EXPIRY}));
    EXPECT_DOUBLE_EQ(m.ev_mean(), 20);
    EXPECT_DOUBLE_EQ(m.ev_median(), 10);
    EXPECT_DOUBLE_EQ(*m.worst_case(), -10);
    EXPECT_DOUBLE_EQ(m.std_dev(), std::sqrt(2600 / 3.0));
    EXPECT_DOUBLE_EQ(m.prob_profit(), 0.5);  // NaN is neither profit nor break-even
    EXPECT_DOUBLE_EQ(m.prob_breakeven(), 0.5);
    EXPECT_TRUE(std::isnan(*m.var_95()));
    EXPECT_TRUE(std::isnan(*m.cvar_99()));
    EXPECT_TRUE(std::isnan(m.avg_pnl_by_reason()[R::STOP]));
    EXPECT_DOUBLE_EQ(m.avg_pnl_by_reason()[R::EXPIRY], 25);
    // Deviations −10, −30, 40 over a standard deviation of √(2600/3).
    EXPECT_NEAR(m.skewness(), (-1000 - 27000 + 64000) / 3.0 / std::pow(2600 / 3.0, 1.5), 1e-12);
    EXPECT_EQ(m.kurtosis(), 0.0);  // three values are too few
}

// With no paths, figures returned as optionals are empty, plain averages and shares are NaN, and
// the two shape figures are 0.
TEST(Metrics, EmptyResult) {
    const MetricsReporter m(results({}));
    EXPECT_FALSE(m.worst_case());
    EXPECT_FALSE(m.var_95());
    EXPECT_FALSE(m.var_99());
    EXPECT_FALSE(m.cvar_95());
    EXPECT_FALSE(m.cvar_99());
    EXPECT_EQ(m.skewness(), 0.0);
    EXPECT_EQ(m.kurtosis(), 0.0);
    EXPECT_TRUE(std::isnan(m.ev_mean()));
    EXPECT_TRUE(std::isnan(m.ev_median()));
    EXPECT_TRUE(std::isnan(m.std_dev()));
    EXPECT_TRUE(std::isnan(m.prob_profit()));
    EXPECT_TRUE(std::isnan(m.prob_breakeven()));
    for (ExitReason reason : EXIT_REASONS) EXPECT_TRUE(std::isnan(m.probabilities_by_reason()[reason]));
}

// Four steps on a one-step grid of 10 days give 4 × 10 / 1 = 40 days. As a put, the payoff is 2 -
// (-1) = 3.
TEST(Metrics, ReporterDefaultsForMissingRunFigures) {
    Results r;
    r.pnl = {100};
    r.reasons = {R::EXPIRY};
    r.exit_steps = std::vector<int>{4};
    r.S_exit = std::vector<double>{-1};
    r.n_steps = 0;     // taken as 1
    r.option_type = "";  // taken as "put"
    r.T_days = 10;
    r.K = 2;
    const MetricsReporter m(r);
    EXPECT_EQ(m.avg_holding_days_by_reason()[R::EXPIRY], 40.0);
    EXPECT_EQ(m.expected_payoff_at_expiry(), 3.0);
}

// The missing strike empties both returns, and the lack of stop and expiry exits empties the other
// three. The margin stays a number, 0, rather than a null.
TEST(Metrics, SummaryHoldsTheTwentyOneKeysInOrderWithNulls) {
    Results r = results({-300, -100, 50, 100, 150}, {R::BUYBACK, R::BUYBACK, R::MAX_TIME, R::MAX_TIME, R::BUYBACK});
    r.K.reset();
    const SummaryMap s = MetricsReporter(r).summary_dict();
    ASSERT_EQ(s.size(), 21u);
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].key, SUMMARY_KEYS[i]);
    const std::vector<std::string_view> expected_keys = {
        "ev_mean", "ev_median", "prob_profit", "prob_breakeven", "expected_return_margin",
        "expected_return_annualized", "margin_per_contract", "worst_case", "var_95", "var_99", "cvar_95",
        "cvar_99", "std_dev", "prob_by_reason", "avg_pnl_by_reason", "avg_holding_days_by_reason",
        "avg_loss_given_stop", "prob_itm_at_expiry", "expected_payoff_at_expiry", "skewness", "kurtosis"};
    // The key names and their order are spelled out a second time here, so renaming or moving one
    // in SUMMARY_KEYS fails the test; comparing both ranges to their ends also catches a
    // difference in length.
    EXPECT_TRUE(std::equal(SUMMARY_KEYS.begin(), SUMMARY_KEYS.end(), expected_keys.begin(), expected_keys.end()));
    for (auto key : {"expected_return_margin", "expected_return_annualized", "avg_loss_given_stop",
                     "prob_itm_at_expiry", "expected_payoff_at_expiry"})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(*find_summary_value(s, key))) << key;
    EXPECT_DOUBLE_EQ(value(s, "ev_mean"), -20);
    EXPECT_DOUBLE_EQ(value(s, "var_95"), -260);
    EXPECT_DOUBLE_EQ(value(s, "cvar_95"), -300);
    EXPECT_EQ(value(s, "margin_per_contract"), 0.0);
    EXPECT_EQ(std::get<PerReason>(*find_summary_value(s, "prob_by_reason")), (PerReason{{0, 0.6, 0.4, 0}}));
    EXPECT_EQ(find_summary_value(s, "no_such_key"), nullptr);
}
