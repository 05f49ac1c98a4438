#include "option_ev/models.h"

#include <random>
#include <stdexcept>

#include "option_ev/path_random.h"
#include "option_ev/vector_math.h"

namespace velmora::ev {

namespace {

// Student-t variates by Bailey's polar method: a point (u, v) uniform in the unit disc with
// w = u² + v² gives t = u·√(nu·(w^(−2/nu) − 1)/w), exactly t-distributed with nu degrees of
// freedom. Only the disc test is a branch; the transform runs as one vector loop.
class TStudentWalker final : public PathWalker {
public:
    TStudentWalker(const TStudentGBMModel& model, double S0, std::uint64_t seed)
        : seed_(seed),
          log_start_(std::log(S0)),
          nu_(model.nu),
          exponent_(-2.0 / model.nu),
          drift_(model.mu * model.dt),
          vol_(model.sigma * std::sqrt(model.dt)),
          inv_scale_(1.0 / model.scale),
          random_(seed, 0) {}

    void start_path(std::int64_t path_index) override {
        random_ = PathRandom(seed_, static_cast<std::uint64_t>(path_index));
        log_price_ = log_start_;
    }

    void next_log_prices(std::span<double> out) override {
        const std::size_t n = out.size();
        if (u_.size() < n) {
            u_.resize(n);
            w_.resize(n);
        }
        for (std::size_t k = 0; k < n; ++k) {
            double u, w;
            do {
                u = random_.symmetric();
                const double v = random_.symmetric();
                w = u * u + v * v;
            } while (w > 1.0 || w == 0.0);
            u_[k] = u;
            w_[k] = w;
        }
        const double* u = u_.data();
        const double* w = w_.data();
        double* r = out.data();
#pragma omp simd
        for (std::size_t k = 0; k < n; ++k) {
            const double t = u[k] * std::sqrt(nu_ * std::expm1(exponent_ * std::log(w[k])) / w[k]);
            r[k] = drift_ + vol_ * (t * inv_scale_);
        }
        for (std::size_t k = 0; k < n; ++k) {
            log_price_ += r[k];
            r[k] = log_price_;
        }
    }

private:
    std::uint64_t seed_;
    double log_start_;
    double nu_;
    double exponent_;
    double drift_;
    double vol_;
    double inv_scale_;
    PathRandom random_;
    double log_price_ = 0.0;
    std::vector<double> u_, w_;
};

double checked_nu(double nu) {
    if (!(nu > 2.0)) throw std::invalid_argument("nu must be > 2 for finite variance");
    return nu;
}

}  // namespace

std::uint64_t resolve_seed(std::optional<std::uint64_t> seed) {
    if (seed) return *seed;
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

TStudentGBMModel::TStudentGBMModel(double mu_, double sigma_, double nu_, double dt_)
    : mu(mu_), sigma(sigma_), nu(checked_nu(nu_)), dt(dt_), scale(std::sqrt(nu_ / (nu_ - 2.0))) {}

std::unique_ptr<PathWalker> TStudentGBMModel::walker(double S0, std::uint64_t seed) const {
    return std::make_unique<TStudentWalker>(*this, S0, seed);
}

PathMatrix TStudentGBMModel::simulate_paths(double S0, int n_steps, int n_paths,
                                            std::optional<std::uint64_t> seed) const {
    if (n_steps < 1) throw std::invalid_argument("n_steps must be at least 1");
    PathMatrix m;
    m.n_paths = std::max(n_paths, 0);
    m.n_columns = n_steps + 1;
    m.values.resize(static_cast<std::size_t>(m.n_paths) * m.n_columns);
    auto paths = walker(S0, resolve_seed(seed));
    for (int i = 0; i < m.n_paths; ++i) {
        double* row = m.values.data() + static_cast<std::size_t>(i) * m.n_columns;
        paths->start_path(i);
        paths->next_log_prices({row + 1, static_cast<std::size_t>(n_steps)});
        exp_into(row + 1, row + 1, static_cast<std::size_t>(n_steps));
        row[0] = S0;
    }
    return m;
}

}  // namespace velmora::ev
