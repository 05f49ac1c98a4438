// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/model/date.h"
#include "ui/pages/custom_portfolio.h"

using namespace velmora;

namespace {

// Feeds hand-picked short puts through build_custom_portfolio and compares each figure of the
// result with one worked out by hand. `put` makes a position from an option with a fixed expiry
// and sets delta and dte on it directly, so the results do not depend on the day of the run. The
// table rows share one set of settings, and the loop checks them all in the same way. An empty
// list is checked apart at the end.
PositionPtr put(const std::string& ticker, double strike, double premium, std::optional<double> delta,
                std::optional<int> dte, int contracts) {
    auto o = make_option(ticker, strike, *parse_date("2026-03-20"), "put", premium);
    o->delta = delta;
    o->dte = dte;
    return make_position(o, contracts);
}

}  // namespace

TEST(CustomPortfolio, FiguresOfTheManualPortfolio) {
    OptimizationSettings s;
    // The fee comes off each contract's premium: in the second row (50 − 2) × 1 + (25 − 2) × 3 =
    // 117.
    s.fee_per_contract = 2.0;
    s.margin = 40000.0;
    struct Case {
        const char* name;
        std::vector<PositionPtr> positions;
        double premium, capital, delta, avg_delta, efficiency, ret;
        int contracts, underlyings;
    };
    // Efficiency is the absolute delta per 1,000 of capital: 0.5 / 10,000 × 1,000 = 0.05 in the
    // first row. The average delta divides by contracts, not by positions.
    const Case cases[] = {
        // (1.00 × 100 − 2) × 2 = 196 on 10,000 for 30 days: 196 / 10000 × 365 / 30.
        {"one position", {put("KO", 50, 1.0, -0.25, 30, 2)}, 196.0, 10000.0, -0.5, -0.25, 0.05,
         196.0 / 10000.0 * 365.0 / 30.0, 2, 1},
        // dte 10 and 20 average to 15; deltas -0.2 × 1 + -0.3 × 3.
        {"two tickers", {put("KO", 60, 0.5, -0.2, 10, 1), put("T", 20, 0.25, -0.3, 20, 3)}, (50 - 2) + (25 - 2) * 3.0,
         6000.0 + 6000.0, -1.1, -1.1 / 4, 1.1 / 12000 * 1000, (48 + 69) / 12000.0 * 365.0 / 15.0, 4, 2},
        // Absent delta counts 0; absent and zero dte count 30 days each.
        {"missing delta and dte", {put("KO", 40, 1.0, std::nullopt, std::nullopt, 1), put("KO", 40, 1.0, -0.1, 0, 1)},
         196.0, 8000.0, -0.1, -0.05, 0.1 / 8000 * 1000, 196.0 / 8000.0 * 365.0 / 30.0, 2, 1},
        {"zero strike: no capital, no return", {put("KO", 0, 1.0, -0.2, 30, 1)}, 98.0, 0.0, -0.2, -0.2, 0.0, 0.0, 1, 1},
    };
    for (const auto& c : cases) {
        const auto p = build_custom_portfolio(c.positions, s);
        ASSERT_TRUE(p) << c.name;
        EXPECT_DOUBLE_EQ(p->total_premium, c.premium) << c.name;
        EXPECT_DOUBLE_EQ(p->total_capital, c.capital) << c.name;
        // Sums such as -0.2 × 1 + -0.3 × 3 need not give the exact double, hence the tolerance.
        EXPECT_NEAR(p->total_delta, c.delta, 1e-12) << c.name;
        EXPECT_NEAR(p->avg_delta, c.avg_delta, 1e-12) << c.name;
        EXPECT_NEAR(p->delta_efficiency, c.efficiency, 1e-12) << c.name;
        EXPECT_NEAR(p->annualized_return_on_capital, c.ret, 1e-12) << c.name;
        EXPECT_EQ(p->annualized_return, p->annualized_return_on_capital) << c.name;
        EXPECT_EQ(p->num_contracts, c.contracts) << c.name;
        EXPECT_EQ(p->num_underlyings, c.underlyings) << c.name;
        // The margin is passed on from the settings, whatever capital the positions tie up.
        EXPECT_EQ(p->max_margin, 40000.0) << c.name;
        EXPECT_EQ(p->pareto_rank, 0) << c.name;
        EXPECT_FALSE(p->is_pareto) << c.name;
        EXPECT_EQ(p->name, "Custom") << c.name;
        // Must be fatal, as the loop below indexes both lists.
        ASSERT_EQ(p->positions.size(), c.positions.size()) << c.name;
        for (std::size_t i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(p->positions[i], c.positions[i]) << c.name << ": the manual records themselves";
    }
    // No positions give a null pointer, not a portfolio of zeros.
    EXPECT_EQ(build_custom_portfolio({}, s), nullptr);
}
