// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of the book, computed from what was read (live or in test mode) alike:
//
// Per position: open_premium = avg_cost / multiplier (options), mid = (bid + ask) / 2,
// unrealized_pnl = quantity × (mid × multiplier − avg_cost), which for a short option is
// (open_premium − mid) × 100 × |quantity|; dte; delta; capital = strike × 100 × |quantity| for
// short puts.
// Per short put, under the expected-value page's rules (BookSettings):
//   ev_hold  = the expected-value run (run_expected_value, as `velmora-cli ev`) of the put with
//              its strike and expiry, the underlying's spot, its implied volatility and
//              premium = open_premium, × |quantity|;
//   ev_close = ((open_premium − ask) × 100 − fee per contract) × |quantity|;
//   rolls    = the candidates of roll_candidates.h with a bid: credit = bid − current ask,
//              ev_roll = the run of the candidate sold at its bid × |quantity|,
//              ev_gain = ev_close + ev_roll − ev_hold; only those with ev_gain > 0, best first,
//              at most MAX_ROLLS;
//   advice   = close or roll, whichever gains more over holding, when it gains; else hold.
// Per account: the summed summary values, short_put_capital = Σ capital, and
// free_cash = total cash − short_put_capital (only when both are in US dollars).
// Positions whose multiplier is not 100 get no expected values: the run assumes 100 shares.

#include <atomic>
#include <string>

#include "core/model/date.h"
#include "core/positions/account_book.h"
#include "core/positions/account_reading.h"
#include "core/scanner/ib_scanner.h"

namespace velmora {

// Whole-number progress of the figures, after the reading's.
inline constexpr int FIGURES_FIRST_PERCENT = 80;
inline constexpr int FIGURES_LAST_PERCENT = 99;

// The type names of the book for TWS's security types ("STK" -> "stock", "OPT" -> "option",
// "FUT" -> "future", "FOP" -> "future_option"); any other type in lower case.
std::string position_type_name(const std::string& sec_type);

// Never throws but ev::RunStopped, when `*stop` was set; `progress` gets a translated text per
// expected-value run. The book's source is left for the caller to set.
AccountBook evaluate_book(const AccountReading& reading, const BookSettings& settings, Date today,
                          const std::atomic<bool>* stop = nullptr, const ProgressCallback& progress = {});

}  // namespace velmora
