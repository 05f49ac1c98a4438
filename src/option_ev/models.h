// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Price path models of the expected-value simulation.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmora::ev {

// Paths as rows: column 0 is the start price, column k the price after k steps.
struct PathMatrix {
    int n_paths = 0;
    int n_columns = 0;
    std::vector<double> values;  // row-major

    double operator()(int path, int column) const {
        return values[static_cast<std::size_t>(path) * n_columns + column];
    }
    std::span<const double> row(int path) const {
        return {values.data() + static_cast<std::size_t>(path) * n_columns, static_cast<std::size_t>(n_columns)};
    }
    bool operator==(const PathMatrix&) const = default;
};

// Moves many paths of one run forward one step at a time. The log return of a path at a step
// depends only on the path's stream (path_stream(seed, path)) and the step, so a caller may
// drop paths between steps and group them as it likes. Not shared between threads.
class PathStepper {
public:
    virtual ~PathStepper() = default;
    // log_S[i] += the log return of stream streams[i] at `step` (1-based), for i < n. Both
    // arrays hold at least padded(n) elements (vector_math.h); the ones past n are scratch.
    virtual void advance(int step, const std::uint64_t* streams, double* log_S, std::size_t n) = 0;
};

class MarketModel {
public:
    virtual ~MarketModel() = default;

    // n_paths × (n_steps + 1) prices; without a seed the generator is seeded non-deterministically.
    // n_steps runs from 1 to STEPS_PER_ATTEMPT − 1 (about 16.7 million), std::invalid_argument otherwise.
    virtual PathMatrix simulate_paths(double S0, int n_steps, int n_paths,
                                      std::optional<std::uint64_t> seed) const = 0;

    // The same paths step by step: starting from ln S0 and advancing path i's stream of seed s
    // gives the logarithms of row i of simulate_paths with seed s.
    // The stepper refers to the model, which must outlive it.
    virtual std::unique_ptr<PathStepper> stepper() const = 0;
};

// Log-normal steps with Student-t innovations scaled to unit variance:
// ln S(k+1) = ln S(k) + mu·dt + sigma·√dt·t/scale, t ~ Student-t(nu), scale = √(nu/(nu−2)).
// mu is the drift of the log price (no −sigma²/2 term).
class TStudentGBMModel : public MarketModel {
public:
    // Throws std::invalid_argument("nu must be > 2 for finite variance") for nu <= 2.
    TStudentGBMModel(double mu, double sigma, double nu, double dt);

    PathMatrix simulate_paths(double S0, int n_steps, int n_paths,
                              std::optional<std::uint64_t> seed) const override;
    std::unique_ptr<PathStepper> stepper() const override;

    // log_S[i] += the log return of a step whose innovation is the raw Student-t variate t[i]
    // (before the division by scale), for i < padded(n). The stepper moves its paths with it; a
    // simulation that draws its own variates (several underlyings sharing a common draw) does too.
    void add_log_returns(const double* t, double* log_S, std::size_t n) const;

    const double mu;
    const double sigma;
    const double nu;
    const double dt;
    const double scale;
};

// The seed itself, or a fresh non-deterministic one.
std::uint64_t resolve_seed(std::optional<std::uint64_t> seed);

}  // namespace velmora::ev
