// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nsga2/nsga2_ranking.h"

#include <algorithm>
#include <stdexcept>

#include "core/nsga2/nsga2.h"

namespace velmora::nsga2 {

namespace {

bool dominates(const double* a, const double* b, std::size_t n_obj) {
    bool strictly = false;
    for (std::size_t k = 0; k < n_obj; ++k) {
        if (a[k] > b[k]) return false;
        if (a[k] < b[k]) strictly = true;
    }
    return strictly;
}

}  // namespace

void Ranker::rank(std::size_t m, const double* const* f, const double* cv, std::size_t n_obj) {
    rank_.assign(m, 0);
    feasible_.clear();
    infeasible_.clear();
    for (std::size_t i = 0; i < m; ++i) (cv[i] > 0.0 ? infeasible_ : feasible_).push_back(static_cast<int>(i));

    int fronts = n_obj == 2 ? rank_two_objectives(f) : rank_any(f, n_obj);
    feasible_fronts_ = fronts;

    std::stable_sort(infeasible_.begin(), infeasible_.end(), [&](int a, int b) { return cv[a] < cv[b]; });
    for (std::size_t k = 0; k < infeasible_.size(); ++k) {
        if (k > 0 && cv[infeasible_[k]] > cv[infeasible_[k - 1]]) ++fronts;
        rank_[infeasible_[k]] = fronts;
    }
    if (!infeasible_.empty()) ++fronts;

    // Group the members by front, keeping the order in which they were ranked.
    front_start_.assign(static_cast<std::size_t>(fronts) + 1, 0);
    for (std::size_t i = 0; i < m; ++i) ++front_start_[static_cast<std::size_t>(rank_[i]) + 1];
    for (std::size_t k = 1; k < front_start_.size(); ++k) front_start_[k] += front_start_[k - 1];
    members_.assign(m, 0);
    fill_.assign(front_start_.begin(), front_start_.end() - 1);
    for (int i : feasible_) members_[fill_[static_cast<std::size_t>(rank_[i])]++] = i;
    for (int i : infeasible_) members_[fill_[static_cast<std::size_t>(rank_[i])]++] = i;
}

// In lexicographic order a candidate can only be dominated by earlier ones, and a front
// dominates it exactly when the front's last member (the one with the smallest second
// objective) does. Being dominated by front k holds for a prefix of the fronts, so a binary
// search finds the candidate's front: O(m log m).
int Ranker::rank_two_objectives(const double* const* f) {
    std::sort(feasible_.begin(), feasible_.end(), [&](int a, int b) {
        if (f[a][0] != f[b][0]) return f[a][0] < f[b][0];
        if (f[a][1] != f[b][1]) return f[a][1] < f[b][1];
        return a < b;
    });
    last_.clear();
    for (int p : feasible_) {
        std::size_t lo = 0, hi = last_.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const double* q = f[last_[mid]];
            const bool dominated = q[1] < f[p][1] || (q[1] == f[p][1] && q[0] < f[p][0]);
            if (dominated) lo = mid + 1;
            else hi = mid;
        }
        if (lo == last_.size()) last_.push_back(p);
        else last_[lo] = p;
        rank_[p] = static_cast<int>(lo);
    }
    return static_cast<int>(last_.size());
}

// Any number of objectives: the fast non-dominated sort of the paper, O(n_obj m²).
int Ranker::rank_any(const double* const* f, std::size_t n_obj) {
    const std::size_t n = feasible_.size();
    dominated_count_.assign(n, 0);
    if (dominated_sets_.size() < n) dominated_sets_.resize(n);
    for (std::size_t a = 0; a < n; ++a) dominated_sets_[a].clear();
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) {
            if (dominates(f[feasible_[a]], f[feasible_[b]], n_obj)) {
                dominated_sets_[a].push_back(static_cast<int>(b));
                ++dominated_count_[b];
            } else if (dominates(f[feasible_[b]], f[feasible_[a]], n_obj)) {
                dominated_sets_[b].push_back(static_cast<int>(a));
                ++dominated_count_[a];
            }
        }
    current_.clear();
    for (std::size_t a = 0; a < n; ++a)
        if (dominated_count_[a] == 0) current_.push_back(static_cast<int>(a));
    int front = 0;
    while (!current_.empty()) {
        next_.clear();
        for (int a : current_) {
            rank_[feasible_[a]] = front;
            for (int b : dominated_sets_[a])
                if (--dominated_count_[b] == 0) next_.push_back(b);
        }
        std::sort(next_.begin(), next_.end());
        current_.swap(next_);
        ++front;
    }
    return front;
}

std::vector<int> constrained_ranks(const Matrix& f, std::span<const double> cv) {
    if (cv.size() != f.rows()) throw std::invalid_argument("Je Zeile der Ziele wird genau eine Verletzung gebraucht.");
    std::vector<const double*> rows(f.rows());
    for (std::size_t i = 0; i < f.rows(); ++i) rows[i] = f.row(i);
    Ranker ranker;
    ranker.rank(f.rows(), rows.data(), cv.data(), f.cols());
    return ranker.ranks();
}

}  // namespace velmora::nsga2
