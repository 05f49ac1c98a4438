// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nsga2/nsga2_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/nsga2/nsga2.h"

namespace velmora::nsga2 {

namespace {
// Scores how far apart the members of a front lie and adds the scores up in a vector indexed by
// candidate. The first overload handles one front and works in buffers the caller owns; the second
// treats all rows of a matrix as a single front and hands them to the first.
constexpr double INF = std::numeric_limits<double>::infinity();
}  // namespace

// `crowd` must already reach the largest index in `front`; entries of other candidates stay
// untouched.
void crowding_distances(std::span<const int> front, const double* const* f, std::size_t n_obj,
                        std::vector<double>& crowd, std::vector<int>& order) {
    for (int i : front) crowd[static_cast<std::size_t>(i)] = 0.0;
    if (front.size() <= 2) {
        for (int i : front) crowd[static_cast<std::size_t>(i)] = INF;
        return;
    }
    order.assign(front.begin(), front.end());
    for (std::size_t k = 0; k < n_obj; ++k) {
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return f[a][k] != f[b][k] ? f[a][k] < f[b][k] : a < b; });
        crowd[static_cast<std::size_t>(order.front())] = INF;
        crowd[static_cast<std::size_t>(order.back())] = INF;
        const double range = f[order.back()][k] - f[order.front()][k];
        // Negated so that a NaN range, as from inf - inf, is skipped too.
        if (!(range > 0.0) || !std::isfinite(range)) continue;
        // Sorted values 0, 1, 4 give the middle member (4 - 0) / 4 = 1.
        for (std::size_t s = 1; s + 1 < order.size(); ++s)
            crowd[static_cast<std::size_t>(order[s])] += (f[order[s + 1]][k] - f[order[s - 1]][k]) / range;
    }
}

std::vector<double> crowding_distances(const Matrix& f) {
    std::vector<const double*> rows(f.rows());
    std::vector<int> front(f.rows()), order;
    for (std::size_t i = 0; i < f.rows(); ++i) {
        rows[i] = f.row(i);
        front[i] = static_cast<int>(i);
    }
    std::vector<double> crowd(f.rows(), 0.0);
    crowding_distances(front, rows.data(), f.cols(), crowd, order);
    return crowd;
}

}  // namespace velmora::nsga2
