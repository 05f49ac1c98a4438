// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one call behind the positions page and `velmora-cli positions`: read the account (or take
// the test-mode book) and compute its figures. The window's worker runs a PositionsLoad on its
// thread and stops it from the window's.

#include <atomic>
#include <string>

#include "core/model/date.h"
#include "core/positions/account_book.h"
#include "core/positions/account_reader.h"
#include "core/scanner/ib_client.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora {

struct PositionsRequest {
    bool test_mode = false;  // the synthetic book instead of TWS
    AccountRequest account;  // the connection and the market data, when not in test mode
    BookSettings settings;
};

struct PositionsOutcome {
    AccountBookPtr book;   // null on failure
    std::string error;     // empty on success
    bool stopped = false;  // ended by a stop request (error holds a text too)

    bool ok() const { return error.empty(); }
};

// Never throws. Reads through `client` unless in test mode; `*stop`, once set, ends the
// expected-value runs (to end a read in progress, interrupt the client as well).
PositionsOutcome load_positions(const PositionsRequest& request, IbClient& client, Date today,
                                const ProgressCallback& progress = {}, const std::atomic<bool>* stop = nullptr);

// A load with its own socket client, run on one thread and stopped from any other.
class PositionsLoad {
public:
    explicit PositionsLoad(PositionsRequest request, tws::TwsClientOptions client_options = {});

    PositionsOutcome run(Date today, const ProgressCallback& progress = {});
    // Any thread: the run ends within moments with stopped = true.
    void request_stop() noexcept;

private:
    PositionsRequest request_;
    tws::TwsClient client_;
    std::atomic<bool> stop_{false};
};

}  // namespace velmora
