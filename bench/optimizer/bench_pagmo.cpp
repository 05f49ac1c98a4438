// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_pagmo.h"

#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/portfolio/feasible_sampling.h"
#include "core/nsga2/nsga2.h"
#include "core/nsga2/nsga2_hypervolume.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/portfolio_problem.h"
#include "timing.h"

namespace velmora::bench {

namespace {

// Times the project's own NSGA-II and pagmo's on the same portfolio problem, then scores both
// results by hypervolume. time_against_pagmo samples one initial population outside the timed code
// and hands the same rows to both runs. pagmo sees objectives that carry the constraint violation,
// so its final candidates are evaluated again and filtered before scoring. Each run replaces the
// points of the run before, so the scores describe the last repeat.
constexpr int PAGMO_POP_MULTIPLE = 4;

// pagmo copies problems, so the shared portfolio problem sits behind a pointer and each copy has
// its own one-row buffers.
struct PenalisedPortfolio {
    std::shared_ptr<PortfolioProblem> problem;
    mutable nsga2::Matrix x, f, g;

    pagmo::vector_double fitness(const pagmo::vector_double& dv) const {
        // The buffers start empty and get their size on the first call; they are mutable because
        // pagmo requires a const fitness.
        if (x.cols() != dv.size()) {
            x = nsga2::Matrix(1, dv.size());
            f = nsga2::Matrix(1, PortfolioProblem::N_OBJ);
            g = nsga2::Matrix(1, PortfolioProblem::N_CONSTR);
        }
        std::copy(dv.begin(), dv.end(), x.row(0));
        problem->evaluate(x, f, g);
        // A value of g at or below 0 means feasible and adds nothing; g = 0.3 worsens both
        // minimised objectives by 0.3.
        const double penalty = std::max(0.0, g(0, 0));
        return {f(0, 0) + penalty, f(0, 1) + penalty};
    }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
        return {problem->lower(), problem->upper()};
    }
    pagmo::vector_double::size_type get_nobj() const { return PortfolioProblem::N_OBJ; }
    // Counting every variable as an integer makes pagmo apply its integer operators to the whole
    // vector.
    pagmo::vector_double::size_type get_nix() const { return problem->n_var(); }
};

constexpr double REFERENCE_MARGIN = 0.01;

// The objective pairs of the candidates that satisfy the constraint.
std::vector<nsga2::Point2> feasible_points(PortfolioProblem& problem, const std::vector<pagmo::vector_double>& xs) {
    std::vector<nsga2::Point2> out;
    nsga2::Matrix x(1, problem.n_var()), f(1, PortfolioProblem::N_OBJ), g(1, PortfolioProblem::N_CONSTR);
    for (const auto& dv : xs) {
        std::copy(dv.begin(), dv.end(), x.row(0));
        // The fitness stored by pagmo has the penalty mixed in, so g has to be computed afresh to
        // tell which candidates are feasible.
        problem.evaluate(x, f, g);
        if (g(0, 0) <= 0.0) out.push_back({f(0, 0), f(0, 1)});
    }
    return out;
}

void set_hypervolumes(PagmoTiming& t, const std::vector<nsga2::Point2>& ours, const std::vector<nsga2::Point2>& pagmo) {
    // Opposite infinities let the first point replace both bounds, whatever its sign.
    nsga2::Point2 worst{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    nsga2::Point2 best{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    for (const auto* set : {&ours, &pagmo})
        for (const auto& p : *set)
            for (int k = 0; k < 2; ++k) {
                worst[k] = std::max(worst[k], p[k]);
                best[k] = std::min(best[k], p[k]);
            }
    // With a worst value of 10 and a best of 2 the reference lies at 10.08. Without the margin a
    // point holding the worst value would span no area.
    const nsga2::Point2 reference{worst[0] + REFERENCE_MARGIN * (worst[0] - best[0]),
                                  worst[1] + REFERENCE_MARGIN * (worst[1] - best[1])};
    t.ours_hypervolume = nsga2::hypervolume_2d(ours, reference);
    t.pagmo_hypervolume = nsga2::hypervolume_2d(pagmo, reference);
}

}  // namespace

PagmoTiming time_against_pagmo(const Portfolio& options, OptimizationSettings settings, int repeats) {
    // Integer division rounds up: 50 becomes 53 / 4 * 4 = 52, while 100 stays 100. Both optimisers
    // use the rounded size.
    settings.pop_size = (settings.pop_size + PAGMO_POP_MULTIPLE - 1) / PAGMO_POP_MULTIPLE * PAGMO_POP_MULTIPLE;
    const auto usable = _usable_options(options, settings);
    const nsga2::Matrix initial = FeasiblePortfolioSampling(usable, settings).sample(static_cast<std::size_t>(settings.pop_size));
    const double n = static_cast<double>(usable.size());

    PagmoTiming t;
    t.pop_size = settings.pop_size;
    t.n_gen = settings.n_gen;
    std::vector<nsga2::Point2> ours, theirs;
    t.ours_ms = median_ms(
        [&] {
            PortfolioProblem problem(usable, settings);
            nsga2::Config c;
            c.pop_size = static_cast<std::size_t>(settings.pop_size);
            c.n_gen = settings.n_gen;
            c.seed = settings.seed;
            // Keep both distribution indices equal to the 15.0 and 20.0 passed to pagmo's nsga2
            // below, or the two searches differ in more than their implementation.
            c.crossover_eta = 15.0;
            c.mutation_eta = 20.0;
            const nsga2::Result r = nsga2::minimize(problem.nsga2_problem(), c, initial);
            // The lambda runs repeats + 1 times, warm-up included, so without this the points of
            // earlier runs would pile up.
            ours.clear();
            for (std::size_t i = 0; i < r.f.rows(); ++i) ours.push_back({r.f(i, 0), r.f(i, 1)});
        },
        repeats);
    t.pagmo_ms = median_ms(
        [&] {
            pagmo::problem prob{PenalisedPortfolio{std::make_shared<PortfolioProblem>(usable, settings), {}, {}, {}}};
            // Size 0 keeps pagmo from adding random individuals; the population consists of the
            // sampled rows alone.
            pagmo::population pop(prob, 0u, static_cast<unsigned>(settings.seed));
            for (std::size_t r = 0; r < initial.rows(); ++r) {
                const auto row = initial.row_span(r);
                // push_back evaluates the row's fitness, so the initial generation's evaluations
                // fall inside the timing.
                pop.push_back(pagmo::vector_double(row.begin(), row.end()));
            }
            // pagmo counts only the generations after the initial population.
            pagmo::algorithm algo{pagmo::nsga2(static_cast<unsigned>(settings.n_gen - 1), 0.9, 15.0, 1.0 / n, 20.0,
                                               static_cast<unsigned>(settings.seed))};
            pop = algo.evolve(pop);
            PortfolioProblem problem(usable, settings);
            theirs = feasible_points(problem, pop.get_x());
        },
        repeats);
    set_hypervolumes(t, ours, theirs);
    return t;
}

}  // namespace velmora::bench
