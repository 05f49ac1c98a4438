// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/book_risk.h"

#include <cmath>

namespace velmora {

// Copies out the option of each short put that was given one, with its contract count rounded to
// the nearest whole number.
std::vector<ev::RiskPosition> book_risk_positions(const AccountBook& book) {
    std::vector<ev::RiskPosition> out;
    for (const BookPositionPtr& p : book.positions)
        if (p->is_short_put() && p->option)
            out.push_back({*p->option, static_cast<int>(std::llround(std::abs(p->quantity)))});
    return out;
}

}  // namespace velmora
