// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the account from a running TWS or IB Gateway, read-only: every position of every
// account of the login and their summary values, then snapshot quotes (with greeks) of the
// positions and of the options' underlyings, then for each ticker with a short put the puts it
// may be rolled into, from the ticker's option chain, quoted the same way. One blocking call
// that connects, reads and disconnects; its waits and time limits are the client's, as for the
// scan. It never throws.
//
// To cancel from another thread, interrupt the client (tws::TwsClient::interrupt): the call ends
// at once with an error.

#include <optional>
#include <string>

#include "core/model/date.h"
#include "core/positions/account_book.h"
#include "core/positions/account_reading.h"
#include "core/scanner/ib_client.h"
#include "core/scanner/ib_scanner.h"
#include "core/support/market_data_setting.h"

namespace velmora {

struct AccountRequest {
    std::string host = DEFAULT_IB_HOST;
    int port = DEFAULT_IB_PORT;
    std::optional<int> client_id;  // absent: random, new for every call
    MarketDataSetting market_data = MarketDataSetting::Live;

    bool operator==(const AccountRequest&) const = default;
};

struct AccountReadResult {
    std::optional<AccountReading> reading;  // absent on failure
    std::string error;                      // empty on success
};

// `progress` is called on the calling thread with a translated text and a percentage up to
// READ_DONE_PERCENT; roll candidates are looked for within `window`.
AccountReadResult read_account(const AccountRequest& request, const RollWindow& window, IbClient& client, Date today,
                               const ProgressCallback& progress = {});

// Where the reading's progress ends; the figures take it on from there.
inline constexpr int READ_DONE_PERCENT = 80;

}  // namespace velmora
