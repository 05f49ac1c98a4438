#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/nsga2/nsga2.h"
#include "core/support/random.h"

using namespace velmora;
using nsga2::Matrix;

namespace {

// Reference ranking by peeling: a front is every remaining candidate that no remaining one
// dominates under constrained domination.
std::vector<int> peeled_ranks(const Matrix& f, const std::vector<double>& cv) {
    auto beats = [&](std::size_t a, std::size_t b) {
        if (cv[a] > 0.0 || cv[b] > 0.0) return cv[a] < cv[b];
        bool strictly = false;
        for (std::size_t k = 0; k < f.cols(); ++k) {
            if (f(a, k) > f(b, k)) return false;
            if (f(a, k) < f(b, k)) strictly = true;
        }
        return strictly;
    };
    std::vector<int> rank(f.rows(), -1);
    for (int front = 0;; ++front) {
        std::vector<std::size_t> members;
        for (std::size_t b = 0; b < f.rows(); ++b) {
            if (rank[b] >= 0) continue;
            bool dominated = false;
            for (std::size_t a = 0; a < f.rows() && !dominated; ++a) dominated = rank[a] < 0 && beats(a, b);
            if (!dominated) members.push_back(b);
        }
        if (members.empty()) return rank;
        for (auto m : members) rank[m] = front;
    }
}

// f1 = x + y, f2 = 20 - x + y, subject to x >= 5: the optimal set is y = 0, x = 5..20.
nsga2::Problem line_problem(std::vector<std::size_t>* batches = nullptr) {
    nsga2::Problem p;
    p.n_var = 2;
    p.n_obj = 2;
    p.n_constr = 1;
    p.lower = {0, 0};
    p.upper = {20, 20};
    p.evaluate = [batches](const Matrix& x, Matrix& f, Matrix& g) {
        if (batches) batches->push_back(x.rows());
        for (std::size_t r = 0; r < x.rows(); ++r) {
            f(r, 0) = x(r, 0) + x(r, 1);
            f(r, 1) = 20 - x(r, 0) + x(r, 1);
            g(r, 0) = 5 - x(r, 0);
        }
    };
    return p;
}

Matrix random_population(std::size_t rows, std::uint64_t seed) {
    Random rng(seed);
    Matrix m(rows, 2);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < 2; ++c) m(r, c) = static_cast<double>(rng.integer(0, 20));
    return m;
}

std::set<std::vector<double>> rows_of(const Matrix& m) {
    std::set<std::vector<double>> out;
    for (std::size_t r = 0; r < m.rows(); ++r) out.emplace(m.row(r), m.row(r) + m.cols());
    return out;
}

nsga2::Config small_config(std::uint64_t seed = 42) {
    nsga2::Config c;
    c.pop_size = 40;
    c.n_gen = 40;
    c.seed = seed;
    return c;
}

}  // namespace

TEST(Nsga2, RoundToWholeGoesHalvesToEven) {
    const std::pair<double, double> cases[] = {{0.5, 0.0}, {1.5, 2.0},   {2.5, 2.0},  {-1.5, -2.0}, {-2.5, -2.0},
                                               {3.7, 4.0}, {-0.2, 0.0},  {7.0, 7.0},  {1e300, 1e300}};
    for (const auto& [in, out] : cases) EXPECT_EQ(nsga2::round_to_whole(in), out) << in;
    EXPECT_TRUE(std::isnan(nsga2::round_to_whole(std::nan(""))));
}

TEST(Nsga2, ConstrainedRanksMatchPeelingOnRandomSets) {
    Random rng(7);
    for (std::size_t n_obj : {2u, 3u}) {
        for (int trial = 0; trial < 30; ++trial) {
            const std::size_t rows = 1 + static_cast<std::size_t>(rng.integer(0, 40));
            Matrix f(rows, n_obj);
            std::vector<double> cv(rows);
            for (std::size_t r = 0; r < rows; ++r) {
                // Few distinct values, so that ties and equal points are common.
                for (std::size_t k = 0; k < n_obj; ++k) f(r, k) = static_cast<double>(rng.integer(0, 5));
                cv[r] = rng.uniform() < 0.3 ? static_cast<double>(rng.integer(1, 3)) : 0.0;
            }
            EXPECT_EQ(nsga2::constrained_ranks(f, cv), peeled_ranks(f, cv)) << n_obj << " objectives, trial " << trial;
        }
    }
}

TEST(Nsga2, ConstrainedRanksOrderViolationsAfterFeasible) {
    Matrix f(4, 2);
    const double values[4][2] = {{0, 0}, {5, 5}, {1, 1}, {1, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 2; ++k) f(r, k) = values[r][k];
    // The best objectives cannot help a violating candidate; equal violations share a front.
    EXPECT_EQ(nsga2::constrained_ranks(f, std::vector<double>{2.0, 0.0, 1.0, 1.0}), (std::vector<int>{2, 0, 1, 1}));
}

TEST(Nsga2, FindsTheWholeOptimalSetOfASmallProblem) {
    const auto result = nsga2::minimize(line_problem(), small_config(), random_population(40, 1));
    std::set<std::vector<double>> expected;
    for (double x = 5; x <= 20; ++x) expected.insert({x, 0.0});
    EXPECT_EQ(rows_of(result.x), expected);
    ASSERT_EQ(result.violation.size(), result.x.rows());
    for (std::size_t r = 0; r < result.x.rows(); ++r) {
        EXPECT_EQ(result.violation[r], 0.0);
        EXPECT_EQ(result.f(r, 0), result.x(r, 0));
    }
}

TEST(Nsga2, EvaluatesOneBatchPerGenerationWithoutDuplicates) {
    std::vector<std::size_t> batches;
    Matrix initial(40, 2);
    for (std::size_t r = 0; r < 40; ++r) {
        initial(r, 0) = static_cast<double>(r % 21);
        initial(r, 1) = static_cast<double>(r / 21 * 5);
    }
    initial(1, 0) = initial(0, 0);  // row 1 becomes a copy of row 0 and is dropped
    initial(1, 1) = initial(0, 1);
    initial(2, 0) = 3.4;   // rounded into place
    initial(2, 1) = 25.0;  // clamped into its bounds
    const auto config = small_config();
    const auto result = nsga2::minimize(line_problem(&batches), config, initial);

    // The search space holds only 441 points, so late generations run out of new children.
    ASSERT_EQ(batches.size(), static_cast<std::size_t>(config.n_gen));
    EXPECT_EQ(batches.front(), 39u);
    std::size_t total = 0;
    for (auto b : batches) {
        EXPECT_LE(b, config.pop_size);
        total += b;
    }
    EXPECT_EQ(result.evaluations, total);
    EXPECT_EQ(batches[1], config.pop_size);
    EXPECT_EQ(rows_of(result.x).size(), result.x.rows());
    for (std::size_t r = 0; r < result.x.rows(); ++r)
        for (std::size_t c = 0; c < 2; ++c) {
            EXPECT_EQ(result.x(r, c), std::floor(result.x(r, c)));
            EXPECT_GE(result.x(r, c), 0.0);
            EXPECT_LE(result.x(r, c), 20.0);
        }
}

TEST(Nsga2, GivesTheSameResultForTheSameSeedOnAnyThread) {
    const Matrix initial = random_population(40, 3);
    const auto alone = nsga2::minimize(line_problem(), small_config(9), initial);
    nsga2::Result a, b;
    std::thread ta([&] { a = nsga2::minimize(line_problem(), small_config(9), initial); });
    std::thread tb([&] { b = nsga2::minimize(line_problem(), small_config(9), initial); });
    ta.join();
    tb.join();
    EXPECT_EQ(a.x, alone.x);
    EXPECT_EQ(b.x, alone.x);
    EXPECT_EQ(a.f, alone.f);
}

TEST(Nsga2, ReportsNothingWhenNoCandidateSatisfiesTheConstraints) {
    auto p = line_problem();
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
    const auto base = p.evaluate;
    p.evaluate = [base](const Matrix& x, Matrix& f, Matrix& g) {
        base(x, f, g);
        for (std::size_t r = 0; r < x.rows(); ++r)
            if (x(r, 1) == 0.0 && x(r, 0) == 10.0) f(r, 0) = std::nan("");
    };
    const auto result = nsga2::minimize(p, small_config(), random_population(40, 5));
    ASSERT_GT(result.x.rows(), 0u);
    for (std::size_t r = 0; r < result.x.rows(); ++r) EXPECT_FALSE(result.x(r, 0) == 10.0 && result.x(r, 1) == 0.0);
}

TEST(Nsga2, RejectsInconsistentInput) {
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
    fractional_bounds.upper = {20.5, 20};
    auto zero_pop = small_config();
    zero_pop.pop_size = 0;
    auto zero_gen = small_config();
    zero_gen.n_gen = 0;
    auto bad_probability = small_config();
    bad_probability.crossover_probability = 1.5;

    EXPECT_THROW(nsga2::minimize(no_vars, small_config(), population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(bad_bounds, small_config(), population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(crossed_bounds, small_config(), population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(fractional_bounds, small_config(), population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(ok, zero_pop, population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(ok, zero_gen, population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(ok, bad_probability, population), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(ok, small_config(), Matrix(0, 2)), std::invalid_argument);
    EXPECT_THROW(nsga2::minimize(ok, small_config(), Matrix(5, 3)), std::invalid_argument);
}
