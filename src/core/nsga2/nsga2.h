// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// NSGA-II for integer decision variables under inequality constraints, after
// K. Deb, A. Pratap, S. Agarwal, T. Meyarivan: "A Fast and Elitist Multiobjective Genetic
// Algorithm: NSGA-II", IEEE Transactions on Evolutionary Computation 6(2), 182-197, 2002.
//
// What a run does:
//  - Domination is constrained domination (section V of the paper): a candidate that satisfies
//    every constraint (total violation 0) beats one that does not; of two violating candidates
//    the smaller total violation wins; two satisfying candidates compare by Pareto domination of
//    their objectives, all of which are minimized.
//  - Parents are picked by binary tournament: smaller violation, then lower non-dominated rank,
//    then larger crowding distance, then a coin toss.
//  - Two parents are recombined by simulated binary crossover (SBX) with probability
//    `crossover_probability`; each child is then rounded to whole numbers (halves to even) and
//    clamped into its bounds, mutated by polynomial mutation with probability
//    `mutation_probability`, and rounded and clamped again. Both operators work on real values.
//  - A child equal to a population member or to an earlier child of the same generation is not
//    admitted. Mating goes on until the offspring are complete or a bounded number of matings
//    was spent; the generation then continues with the offspring it has.
//  - Parents and offspring compete for the places of the next population by non-dominated rank
//    and crowding distance (elitist survival).
//  - The caller supplies the initial population. Its rows are rounded and clamped like children,
//    and later copies of a row are dropped, so the population never holds two equal rows.
//
// A run has `n_gen` generations with the evaluation of the initial population as the first, so
// it evaluates about pop_size × n_gen candidates. The objective function gets the whole batch
// of new candidates at once (one call per generation).
//
// A run keeps all its state to itself and draws from its own generator seeded with `seed`:
// equal inputs give equal results, also when several runs execute on several threads at once.
//
// Usage:
//   nsga2::Problem p;
//   p.n_var = 3; p.n_obj = 2; p.n_constr = 1;
//   p.lower = {0, 0, 0}; p.upper = {5, 5, 5};
//   p.evaluate = [](const nsga2::Matrix& x, nsga2::Matrix& f, nsga2::Matrix& g) { ... };
//   nsga2::Result r = nsga2::minimize(p, config, std::move(initial_population));
//
// minimize() throws std::invalid_argument for an inconsistent problem or configuration, with a
// German text naming the bad value (callers show it behind a German prefix), and lets
// exceptions of the objective function pass through.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora::nsga2 {

// The nearest whole number, halves to even, as std::nearbyint gives it in the default rounding
// mode, but inline: adding and taking away 2^52 pushes every fraction bit out of the mantissa.
inline double round_to_whole(double v) {
    constexpr double TWO_POW_52 = 4503599627370496.0;
    if (!(std::abs(v) < TWO_POW_52)) return v;  // already whole, or not a number
    return v >= 0.0 ? (v + TWO_POW_52) - TWO_POW_52 : (v - TWO_POW_52) + TWO_POW_52;
}

// A row-major matrix of doubles whose row count can shrink and grow again without giving up
// its storage, so that buffers reused every generation are allocated once.
class Matrix {
public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t cols, double fill = 0.0)
        : rows_(rows), cols_(cols), data_(rows * cols, fill) {}

    std::size_t rows() const { return rows_; }
    std::size_t cols() const { return cols_; }
    double* row(std::size_t r) { return data_.data() + r * cols_; }
    const double* row(std::size_t r) const { return data_.data() + r * cols_; }
    std::span<const double> row_span(std::size_t r) const { return {row(r), cols_}; }
    double& operator()(std::size_t r, std::size_t c) { return data_[r * cols_ + c]; }
    double operator()(std::size_t r, std::size_t c) const { return data_[r * cols_ + c]; }

    // New rows hold unspecified values.
    void resize_rows(std::size_t rows) {
        if (rows * cols_ > data_.size()) data_.resize(rows * cols_);
        rows_ = rows;
    }

    bool operator==(const Matrix& other) const;

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<double> data_;
};

struct Problem {
    std::size_t n_var = 0;
    std::size_t n_obj = 2;
    std::size_t n_constr = 0;
    // Inclusive whole-number bounds per variable, lower ≤ upper.
    std::vector<double> lower;
    std::vector<double> upper;
    // Fills f (x.rows() × n_obj, minimized) and g (x.rows() × n_constr, satisfied when ≤ 0) for
    // every row of x. Both arrive with their sizes set. A NaN counts as the worst value.
    std::function<void(const Matrix& x, Matrix& f, Matrix& g)> evaluate;
};

struct Config {
    std::size_t pop_size = 100;
    int n_gen = 100;
    std::uint64_t seed = 42;
    double crossover_probability = 0.9;           // chance that a mating is recombined at all
    double crossover_eta = 15.0;                  // SBX distribution index
    double crossover_variable_probability = 0.5;  // chance per differing variable
    double mutation_probability = 0.1;            // chance that a child is mutated at all
    double mutation_eta = 20.0;                   // polynomial mutation distribution index
    double mutation_variable_probability = 0.0;   // per variable; 0 means min(0.5, 1 / n_var)
    int mating_rounds = 100;                      // at most rounds × pop_size / 2 matings per generation
};

struct Result {
    // The non-dominated candidates of the final population that satisfy every constraint, in
    // population order: their variables, objectives and total violations (the positive parts
    // of g summed, so 0 here). Empty when no final candidate satisfies the constraints.
    Matrix x;
    Matrix f;
    std::vector<double> violation;
    std::size_t evaluations = 0;
};

Result minimize(const Problem& problem, const Config& config, Matrix initial_population);

// Constrained-domination ranks (0 = first front) of the rows of f with total violations cv.
// Exposed for tests and for callers that want to rank candidates of their own.
std::vector<int> constrained_ranks(const Matrix& f, std::span<const double> cv);

// Crowding distances of the rows of f taken as one front (ends infinite; see nsga2_selection.h).
std::vector<double> crowding_distances(const Matrix& f);

}  // namespace velmora::nsga2
