// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option sanity gate (core/model/option_checks.h) applied to what TWS says. A contract is
// taken only when it is the put that was asked for (the ticker, a put, the expiry, a strike above
// 0), else it is dropped and counted. A value that breaks a rule (a put delta outside [-1, 0], a
// bid above the ask or at the strike, greeks of 1e300, an implied volatility of 1e6, ...) is
// taken out of the option, one figure after another, and named; the filters then drop the option
// under MessageCode::FilterImplausible.

#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "core/scanner/tws/contract.h"
#include "core/support/message.h"

namespace velmora {

inline const Message REASON_IMPLAUSIBLE{MessageCode::FilterImplausible};

// Whether a contract TWS returned for a put request on `symbol` expiring `expiry` (YYYYMMDD) is one.
bool is_requested_put(const tws::Contract& contract, const std::string& symbol, const std::string& expiry,
                      Date today);

// Whether the underlying's price can be used.
bool plausible_spot(double price);

// Takes the figures that break a rule out of the option and names them (Implausible...
// messages); nothing when every figure is sound.
std::vector<Message> gate_option_values(Option& option, Date today);

}  // namespace velmora
