// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/nsga2/nsga2.h"
#include "core/nsga2/nsga2_selection.h"
#include "core/nsga2/nsga2_variation.h"
#include "core/support/random.h"

using namespace velmora;
using nsga2::Matrix;

namespace {

// Reference ranking by peeling: a front is every remaining candidate that no remaining one
// dominates under constrained domination.
std::vector<int> peeled_ranks(const Matrix& f, const std::vector<double>& cv) {
    // Once either candidate violates, the objectives are ignored and the smaller violation wins:
    // with violations 2.0 and 1.0 the second wins whatever its objectives are. Equal positive
    // violations give false in both directions, so such candidates end up in the same front.
    auto beats = [&](std::size_t a, std::size_t b) {
        if (cv[a] > 0.0 || cv[b] > 0.0) return cv[a] < cv[b];
        // Without a strict gain there is no domination. Two identical rows pass both comparisons
        // with this flag still false, so duplicates share a front instead of pushing each other
        // down.
        bool strictly = false;
        for (std::size_t k = 0; k < f.cols(); ++k) {
            if (f(a, k) > f(b, k)) return false;
            if (f(a, k) < f(b, k)) strictly = true;
        }
        return strictly;
    };
    std::vector<int> rank(f.rows(), -1);
    // The loop has no end condition of its own. Domination has no cycles, so while unranked
    // candidates remain at least one of them is undominated and joins the front; an empty front
    // therefore means that the ranking is complete.
    for (int front = 0;; ++front) {
        std::vector<std::size_t> members;
        for (std::size_t b = 0; b < f.rows(); ++b) {
            if (rank[b] >= 0) continue;
            bool dominated = false;
            // Only unranked candidates may dominate, which is what peels away the earlier fronts.
            // Comparing a candidate with itself does no harm, because beats(a, a) is false.
            for (std::size_t a = 0; a < f.rows() && !dominated; ++a) dominated = rank[a] < 0 && beats(a, b);
            if (!dominated) members.push_back(b);
        }
        if (members.empty()) return rank;
        // Ranks are written only after the whole scan. Writing them during the scan would hide a
        // fresh member from later candidates it dominates and let them slip into the same front.
        for (auto m : members) rank[m] = front;
    }
}

// f1 = x + y, f2 = 20 - x + y, subject to x >= 5: the optimal set is y = 0, x = 5..20.
nsga2::Problem line_problem(std::vector<std::size_t>* batches = nullptr) {
    // Raising y worsens both objectives, while raising x trades one for the other; that is why y =
    // 0 is optimal and each allowed x stays. The evaluator keeps the batches pointer, so the
    // vector must outlive the returned problem.
    nsga2::Problem p;
    p.n_var = 2;
    p.n_obj = 2;
    p.n_constr = 1;
    p.lower = {0, 0};
    p.upper = {20, 20};
    p.evaluate = [batches](const Matrix& x, Matrix& f, Matrix& g) {
        // One entry is added per call, holding the rows of that call, so the vector's size counts
        // the calls and its sum counts the evaluated candidates.
        if (batches) batches->push_back(x.rows());
        for (std::size_t r = 0; r < x.rows(); ++r) {
            f(r, 0) = x(r, 0) + x(r, 1);
            f(r, 1) = 20 - x(r, 0) + x(r, 1);
            // A constraint holds when its value is zero or less: x = 5 gives 0 and is allowed, x =
            // 3 gives 2 and violates by that amount.
            g(r, 0) = 5 - x(r, 0);
        }
    };
    return p;
}

// The draws are whole numbers inside the bounds of line_problem, so such a start needs neither
// rounding nor clamping. Rows may repeat, because nothing here removes duplicates.
Matrix random_population(std::size_t rows, std::uint64_t seed) {
    Random rng(seed);
    Matrix m(rows, 2);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < 2; ++c) m(r, c) = static_cast<double>(rng.integer(0, 20));
    return m;
}

// A set makes comparisons independent of row order and merges equal rows. Its size equals the row
// count only if the rows are distinct, which the duplicate check below relies on.
std::set<std::vector<double>> rows_of(const Matrix& m) {
    std::set<std::vector<double>> out;
    for (std::size_t r = 0; r < m.rows(); ++r) out.emplace(m.row(r), m.row(r) + m.cols());
    return out;
}

// 40 candidates over 40 generations allow up to 1600 evaluations against the 441 whole points of
// line_problem, enough to expect the complete optimal set and to exhaust new children.
nsga2::Config small_config(std::uint64_t seed = 42) {
    nsga2::Config c;
    c.pop_size = 40;
    c.n_gen = 40;
    c.seed = seed;
    return c;
}

}  // namespace

TEST(Nsga2, RoundToWholeGoesHalvesToEven) {
    // Halves are the telling cases: 2.5 goes to 2 while 1.5 also goes to 2. The value 1e300 lies
    // far outside the integer types, so a detour through an integer conversion would fail here.
    // For -0.2 the sign of the zero is not checked, since -0.0 == 0.0.
    const std::pair<double, double> cases[] = {{0.5, 0.0}, {1.5, 2.0},   {2.5, 2.0},  {-1.5, -2.0}, {-2.5, -2.0},
                                               {3.7, 4.0}, {-0.2, 0.0},  {7.0, 7.0},  {1e300, 1e300}};
    for (const auto& [in, out] : cases) EXPECT_EQ(nsga2::round_to_whole(in), out) << in;
    // NaN is unequal even to itself, so it cannot sit in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(nsga2::round_to_whole(std::nan(""))));
}

TEST(Nsga2, ConstrainedRanksMatchPeelingOnRandomSets) {
    // The fixed seed makes the sets repeatable, so a failing trial number in the message
    // identifies the same data on the next run.
    Random rng(7);
    for (std::size_t n_obj : {2u, 3u}) {
        for (int trial = 0; trial < 30; ++trial) {
            const std::size_t rows = 1 + static_cast<std::size_t>(rng.integer(0, 40));
            Matrix f(rows, n_obj);
            std::vector<double> cv(rows);
            for (std::size_t r = 0; r < rows; ++r) {
                // Few distinct values, so that ties and equal points are common.
                for (std::size_t k = 0; k < n_obj; ++k) f(r, k) = static_cast<double>(rng.integer(0, 5));
                // Violations also come from a small set of values. This makes equal violations
                // frequent, the case in which neither candidate may beat the other.
                cv[r] = rng.uniform() < 0.3 ? static_cast<double>(rng.integer(1, 3)) : 0.0;
            }
            EXPECT_EQ(nsga2::constrained_ranks(f, cv), peeled_ranks(f, cv)) << n_obj << " objectives, trial " << trial;
        }
    }
}

TEST(Nsga2, ConstrainedRanksOrderViolationsAfterFeasible) {
    Matrix f(4, 2);
    // Row 0 has the best objectives but the largest violation and lands last at rank 2. Row 1 has
    // the worst objectives but no violation and takes rank 0. Rows 2 and 3 violate equally and
    // share rank 1.
    const double values[4][2] = {{0, 0}, {5, 5}, {1, 1}, {1, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 2; ++k) f(r, k) = values[r][k];
    // The best objectives cannot help a violating candidate; equal violations share a front.
    EXPECT_EQ(nsga2::constrained_ranks(f, std::vector<double>{2.0, 0.0, 1.0, 1.0}), (std::vector<int>{2, 0, 1, 1}));
}

TEST(Nsga2, FindsTheWholeOptimalSetOfASmallProblem) {
    const auto result = nsga2::minimize(line_problem(), small_config(), random_population(40, 1));
    std::set<std::vector<double>> expected;
    // Sixteen points, (5, 0) to (20, 0). Whole numbers are exact in a double, so the sets can be
    // compared without a tolerance.
    for (double x = 5; x <= 20; ++x) expected.insert({x, 0.0});
    EXPECT_EQ(rows_of(result.x), expected);
    // This is an assertion rather than an expectation because the loop below indexes violation by
    // the rows of x.
    ASSERT_EQ(result.violation.size(), result.x.rows());
    for (std::size_t r = 0; r < result.x.rows(); ++r) {
        EXPECT_EQ(result.violation[r], 0.0);
        // With y = 0 the first objective equals x, so this shows that the rows of f still belong
        // to the same rows of x after selection and filtering.
        EXPECT_EQ(result.f(r, 0), result.x(r, 0));
    }
}

TEST(Nsga2, EvaluatesOneBatchPerGenerationWithoutDuplicates) {
    std::vector<std::size_t> batches;
    Matrix initial(40, 2);
    for (std::size_t r = 0; r < 40; ++r) {
        // Rows 0 to 20 become (0, 0) to (20, 0) and rows 21 to 39 become (0, 5) to (18, 5). The
        // integer division comes first, so r = 25 gives y = 5. The 40 rows are distinct until one
        // is overwritten below.
        initial(r, 0) = static_cast<double>(r % 21);
        initial(r, 1) = static_cast<double>(r / 21 * 5);
    }
    initial(1, 0) = initial(0, 0);  // row 1 becomes a copy of row 0 and is dropped
    initial(1, 1) = initial(0, 1);
    // Together with the clamped y this row becomes (3, 20), which no other row holds. Only the
    // copy in row 1 is therefore lost, and 39 candidates remain.
    initial(2, 0) = 3.4;   // rounded into place
    initial(2, 1) = 25.0;  // clamped into its bounds
    const auto config = small_config();
    const auto result = nsga2::minimize(line_problem(&batches), config, initial);

    // The search space holds only 441 points, so late generations run out of new children.
    ASSERT_EQ(batches.size(), static_cast<std::size_t>(config.n_gen));
    // 40 rows less the dropped copy. The first generation evaluates the repaired start itself and
    // does not fill the gap.
    EXPECT_EQ(batches.front(), 39u);
    std::size_t total = 0;
    for (auto b : batches) {
        // A batch may be smaller than the population once new points get scarce, but not larger.
        EXPECT_LE(b, config.pop_size);
        total += b;
    }
    // The counter means evaluated candidates, not calls of the evaluator.
    EXPECT_EQ(result.evaluations, total);
    // Early on most of the grid is still unseen, so the second generation must find a full set of
    // new children; a short batch here would mean that breeding gives up too soon.
    EXPECT_EQ(batches[1], config.pop_size);
    EXPECT_EQ(rows_of(result.x).size(), result.x.rows());
    for (std::size_t r = 0; r < result.x.rows(); ++r)
        for (std::size_t c = 0; c < 2; ++c) {
            // A value equal to its floor is whole, so this also covers the row that started at
            // 3.4.
            EXPECT_EQ(result.x(r, c), std::floor(result.x(r, c)));
            EXPECT_GE(result.x(r, c), 0.0);
            EXPECT_LE(result.x(r, c), 20.0);
        }
}

TEST(Nsga2, GivesTheSameResultForTheSameSeedOnAnyThread) {
    // Both threads read this matrix and write only to their own result. The results are read after
    // the joins, so no lock is needed.
    const Matrix initial = random_population(40, 3);
    const auto alone = nsga2::minimize(line_problem(), small_config(9), initial);
    nsga2::Result a, b;
    std::thread ta([&] { a = nsga2::minimize(line_problem(), small_config(9), initial); });
    std::thread tb([&] { b = nsga2::minimize(line_problem(), small_config(9), initial); });
    ta.join();
    tb.join();
    // Exact equality with the run on the main thread would break if two runs shared random state
    // or if the generator depended on the thread.
    EXPECT_EQ(a.x, alone.x);
    EXPECT_EQ(b.x, alone.x);
    EXPECT_EQ(a.f, alone.f);
}

TEST(Nsga2, ReportsNothingWhenNoCandidateSatisfiesTheConstraints) {
    auto p = line_problem();
    // The constant 1.0 makes each candidate violate equally, so constrained domination puts them
    // into one front. The result must still be empty: best among violating candidates is not good
    // enough to be reported.
    p.evaluate = [](const Matrix& x, Matrix& f, Matrix& g) {
        for (std::size_t r = 0; r < x.rows(); ++r) {
            f(r, 0) = x(r, 0);
            f(r, 1) = -x(r, 0);
            g(r, 0) = 1.0;
        }
    };
    const auto result = nsga2::minimize(p, small_config(), random_population(40, 4));
    EXPECT_EQ(result.x.rows(), 0u);
    EXPECT_TRUE(result.violation.empty());
}

TEST(Nsga2, TreatsNotANumberAsTheWorstValue) {
    auto p = line_problem();
    // The original evaluator is copied before p.evaluate is replaced. The new function calls this
    // copy, where a call through p.evaluate would lead back into itself.
    const auto base = p.evaluate;
    p.evaluate = [base](const Matrix& x, Matrix& f, Matrix& g) {
        base(x, f, g);
        // The point (10, 0) belongs to the optimal set of the unchanged problem, so its absence
        // from the result can only come from the NaN. Ordinary comparisons with NaN are false and
        // would not rank it last by themselves.
        for (std::size_t r = 0; r < x.rows(); ++r)
            if (x(r, 1) == 0.0 && x(r, 0) == 10.0) f(r, 0) = std::nan("");
    };
    const auto result = nsga2::minimize(p, small_config(), random_population(40, 5));
    // An empty result would satisfy the loop below without checking anything.
    ASSERT_GT(result.x.rows(), 0u);
    for (std::size_t r = 0; r < result.x.rows(); ++r) EXPECT_FALSE(result.x(r, 0) == 10.0 && result.x(r, 1) == 0.0);
}

TEST(Nsga2, RejectsInconsistentInputWithAGermanTextNamingTheValue) {
    // Each bad input is a copy of a valid one with a single aspect spoiled, so the exception can
    // be tied to that aspect. The cases with a bad start population use this problem unchanged.
    const auto ok = line_problem();
    const Matrix population = random_population(10, 6);
    auto no_vars = ok;
    no_vars.n_var = 0;
    auto bad_bounds = ok;
    bad_bounds.upper = {20};
    auto crossed_bounds = ok;
    crossed_bounds.lower = {5, 0};
    crossed_bounds.upper = {4, 20};
    auto fractional_bounds = ok;
    // The variables take whole values, so a bound of 20.5 is refused rather than rounded.
    fractional_bounds.upper = {20.5, 20};
    auto zero_pop = small_config();
    zero_pop.pop_size = 0;
    auto zero_gen = small_config();
    zero_gen.n_gen = 0;
    auto bad_probability = small_config();
    bad_probability.crossover_probability = 1.5;
    auto negative_eta = small_config();
    negative_eta.mutation_eta = -1;

    const struct {
        const char* name;
        nsga2::Problem problem;
        nsga2::Config config;
        Matrix population;
        const char* text;
    } cases[] = {
        {"no variables", no_vars, small_config(), population, "Das Problem hat keine Variablen."},
        {"one bound missing", bad_bounds, small_config(), population, "passen nicht zu 2 Variablen"},
        {"lower above upper", crossed_bounds, small_config(), population, "Grenzen der Variablen 0 (5, 4)"},
        {"fractional bound", fractional_bounds, small_config(), population, "Grenzen der Variablen 0 (0, 20.5)"},
        {"population of 0", ok, zero_pop, population, "Populationsgröße muss mindestens 1 sein (ist 0)"},
        {"no generations", ok, zero_gen, population, "Generationen muss mindestens 1 sein (ist 0)"},
        {"probability above 1", ok, bad_probability, population, "Kreuzungswahrscheinlichkeit muss zwischen 0 und 1 liegen (ist 1.5)"},
        {"negative index", ok, negative_eta, population, "Verteilungsindizes dürfen nicht negativ sein"},
        {"empty start", ok, small_config(), Matrix(0, 2), "Die Startpopulation ist leer."},
        {"wrong columns", ok, small_config(), Matrix(5, 3), "Die Startpopulation hat 3 Spalten"},
    };
    for (const auto& c : cases) {
        // Only std::invalid_argument is caught; another exception type would leave the test and
        // fail it. An accepted input is recorded as a failure and the remaining cases still run.
        try {
            nsga2::minimize(c.problem, c.config, c.population);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::invalid_argument& e) {
            // The expected text is searched for inside the message, so a case can fix the part
            // with the offending value, such as "(ist 1.5)", without repeating the whole sentence.
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Nsga2, CrowdingDistancesOfHandComputedFronts) {
    const double inf = std::numeric_limits<double>::infinity();
    // The gap between a point's two neighbours is divided by the range of the objective and summed
    // over the objectives. In "uneven gaps" the point (1, 9) gets (4 - 0) / 10 + (10 - 6) / 10 =
    // 0.8, and (4, 6) gets (10 - 1) / 10 + (9 - 0) / 10 = 1.8. End points get infinity.
    const struct {
        const char* name;
        std::vector<std::vector<double>> points;
        std::vector<double> expected;
    } cases[] = {
        // Inner point: (2 - -1) / 3 on the first objective plus (1 - -2) / 3 on the second.
        {"three points", {{0, 0}, {-1, 1}, {2, -2}}, {2, inf, inf}},
        {"four on a line", {{0, 3}, {1, 2}, {2, 1}, {3, 0}}, {inf, 4.0 / 3, 4.0 / 3, inf}},
        {"uneven gaps", {{0, 10}, {1, 9}, {4, 6}, {10, 0}}, {inf, 0.4 + 0.4, 0.9 + 0.9, inf}},
        {"one point", {{5, 5}}, {inf}},
        {"two points", {{0, 1}, {1, 0}}, {inf, inf}},
        // An objective without range adds nothing; the other still spreads the inner point.
        {"flat first objective", {{1, 0}, {1, 1}, {1, 4}}, {inf, 1, inf}},
        {"three objectives", {{0, 2, 0}, {1, 1, 1}, {2, 0, 2}}, {inf, 3, inf}},
    };
    for (const auto& c : cases) {
        Matrix f(c.points.size(), c.points[0].size());
        for (std::size_t r = 0; r < c.points.size(); ++r) std::copy(c.points[r].begin(), c.points[r].end(), f.row(r));
        const auto got = nsga2::crowding_distances(f);
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The difference of two infinities is NaN, so end points are compared for equality and
            // only finite distances get a tolerance.
            if (std::isinf(c.expected[i])) {
                EXPECT_EQ(got[i], inf) << c.name << " point " << i;
            } else {
                EXPECT_NEAR(got[i], c.expected[i], 1e-12) << c.name << " point " << i;
            }
        }
    }
}

TEST(Nsga2, TournamentPrefersTheLowerRankThenTheLargerCrowding) {
    const double inf = std::numeric_limits<double>::infinity();
    // Candidates: 0 rank 0 crowded, 1 rank 0 spread, 2 rank 1 at an end, 3 rank 2, 4 rank 0 spread like 1.
    const std::vector<int> rank = {0, 0, 1, 2, 0};
    const std::vector<double> crowd = {0.5, 1.5, inf, inf, 1.5};
    // Pairs are listed in both orders, which shows that the argument position does not decide.
    // Candidates 2 and 3 both have infinite crowding, so only their ranks 1 and 2 can settle that
    // pair.
    const struct {
        std::size_t a, b, winner;
    } cases[] = {
        {0, 2, 0}, {2, 0, 0},  // rank beats an infinite crowding distance
        {2, 3, 2}, {3, 2, 2},
        {0, 1, 1}, {1, 0, 1},  // same rank: the larger distance
    };
    // The coin is passed as a callable and must be used only on a full tie. An extra toss would
    // consume a random draw and change the rest of a seeded run.
    auto no_coin = [] {
        ADD_FAILURE() << "coin tossed without a tie";
        return true;
    };
    for (const auto& c : cases)
        EXPECT_EQ(nsga2::tournament_winner(c.a, c.b, rank, crowd, no_coin), c.winner) << c.a << " vs " << c.b;
    // A full tie is the coin's.
    EXPECT_EQ(nsga2::tournament_winner(1, 4, rank, crowd, [] { return true; }), 1u);
    // Candidates 1 and 4 agree in rank and crowding. True picks the first argument and false the
    // second.
    EXPECT_EQ(nsga2::tournament_winner(1, 4, rank, crowd, [] { return false; }), 4u);
}

TEST(Nsga2, ChildrenAreRoundedAfterCrossoverAndAgainAfterMutation) {
    nsga2::Problem p;
    p.n_var = 6;
    p.lower.assign(6, 0.0);
    p.upper.assign(6, 50.0);
    p.evaluate = [](const Matrix&, Matrix&, Matrix&) {};
    nsga2::Config c;
    // With the four probabilities at 1 neither operator is skipped by chance, so each seed
    // exercises both crossover and mutation.
    c.crossover_probability = 1.0;
    c.crossover_variable_probability = 1.0;
    c.mutation_probability = 1.0;
    c.mutation_variable_probability = 1.0;
    const nsga2::Variation variation(p, c);
    // The parents include values on both bounds and pairs that are only 1 apart, such as 3 and 4,
    // next to pairs at opposite ends of the range.
    const std::vector<double> p1 = {0, 3, 10, 17, 40, 50}, p2 = {50, 4, 20, 13, 41, 0};

    auto whole_in_bounds = [&](const std::vector<double>& x) {
        for (std::size_t j = 0; j < x.size(); ++j)
            if (x[j] != std::floor(x[j]) || x[j] < p.lower[j] || x[j] > p.upper[j]) return false;
        return true;
    };
    int differs_from_one_rounding = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        std::vector<double> c1(6), c2(6);
        Random rng(seed);
        variation.breed(p1.data(), p2.data(), c1.data(), c2.data(), rng);
        EXPECT_TRUE(whole_in_bounds(c1) && whole_in_bounds(c2)) << "seed " << seed;

        // The same draws, step by step: mutation must see the rounded crossover children.
        std::vector<double> e1(6), e2(6);
        // The same seed replays the draws of breed, so the order must match exactly: crossover,
        // then mutation of the first child, then of the second. Mutating the second child first
        // would hand each child the other's draws.
        Random steps(seed);
        variation.crossover(p1.data(), p2.data(), e1.data(), e2.data(), steps);
        std::vector<double> sbx1 = e1, sbx2 = e2;
        variation.repair(e1.data());
        variation.repair(e2.data());
        variation.mutate(e1.data(), steps);
        variation.repair(e1.data());
        variation.mutate(e2.data(), steps);
        variation.repair(e2.data());
        EXPECT_EQ(c1, e1) << "seed " << seed;
        EXPECT_EQ(c2, e2) << "seed " << seed;

        // Rounding only once, after both operators, gives other children for some seeds.
        Random once(seed);
        // Crossover runs again, although sbx1 and sbx2 already hold its values, because it moves
        // this generator to the state in which mutation starts in breed. Without it the children
        // would differ merely through other draws.
        variation.crossover(p1.data(), p2.data(), sbx1.data(), sbx2.data(), once);
        variation.mutate(sbx1.data(), once);
        variation.mutate(sbx2.data(), once);
        variation.repair(sbx1.data());
        variation.repair(sbx2.data());
        differs_from_one_rounding += sbx1 != c1 || sbx2 != c2;
    }
    // One differing seed is enough. It shows that the comparison with e1 and e2 can tell two
    // roundings from one, so that check is not passed by either procedure.
    EXPECT_GT(differs_from_one_rounding, 0);
}
