// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/optimizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

// Sorts the positions that have both figures by |delta|, clears the old flags and sweeps upward,
// flagging each position whose return beats the best so far. The sort works on a separate list of
// pointers, so the portfolio keeps its order.
void compute_pareto_front(Portfolio& portfolio) {
    std::vector<Position*> candidates;
    for (const auto& p : portfolio.positions)
        if (p && p->option && p->option->delta && p->option->annualized_return) candidates.push_back(p.get());
    if (candidates.empty()) return;

    std::stable_sort(candidates.begin(), candidates.end(), [](const Position* a, const Position* b) {
        return std::abs(*a->option->delta) < std::abs(*b->option->delta);
    });
    for (const auto& p : portfolio.positions)
        if (p) p->is_pareto = false;

    double best = -std::numeric_limits<double>::infinity();
    for (Position* c : candidates) {
        const double r = *c->option->annualized_return;
        // With returns of 8%, 7% and 12% at rising |delta|, the first and third are flagged.
        if (r > best) {
            c->is_pareto = true;
            best = r;
        }
    }
}

PortfolioPtr compute_pareto_front(PortfolioPtr portfolio) {
    if (portfolio) compute_pareto_front(*portfolio);
    return portfolio;
}

}  // namespace velmora
