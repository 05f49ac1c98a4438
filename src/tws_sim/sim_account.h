// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated account in the market file, and the book the built-in market holds.
//
// "account": {
//   "id": "DU9000001",                          the login's first account (MANAGED_ACCTS)
//   "positions": [{"account": "DU9000002",     default: the first account
//                  "symbol": "KO", "sec_type": "OPT" | "STK" (default "OPT"),
//                  "right": "P" | "C" (default "P"), "strike": 57.5,
//                  "dte": 20 (the first listed expiry at least 20 days away) | "expiry": "20250321",
//                  "quantity": -2, "avg_cost": 95.0}],
//   "summary": {"NetLiquidation": 250000, "TotalCashValue": 180000, "Cushion": 0.52, "currency": "USD"}
//              or per account {"DU9000001": {...}, "DU9000002": {...}},
//   "fail": "none" | "positions_no_end" | "positions_not_available" | "positions_close_connection" |
//           "positions_malformed_message" | "summary_no_end" | "summary_refused"}
// Money values given as numbers are written with two decimals, Cushion as it is; values given as
// text are sent as they stand.

#include <QJsonValue>
#include <QString>

#include "tws_sim/sim_market.h"

namespace velmora::sim {

// Fills m.account and m.book from the "account" member (its text form only names the account).
// False and an error text naming the bad entry when it is unusable.
bool read_sim_account(const QJsonValue& value, Market& m, QString* error);

// The built-in book on the built-in market's tickers.
SimAccount default_sim_account(const Market& m);

}  // namespace velmora::sim
