// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "option_ev/models.h"
#include "option_ev/path_stream.h"
#include "option_ev/student_t.h"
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

// The generator the engine used before its draws became counter-based: one xoshiro256++
// stream per path, drawn one variate at a time by the same polar method. Kept here to show that
// the new draws have the same distribution.
class FormerStudentT {
public:
    FormerStudentT(std::uint64_t seed, std::uint64_t path, double nu) : nu_(nu) {
        std::uint64_t key = splitmix(splitmix(seed) ^ splitmix(path + 0x632BE59BD9B4E019ULL));
        for (auto& word : state_) {
            word = splitmix(key);
            key += GOLDEN_GAMMA;
        }
    }
    double next() {
        double u, w;
        do {
            u = symmetric();
            const double v = symmetric();
            w = u * u + v * v;
        } while (w > 1.0 || w == 0.0);
        return u * std::sqrt(nu_ * std::expm1(-2.0 / nu_ * std::log(w)) / w);
    }

private:
    static std::uint64_t splitmix(std::uint64_t z) { return mix64(z + GOLDEN_GAMMA); }
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t bits() {
        const std::uint64_t result = rotl(state_[0] + state_[3], 23) + state_[0];
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }
    double symmetric() { return static_cast<double>(bits() >> 11) * 0x1.0p-52 - 1.0; }

    double nu_;
    std::uint64_t state_[4];
};

// n_paths × n_steps variates of the engine's bulk draws, path by path.
std::vector<double> bulk_t_variates(double nu, std::size_t n_paths, int n_steps, std::uint64_t seed) {
    StudentTDraws draws(nu);
    AlignedVector<std::uint64_t> streams(padded(n_paths));
    AlignedVector<double> t(padded(n_paths));
    for (std::size_t i = 0; i < n_paths; ++i) streams[i] = path_stream(seed, i);
    std::vector<double> out;
    for (int k = 1; k <= n_steps; ++k) {
        draws.draw(static_cast<std::uint64_t>(k), streams.data(), t.data(), n_paths);
        out.insert(out.end(), t.begin(), t.begin() + static_cast<std::ptrdiff_t>(n_paths));
    }
    return out;
}

std::vector<double> former_t_variates(double nu, std::size_t n_paths, int n_steps, std::uint64_t seed) {
    std::vector<double> out;
    for (std::size_t i = 0; i < n_paths; ++i) {
        FormerStudentT former(seed, i, nu);
        for (int k = 0; k < n_steps; ++k) out.push_back(former.next());
    }
    return out;
}

double mean(const std::vector<double>& x) {
    double sum = 0.0;
    for (double v : x) sum += v;
    return sum / x.size();
}

double share_below(const std::vector<double>& x, double level) {
    std::size_t below = 0;
    for (double v : x) below += v < level;
    return static_cast<double>(below) / x.size();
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

TEST(TStudentGBMModel, RejectsAnEmptyOrOversizedGrid) {
    EXPECT_THROW(TStudentGBMModel(0, 0.2, 5, 1.0 / 252).simulate_paths(100, 0, 10, 1), std::invalid_argument);
    // Beyond the steps whose draws have their own places in a path's stream.
    EXPECT_THROW(TStudentGBMModel(0, 0.2, 5, 1.0 / 252).simulate_paths(100, 1 << 24, 0, 1), std::invalid_argument);
    EXPECT_EQ(TStudentGBMModel(0, 0.2, 5, 1.0 / 252).simulate_paths(100, 3, 0, 1).values.size(), 0u);
}

TEST(StudentTDraws, SameDistributionAsTheFormerGenerator) {
    // 200,000 variates from each generator. Both are compared with the exact Student-t
    // quantiles and with each other: the share of each sample below a quantile, and the mean.
    // Limits are 4.5 standard errors of the sample figures, which a sound generator misses with
    // odds of about one in 150,000 per figure; a wrong exponent, scale or disc test misses them
    // by far.
    struct Quantile {
        double p, t;
    };
    struct Case {
        double nu;
        std::vector<Quantile> quantiles;  // one-sided, of Student-t(nu)
    };
    const Case cases[] = {
        {3, {{0.01, -4.5407}, {0.05, -2.3534}, {0.25, -0.7649}, {0.5, 0.0}, {0.9, 1.6377}, {0.99, 4.5407}}},
        {7, {{0.01, -2.9980}, {0.05, -1.8946}, {0.25, -0.7111}, {0.5, 0.0}, {0.9, 1.4149}, {0.99, 2.9980}}},
        {30, {{0.01, -2.4573}, {0.05, -1.6973}, {0.25, -0.6828}, {0.5, 0.0}, {0.9, 1.3104}, {0.99, 2.4573}}},
    };
    constexpr double LIMIT = 4.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nu);
        const std::vector<double> bulk = bulk_t_variates(c.nu, 2000, 100, 7);
        const std::vector<double> former = former_t_variates(c.nu, 2000, 100, 7);
        const double n = static_cast<double>(bulk.size());
        for (const Quantile q : c.quantiles) {
            const double se = std::sqrt(q.p * (1 - q.p) / n);
            const double b = share_below(bulk, q.t), f = share_below(former, q.t);
            EXPECT_NEAR(b, q.p, LIMIT * se) << "new generator below the " << q.p << " quantile";
            EXPECT_NEAR(f, q.p, LIMIT * se) << "former generator below the " << q.p << " quantile";
            EXPECT_NEAR(b, f, LIMIT * std::sqrt(2.0) * se) << "the two below the " << q.p << " quantile";
        }
        const double variance = c.nu / (c.nu - 2);
        EXPECT_NEAR(mean(bulk), 0.0, LIMIT * std::sqrt(variance / n));
        EXPECT_NEAR(mean(bulk), mean(former), LIMIT * std::sqrt(2 * variance / n));
    }
}

TEST(StudentTDraws, EachDrawDependsOnItsStreamAndStepOnly) {
    // The same streams drawn alone, in another order, or next to others give the same variates;
    // different steps or streams give different ones.
    StudentTDraws draws(5);
    AlignedVector<std::uint64_t> streams(padded(40));
    for (std::size_t i = 0; i < 40; ++i) streams[i] = path_stream(3, i);
    AlignedVector<double> all(padded(40)), one(padded(1)), next_step(padded(40));
    draws.draw(12, streams.data(), all.data(), 40);
    draws.draw(13, streams.data(), next_step.data(), 40);
    for (std::size_t i : {39u, 0u, 17u}) {
        AlignedVector<std::uint64_t> single(padded(1), streams[i]);
        draws.draw(12, single.data(), one.data(), 1);
        EXPECT_EQ(one[0], all[i]) << i;
        EXPECT_NE(next_step[i], all[i]) << i;
    }
    EXPECT_NE(all[0], all[1]);
}
