// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/portfolio/pareto_fronts.h"
#include "optimizer_fixtures.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Reads the names in list order, which shows that naming leaves the order of the list alone.
std::vector<std::string> names(const std::vector<OptimizedPortfolioPtr>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p->name);
    return out;
}

// Only the positions are filled in. The totals keep their defaults, so a test using this helper
// shows that duplicates are recognized by their holdings and not by their figures.
OptimizedPortfolioPtr holding(std::vector<std::pair<OptionPtr, int>> positions) {
    auto p = std::make_shared<OptimizedPortfolio>();
    for (auto& [option, contracts] : positions) p->positions.push_back(make_position(option, contracts));
    return p;
}

}  // namespace

// Sorted by |delta| the returns are 0.30, 0.30, 0.35 and 0.32. Only a strictly higher return than
// the best so far joins the front, so a and c form front 1. The second pass sees b and d, where
// 0.32 beats 0.30, and both join front 2.
TEST(ParetoFronts, TheFourPortfolioExample) {
    const auto a = figures(-0.5, 0.30), b = figures(-0.5, 0.30), c = figures(-0.8, 0.35), d = figures(-1.0, 0.32);
    // The list is const, yet ranks and names change, because they are written to the records
    // behind the pointers. That is why a to d can be checked directly.
    const std::vector<OptimizedPortfolioPtr> list = {a, b, c, d};
    _compute_multiple_pareto_fronts(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Front 1 - 1", "Front 2 - 1", "Front 1 - 2", "Front 2 - 2"}));
    EXPECT_EQ(a->pareto_rank, 1);
    EXPECT_EQ(b->pareto_rank, 2);
    EXPECT_EQ(c->pareto_rank, 1);
    EXPECT_EQ(d->pareto_rank, 2);
    EXPECT_TRUE(a->is_pareto && c->is_pareto);
    EXPECT_FALSE(b->is_pareto || d->is_pareto);
}

TEST(ParetoFronts, PortfoliosBeyondThreeFrontsKeepRankZeroAndNoName) {
    // A chain in which every portfolio beats the next: one front each.
    std::vector<OptimizedPortfolioPtr> list;
    // Each step adds 0.1 to |delta| and takes 0.05 off the return, so one pass accepts only the
    // first portfolio left.
    for (int i = 0; i < 5; ++i) list.push_back(figures(-0.1 * (i + 1), 0.5 - 0.05 * i));
    // Leftovers from an earlier ranking must be cleared, even for a portfolio that reaches none of
    // the three fronts.
    list[4]->name = "stale";
    list[4]->pareto_rank = 2;
    _compute_multiple_pareto_fronts(list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Front 1 - 1", "Front 2 - 1", "Front 3 - 1", "", ""}));
    EXPECT_EQ(list[3]->pareto_rank, 0);
    EXPECT_EQ(list[4]->pareto_rank, 0);
    EXPECT_FALSE(list[4]->is_pareto);
}

TEST(ParetoFronts, SingleFrontTiesInDeltaAndReturn) {
    const auto first = figures(-0.3, 0.20), later_same_delta_higher = figures(-0.3, 0.25),
               same_return_more_delta = figures(-0.6, 0.25), lower_delta = figures(-0.1, 0.10);
    // The input is unsorted on purpose. The accepted returns climb 0.10, 0.20, 0.25; the last
    // candidate only equals 0.25 and is left out. Of two portfolios with equal delta, the earlier
    // one stays even though the later has the higher return.
    const auto front = _find_single_pareto_front({first, later_same_delta_higher, same_return_more_delta, lower_delta});
    // Sorted by |delta|: lower_delta, first, later_same_delta_higher, same_return_more_delta.
    EXPECT_EQ(front, (std::vector<OptimizedPortfolioPtr>{lower_delta, first, later_same_delta_higher}));
    EXPECT_TRUE(_find_single_pareto_front({}).empty());
}

TEST(ParetoFronts, DuplicatesHoldTheSameCombinationsInAnyOrder) {
    const auto ko = option_of({"KO", 60.0}), t = option_of({"T", 20.0});
    const auto ko_copy = option_of({"KO", 60.0});  // another record with the same key figures
    const auto first = holding({{ko, 2}, {t, 1}});
    const auto reordered = holding({{t, 1}, {ko_copy, 2}});
    const auto other_count = holding({{ko, 3}, {t, 1}});
    const auto subset = holding({{ko, 2}});
    // The first occurrence is kept and the input order survives. The list contains first twice as
    // the same pointer, and reordered as a different record with equal holdings; both repeats go.
    // A different contract count or a position less makes a portfolio distinct.
    const auto kept = _remove_duplicate_portfolios({first, other_count, reordered, subset, first});
    EXPECT_EQ(kept, (std::vector<OptimizedPortfolioPtr>{first, other_count, subset}));
}
