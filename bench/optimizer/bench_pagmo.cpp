#include "bench_pagmo.h"

#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include <memory>

#include "core/portfolio/feasible_sampling.h"
#include "core/nsga2/nsga2.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/portfolio_problem.h"
#include "timing.h"

namespace velmora::bench {

namespace {

constexpr int PAGMO_POP_MULTIPLE = 4;

// pagmo copies problems, so the shared portfolio problem sits behind a pointer and each copy has
// its own one-row buffers.
struct PenalisedPortfolio {
    std::shared_ptr<PortfolioProblem> problem;
    mutable nsga2::Matrix x, f, g;

    pagmo::vector_double fitness(const pagmo::vector_double& dv) const {
        if (x.cols() != dv.size()) {
            x = nsga2::Matrix(1, dv.size());
            f = nsga2::Matrix(1, PortfolioProblem::N_OBJ);
            g = nsga2::Matrix(1, PortfolioProblem::N_CONSTR);
        }
        std::copy(dv.begin(), dv.end(), x.row(0));
        problem->evaluate(x, f, g);
        const double penalty = std::max(0.0, g(0, 0));
        return {f(0, 0) + penalty, f(0, 1) + penalty};
    }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        return {problem->lower(), problem->upper()};
    }
    pagmo::vector_double::size_type get_nobj() const { return PortfolioProblem::N_OBJ; }
    pagmo::vector_double::size_type get_nix() const { return problem->n_var(); }
};

}  // namespace

PagmoTiming time_against_pagmo(const Portfolio& options, OptimizationSettings settings, int repeats) {
    settings.pop_size = (settings.pop_size + PAGMO_POP_MULTIPLE - 1) / PAGMO_POP_MULTIPLE * PAGMO_POP_MULTIPLE;
    const auto usable = _usable_options(options, settings);
    const nsga2::Matrix initial = FeasiblePortfolioSampling(usable, settings).sample(static_cast<std::size_t>(settings.pop_size));
    const double n = static_cast<double>(usable.size());

    PagmoTiming t;
    t.pop_size = settings.pop_size;
    t.n_gen = settings.n_gen;
    t.ours_ms = median_ms(
        [&] {
            PortfolioProblem problem(usable, settings);
            nsga2::Config c;
            c.pop_size = static_cast<std::size_t>(settings.pop_size);
            c.n_gen = settings.n_gen;
            c.seed = settings.seed;
            c.crossover_eta = 15.0;
            c.mutation_eta = 20.0;
            nsga2::minimize(problem.nsga2_problem(), c, initial);
        },
        repeats);
    t.pagmo_ms = median_ms(
        [&] {
            pagmo::problem prob{PenalisedPortfolio{std::make_shared<PortfolioProblem>(usable, settings), {}, {}, {}}};
            pagmo::population pop(prob, 0u, static_cast<unsigned>(settings.seed));
            for (std::size_t r = 0; r < initial.rows(); ++r) {
                const auto row = initial.row_span(r);
                pop.push_back(pagmo::vector_double(row.begin(), row.end()));
            }
            // pagmo counts only the generations after the initial population.
            pagmo::algorithm algo{pagmo::nsga2(static_cast<unsigned>(settings.n_gen - 1), 0.9, 15.0, 1.0 / n, 20.0,
                                               static_cast<unsigned>(settings.seed))};
            pop = algo.evolve(pop);
        },
        repeats);
    return t;
}

}  // namespace velmora::bench
