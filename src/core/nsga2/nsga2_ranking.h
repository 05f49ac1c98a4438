// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Constrained non-dominated sorting for NSGA-II (see nsga2.h): candidates that satisfy every
// constraint come first, in Pareto fronts; violating ones follow, one front per level of total
// violation. Internal to the NSGA-II module, which ranks with it every generation.

#include <cstddef>
#include <span>
#include <vector>

namespace velmora::nsga2 {

// Keeps its buffers between calls, so that ranking every generation needs no allocation.
class Ranker {
public:
    // f[i] points at the n_obj objectives of candidate i, cv[i] is its total violation.
    void rank(std::size_t m, const double* const* f, const double* cv, std::size_t n_obj);

    const std::vector<int>& ranks() const { return rank_; }
    std::size_t fronts() const { return front_start_.empty() ? 0 : front_start_.size() - 1; }
    bool front_is_feasible(std::size_t k) const { return static_cast<int>(k) < feasible_fronts_; }
    // Members of front k: satisfying fronts in lexicographic objective order (two objectives)
    // or index order; violating ones by violation, then index.
    std::span<const int> front(std::size_t k) const {
        return {members_.data() + front_start_[k], front_start_[k + 1] - front_start_[k]};
    }

private:
    int rank_two_objectives(const double* const* f);
    int rank_any(const double* const* f, std::size_t n_obj);

    std::vector<int> rank_, feasible_, infeasible_, last_, members_;
    std::vector<std::size_t> front_start_, fill_;
    int feasible_fronts_ = 0;
    std::vector<int> dominated_count_, current_, next_;
    std::vector<std::vector<int>> dominated_sets_;
};

}  // namespace velmora::nsga2
