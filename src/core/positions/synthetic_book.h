// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The book of test mode: short puts on five of the synthetic test options (some sold above their
// price today, some below), a stock position and fixed account values; the other test options
// of four of those tickers are the puts they may be rolled into. The same on every call of a day, so
// that the positions page and `velmora-cli positions --test` work without TWS.

#include "core/model/date.h"
#include "core/positions/account_reading.h"

namespace velmora {

AccountReading synthetic_account_reading(Date today);

}  // namespace velmora
