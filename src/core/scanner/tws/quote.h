// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quote object of one market-data request. The client fills it in while it processes
// messages; the scan reads it. Raw values are kept as TWS sent them (a price of -1 means "no
// price"); readers apply their own validity rules. Only IB's "unset" value (the largest
// double) and values that are not finite are kept as absent. Delayed ticks fill the same fields
// as their live twins; each price remembers the market data type it came as.

#include <optional>

#include "core/scanner/tws/messages.h"

namespace velmora::tws {

// A price with the market data type it came as (market_data::LIVE, FROZEN, ...).
struct TypedPrice {
    double value = 0.0;
    int type = market_data::LIVE;
};

struct Quote {
    std::optional<double> bid;
    std::optional<double> ask;
    std::optional<double> last;
    std::optional<double> close;
    std::optional<double> bid_size;
    std::optional<double> ask_size;
    std::optional<double> last_size;
    std::optional<OptionComputation> bid_computation;
    std::optional<OptionComputation> ask_computation;
    std::optional<OptionComputation> last_computation;
    std::optional<OptionComputation> model_computation;
    std::optional<double> implied_volatility;  // tick 24
    std::optional<double> call_open_interest;
    std::optional<double> put_open_interest;
    // The type TWS last announced for this request (MARKET_DATA_TYPE); live until it says otherwise.
    int market_data_type = market_data::LIVE;
    // The type each price came as.
    int bid_type = market_data::LIVE;
    int ask_type = market_data::LIVE;
    int last_type = market_data::LIVE;
    int close_type = market_data::LIVE;
    // Set when the request is over: its snapshot ended, it timed out, or TWS refused it.
    bool ended = false;
    bool timed_out = false;  // a snapshot that gave no end within the client's time limit
    // Takes live data only: delayed ticks, and every tick of a request TWS serves as other than
    // live, are left out (a live-only scan treats such an option as unquoted).
    bool live_only = false;
    std::optional<int> error_code;  // the TWS error that ended the request
    std::optional<int> notice_code;  // the last TWS warning about it that did not end it (10090, 10167, ...)

    void apply(const TickPrice& tick);
    void apply(const TickSize& tick);
    void apply(const TickGeneric& tick);
    void apply(const TickOptionComputation& tick);
    void apply(const MarketDataType& message);

    // Whether a tick of this type is left out (see live_only).
    bool refuses(int tick_type) const;

    // Price of the instrument as established clients compute it: the last price when it lies
    // within a two-sided market (bid and ask with sizes), else the midpoint; without such a
    // market the last price. Nothing when none of these is available.
    std::optional<double> market_price() const;
    // The same, with the type of the prices it came from.
    std::optional<TypedPrice> typed_market_price() const;
    // A two-sided market with the last price inside it: no further tick of the same quote can
    // change the market price.
    bool full_market() const;
};

}  // namespace velmora::tws
