#pragma once
// The quote object of one market-data request. The client fills it in while it processes
// messages; the scan reads it. Raw values are kept as TWS sent them (a price of -1 means "no
// price"); readers apply their own validity rules. Only IB's "unset" value (the largest
// double) and values that are not finite are kept as absent. Delayed ticks are not kept: the
// scan uses live data only.

#include <optional>

#include "core/scanner/tws/messages.h"

namespace velmora::tws {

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
    // Set when the request is over: its snapshot ended, it timed out, or TWS refused it.
    bool ended = false;
    std::optional<int> error_code;  // the TWS error that ended the request

    void apply(const TickPrice& tick);
    void apply(const TickSize& tick);
    void apply(const TickGeneric& tick);
    void apply(const TickOptionComputation& tick);

    // Price of the instrument as established clients compute it: the last price when it lies
    // within a two-sided market (bid and ask with sizes), else the midpoint; without such a
    // market the last price. Nothing when none of these is available.
    std::optional<double> market_price() const;
};

}  // namespace velmora::tws
