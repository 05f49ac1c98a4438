// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One ticker's history for a scan, fetched without blocking, so that the live scan keeps many
// tickers' requests under way side by side: the database says whether TWS was asked today
// already; if not, the implied-volatility bars are asked for, then the trade bars (unless the
// first answer says they would meet the same refusal or the same wait), both are stored with
// what TWS answered, and the days are read back. The database is used from the calling thread
// only; it may be null (nothing stored, TWS asked every time).

#include <memory>
#include <optional>

#include "core/history/history_database.h"
#include "core/model/date.h"
#include "core/scanner/ib_client.h"

namespace velmora {

struct TickerHistory;

class HistoryFetch {
public:
    HistoryFetch(tws::Contract stock, Date today, HistoryDatabase* db);
    ~HistoryFetch();
    HistoryFetch(HistoryFetch&&) noexcept;
    HistoryFetch& operator=(HistoryFetch&&) noexcept;

    // Sends the next request if one is due; true when it sent. A lost connection propagates.
    bool send_next(IbClient& client);
    // Looks at the answers that arrived; when both are in, stores them and reads the days.
    void advance();
    // Gives up on the answers still awaited (`reason` says why); the stored days remain.
    void abandon(Message reason);

    bool done() const;
    // A request is out and its answer awaited.
    bool awaiting_answer() const;
    const std::string& symbol() const;
    // Once done.
    const TickerHistory& history() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace velmora
