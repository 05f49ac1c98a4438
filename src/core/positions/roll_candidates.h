// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which puts a short put may be rolled into: the same ticker, a later expiry within the
// scanner's window of days, a strike at or below the current one; per expiry the strikes nearest
// below the current one. The same rule picks the contracts asked of TWS and the candidates valued.

#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "core/positions/account_book.h"
#include "core/scanner/tws/contract.h"
#include "core/scanner/tws/messages.h"

namespace velmora {

// Strikes per later expiry: the current one and those just below it.
inline constexpr int ROLL_STRIKES_PER_EXPIRY = 4;
// Rolls listed per short put.
inline constexpr int MAX_ROLLS = 5;
// Contracts asked of TWS per ticker, whatever the number of its short puts.
inline constexpr int ROLL_MAX_CONTRACTS_PER_TICKER = 60;

// A short put's strike and expiry.
struct RollFrom {
    double strike = 0.0;
    Date expiry{};
};

// `candidate` is a put of the same ticker expiring after `from` within the window and striking at
// or below it.
bool is_roll_candidate(const Option& current, const Option& candidate, Date today, const RollWindow& window);

// The candidates for `current`, in the order of `candidates` but at most ROLL_STRIKES_PER_EXPIRY
// per expiry: those with the highest strikes.
std::vector<OptionPtr> select_roll_candidates(const Option& current, const std::vector<OptionPtr>& candidates,
                                              Date today, const RollWindow& window);

// The put contracts to ask TWS for, from the ticker's chain (SMART), for its short puts: every
// (expiry, strike) that select_roll_candidates could pick, earlier expiries first, higher strikes
// first, at most ROLL_MAX_CONTRACTS_PER_TICKER.
std::vector<tws::Contract> roll_contracts(const std::string& symbol, const tws::OptionChain& chain,
                                          const std::vector<RollFrom>& short_puts, Date today, const RollWindow& window);

}  // namespace velmora
