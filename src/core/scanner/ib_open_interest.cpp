// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_open_interest.h"

#include "core/scanner/ib_valuation.h"

namespace velmora {

// Only checks, never waits: a stream opened at 100.0 is done from 112.0 on, figure or not.
bool open_interest_done(const tws::Quote& q, double opened_at, double now) {
    return has_open_interest(q) || q.ended || now >= opened_at + OI_MAX_SECONDS;
}

}  // namespace velmora
