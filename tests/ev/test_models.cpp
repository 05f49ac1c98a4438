#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "option_ev/models.h"
#include "option_ev/path_stream.h"
#include "option_ev/vector_math.h"

using namespace velmora::ev;

namespace {

// Raw Student-t variates recovered from a path with mu = 0, sigma = 1, dt = 1:
// each log return is t / scale.
std::vector<double> raw_t_variates(double nu, int n_paths, int n_steps, std::uint64_t seed) {
    const TStudentGBMModel model(0.0, 1.0, nu, 1.0);
    const PathMatrix m = model.simulate_paths(1.0, n_steps, n_paths, seed);
    std::vector<double> out;
    for (int i = 0; i < n_paths; ++i)
        for (int k = 1; k <= n_steps; ++k) out.push_back(std::log(m(i, k) / m(i, k - 1)) * model.scale);
    return out;
}

double variance(const std::vector<double>& x) {
    double mean = 0.0, sq = 0.0;
    for (double v : x) mean += v;
    mean /= x.size();
    for (double v : x) sq += (v - mean) * (v - mean);
    return sq / x.size();
}

}  // namespace

TEST(TStudentGBMModel, RefusesNuOfTwoOrLess) {
    for (double nu : {2.0, 1.5, 0.0, -3.0}) {
        try {
            TStudentGBMModel model(0.0, 0.2, nu, 1.0 / 252);
            FAIL() << "accepted nu " << nu;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "nu must be > 2 for finite variance");
        }
    }
    EXPECT_NO_THROW(TStudentGBMModel(0.0, 0.2, 2.0001, 1.0 / 252));
}

TEST(TStudentGBMModel, PathsStartAtS0AndRepeatWithTheSeed) {
    const TStudentGBMModel model(0.05, 0.3, 5, 1.0 / 252);
    const PathMatrix a = model.simulate_paths(123.45, 30, 700, 7);
    ASSERT_EQ(a.n_paths, 700);
    ASSERT_EQ(a.n_columns, 31);
    for (int i = 0; i < a.n_paths; ++i) ASSERT_EQ(a(i, 0), 123.45);
    EXPECT_EQ(a, model.simulate_paths(123.45, 30, 700, 7));
    EXPECT_NE(a, model.simulate_paths(123.45, 30, 700, 8));
    EXPECT_NE(a.row(0)[1], a.row(1)[1]);
    // Without a seed two runs differ.
    EXPECT_NE(model.simulate_paths(100, 5, 10, std::nullopt), model.simulate_paths(100, 5, 10, std::nullopt));
}

TEST(TStudentGBMModel, ZeroVolatilityGrowsWithTheLogDriftOnly) {
    const double mu = 0.07, dt = 1.0 / 252, S0 = 50.0;
    const PathMatrix m = TStudentGBMModel(mu, 0.0, 7, dt).simulate_paths(S0, 252, 3, 1);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k <= 252; ++k) EXPECT_NEAR(m(i, k), S0 * std::exp(mu * dt * k), 1e-12 * S0) << k;
}

TEST(TStudentGBMModel, InnovationsHaveUnitVarianceAndStudentTails) {
    struct Case {
        double nu;
        double t_995;  // two-sided 1 % quantile of Student-t(nu)
    };
    for (const Case c : {Case{30, 2.7500}, Case{5, 4.0321}, Case{3, 5.8409}}) {
        SCOPED_TRACE(c.nu);
        const std::vector<double> t = raw_t_variates(c.nu, 2000, 100, 11);
        const double scale2 = c.nu / (c.nu - 2);
        // The innovations t/scale have variance 1, not nu/(nu−2) (for nu = 3 the fourth moment
        // is infinite and the sample variance converges too slowly to pin).
        if (c.nu > 4) {
            EXPECT_NEAR(variance(t) / scale2, 1.0, 0.03);
        }
        // Tails of a t distribution: a normal variate of the same variance lies outside these
        // quantiles far less often (nu = 5: 0.18 %, nu = 3: 0.08 %).
        int outside = 0;
        for (double v : t) outside += std::abs(v) > c.t_995;
        EXPECT_NEAR(outside / static_cast<double>(t.size()), 0.01, 0.0012);
    }
}

TEST(TStudentGBMModel, StepperYieldsTheRowsOfTheMatrixInAnyGrouping) {
    // A path's numbers belong to its own stream and step: drawing paths in another grouping and
    // order, or dropping some of them along the way (as the engine does with closed positions),
    // leaves every remaining path's prices exactly as in the matrix.
    const TStudentGBMModel model(0.02, 0.4, 4, 1.0 / 252);
    const std::uint64_t seed = 99;
    const PathMatrix m = model.simulate_paths(80.0, 45, 700, seed);
    auto stepper = model.stepper();
    std::vector<std::uint64_t> paths = {699, 3, 0, 512, 511, 17, 600, 250, 1, 698};
    AlignedVector<std::uint64_t> streams(padded(paths.size()));
    AlignedVector<double> log_S(padded(paths.size()), std::log(80.0)), S(padded(paths.size()));
    for (int k = 1; k <= 45; ++k) {
        if (k == 10) {  // three paths close
            paths.erase(paths.begin() + 2, paths.begin() + 5);
            log_S.erase(log_S.begin() + 2, log_S.begin() + 5);
            log_S.resize(padded(paths.size()));
        }
        for (std::size_t i = 0; i < paths.size(); ++i) streams[i] = path_stream(seed, paths[i]);
        stepper->advance(k, streams.data(), log_S.data(), paths.size());
        exp_into(log_S.data(), S.data(), paths.size());  // the engine's exponential, to the last bit
        for (std::size_t i = 0; i < paths.size(); ++i)
            ASSERT_EQ(S[i], m(static_cast<int>(paths[i]), k)) << "path " << paths[i] << ", step " << k;
    }
}

TEST(TStudentGBMModel, RejectsAnEmptyGrid) {
    EXPECT_THROW(TStudentGBMModel(0, 0.2, 5, 1.0 / 252).simulate_paths(100, 0, 10, 1), std::invalid_argument);
    EXPECT_EQ(TStudentGBMModel(0, 0.2, 5, 1.0 / 252).simulate_paths(100, 3, 0, 1).values.size(), 0u);
}
