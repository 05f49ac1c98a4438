// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/models.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "option_ev/path_stream.h"
#include "option_ev/student_t.h"
#include "option_ev/vector_math.h"

namespace velmora::ev {

namespace {

// Paths drawn together by simulate_paths.
constexpr std::size_t MATRIX_BLOCK = 512;

// The loop runs over padded(n), so entries past n are read and changed too; both arrays must be
// that long and callers must ignore the tail.
VELMORA_VECTOR_CLONES
void shift_log_prices(const double* t, double drift, double vol, double inv_scale, double* log_S, std::size_t n) {
    const std::size_t m = padded(n);
#pragma omp simd
    for (std::size_t i = 0; i < m; ++i) log_S[i] += drift + vol * (t[i] * inv_scale);
}

// Keeps a reference to its model and a scratch buffer that each step overwrites, which is why one
// stepper cannot serve two threads.
class TStudentStepper final : public PathStepper {
public:
    explicit TStudentStepper(const TStudentGBMModel& model) : model_(model), draws_(model.nu) {}

    void advance(int step, const std::uint64_t* streams, double* log_S, std::size_t n) override {
        // The buffer only grows, so a caller whose set of open paths shrinks causes no further
        // allocation.
        if (t_.size() < padded(n)) t_.resize(padded(n));
        draws_.draw(static_cast<std::uint64_t>(step), streams, t_.data(), n);
        model_.add_log_returns(t_.data(), log_S, n);
    }

private:
    const TStudentGBMModel& model_;
    StudentTDraws draws_;
    AlignedVector<double> t_;
};

double checked_nu(double nu) {
    // The negated comparison also rejects a NaN nu, which `nu <= 2.0` would let through.
    if (!(nu > 2.0)) throw std::invalid_argument("nu must be > 2 for finite variance");
    return nu;
}

}  // namespace

// Tests whether a seed is present, not its value, so 0 is an ordinary seed.
std::uint64_t resolve_seed(std::optional<std::uint64_t> seed) {
    if (seed) return *seed;
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// Members are initialised in declaration order, so checked_nu throws before scale is computed.
// With nu = 4 the scale is √(4/2), about 1.414.
TStudentGBMModel::TStudentGBMModel(double mu_, double sigma_, double nu_, double dt_)
    : mu(mu_), sigma(sigma_), nu(checked_nu(nu_)), dt(dt_), scale(std::sqrt(nu_ / (nu_ - 2.0))) {}

std::unique_ptr<PathStepper> TStudentGBMModel::stepper() const { return std::make_unique<TStudentStepper>(*this); }

void TStudentGBMModel::add_log_returns(const double* t, double* log_S, std::size_t n) const {
    shift_log_prices(t, mu * dt, sigma * std::sqrt(dt), 1.0 / scale, log_S, n);
}

PathMatrix TStudentGBMModel::simulate_paths(double S0, int n_steps, int n_paths,
                                            std::optional<std::uint64_t> seed) const {
    if (n_steps < 1) throw std::invalid_argument("n_steps must be at least 1");
    // By draw_position, step 2^24 of attempt 0 would take the same place as step 0 of attempt 1,
    // and higher steps would collide likewise.
    if (static_cast<std::uint64_t>(n_steps) >= STEPS_PER_ATTEMPT) throw std::invalid_argument("n_steps is too large");
    PathMatrix m;
    m.n_paths = std::max(n_paths, 0);
    m.n_columns = n_steps + 1;
    // The cast comes before the product, so a large matrix does not overflow int.
    m.values.resize(static_cast<std::size_t>(m.n_paths) * m.n_columns);
    // Resolved once before the blocks; resolving it per block would give each its own random seed
    // when none was passed.
    const std::uint64_t run_seed = resolve_seed(seed);
    const auto mover = stepper();
    AlignedVector<std::uint64_t> streams(padded(MATRIX_BLOCK));
    AlignedVector<double> log_S(padded(MATRIX_BLOCK)), S(padded(MATRIX_BLOCK));
    for (std::size_t first = 0; first < static_cast<std::size_t>(m.n_paths); first += MATRIX_BLOCK) {
        const std::size_t n = std::min(MATRIX_BLOCK, static_cast<std::size_t>(m.n_paths) - first);
        for (std::size_t i = 0; i < n; ++i) {
            // The stream takes the path's number in the whole run, not its slot in the block, so
            // MATRIX_BLOCK does not influence the prices.
            streams[i] = path_stream(run_seed, first + i);
            log_S[i] = std::log(S0);
            m.values[(first + i) * m.n_columns] = S0;
        }
        for (int k = 1; k <= n_steps; ++k) {
            mover->advance(k, streams.data(), log_S.data(), n);
            exp_into(log_S.data(), S.data(), n);
            for (std::size_t i = 0; i < n; ++i) m.values[(first + i) * m.n_columns + k] = S[i];
        }
    }
    return m;
}

}  // namespace velmora::ev
