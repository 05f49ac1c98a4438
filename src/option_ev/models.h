#pragma once
// Price path models of the expected-value simulation.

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

// Draws the paths of one run one after another, a few steps at a time, so that a caller can
// stop a path early and never needs all paths in memory. Not shared between threads.
class PathWalker {
public:
    virtual ~PathWalker() = default;
    // Begins path `path_index` of the run at the start price.
    virtual void start_path(std::int64_t path_index) = 0;
    // Writes the natural logarithms of the prices of the next out.size() steps.
    virtual void next_log_prices(std::span<double> out) = 0;
};

class MarketModel {
public:
    virtual ~MarketModel() = default;

    // n_paths × (n_steps + 1) prices; without a seed the generator is seeded non-deterministically.
    virtual PathMatrix simulate_paths(double S0, int n_steps, int n_paths,
                                      std::optional<std::uint64_t> seed) const = 0;

    // The same paths walked one at a time: path i of a walker with seed s yields the logarithms
    // of row i of simulate_paths with seed s.
    virtual std::unique_ptr<PathWalker> walker(double S0, std::uint64_t seed) const = 0;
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
    std::unique_ptr<PathWalker> walker(double S0, std::uint64_t seed) const override;

    const double mu;
    const double sigma;
    const double nu;
    const double dt;
    const double scale;
};

// The seed itself, or a fresh non-deterministic one.
std::uint64_t resolve_seed(std::optional<std::uint64_t> seed);

}  // namespace velmora::ev
