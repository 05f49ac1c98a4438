// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/quote.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace velmora::tws {

namespace {

// IB writes an unset double as DBL_MAX ("1.7976931348623157E308"); no real price or size
// comes near it.
std::optional<double> set_value(double v) {
    // The finite test drops NaN and infinities first; after it, only DBL_MAX itself or its
    // negative can still reach the limit. A price of -1 passes and is stored.
    if (!std::isfinite(v) || std::abs(v) >= DBL_MAX) return std::nullopt;
    return v;
}
// An absent value and an unset one both end up as nullopt, so readers have a single case to test.
std::optional<double> set_value(const std::optional<double>& v) { return v ? set_value(*v) : std::nullopt; }

// TWS sends -1 for "no price".
bool usable_price(const std::optional<double>& p) { return p && std::isfinite(*p) && *p != -1.0; }
// A side quoted with size zero does not count as a market.
bool positive_size(const std::optional<double>& s) { return s && std::isfinite(*s) && *s > 0.0; }

}  // namespace

bool Quote::refuses(int tick_type) const {
    // live_twin() changes only delayed types: 66 becomes 1 and is refused. The second test also
    // drops live-numbered ticks while the request is announced as frozen or delayed.
    return live_only && (tick::live_twin(tick_type) != tick_type || market_data_type != market_data::LIVE);
}

void Quote::apply(const TickPrice& t) {
    if (refuses(t.tick_type)) return;
    const int id = tick::live_twin(t.tick_type);
    // A changed id marks a delayed tick. With LIVE announced, tick 66 is stored as DELAYED; with
    // FROZEN announced, as DELAYED_FROZEN.
    const int type = market_data::kind_of_tick(market_data_type, id != t.tick_type);
    switch (id) {
        case tick::BID:
            // Price, size and type are replaced together, so a price tick without a size clears
            // the old size instead of pairing it with the new price.
            bid = set_value(t.price);
            bid_size = set_value(t.size);
            bid_type = type;
            break;
        case tick::ASK:
            ask = set_value(t.price);
            ask_size = set_value(t.size);
            ask_type = type;
            break;
        case tick::LAST:
            last = set_value(t.price);
            last_size = set_value(t.size);
            last_type = type;
            break;
        case tick::CLOSE:
            close = set_value(t.price);
            close_type = type;
            break;
        default:
            break;
    }
}

void Quote::apply(const TickSize& t) {
    // Size ticks leave the price and its recorded type alone.
    if (refuses(t.tick_type)) return;
    switch (tick::live_twin(t.tick_type)) {
        case tick::BID_SIZE:
            bid_size = set_value(t.size);
            break;
        case tick::ASK_SIZE:
            ask_size = set_value(t.size);
            break;
        case tick::LAST_SIZE:
            last_size = set_value(t.size);
            break;
        case tick::OPTION_CALL_OPEN_INTEREST:
            call_open_interest = set_value(t.size);
            break;
        case tick::OPTION_PUT_OPEN_INTEREST:
            put_open_interest = set_value(t.size);
            break;
        default:
            break;
    }
}

void Quote::apply(const TickGeneric& t) {
    if (refuses(t.tick_type)) return;
    // Tick 24 has no delayed twin in live_twin(), so the raw type is compared.
    if (t.tick_type == tick::OPTION_IMPLIED_VOL) implied_volatility = set_value(t.value);
}

void Quote::apply(const TickOptionComputation& t) {
    if (refuses(t.tick_type)) return;
    switch (tick::live_twin(t.tick_type)) {
        case tick::BID_OPTION_COMPUTATION:
            // The whole set is replaced: a value absent from the new computation does not survive
            // from the previous one.
            bid_computation = t.values;
            break;
        case tick::ASK_OPTION_COMPUTATION:
            ask_computation = t.values;
            break;
        case tick::LAST_OPTION_COMPUTATION:
            last_computation = t.values;
            break;
        case tick::MODEL_OPTION_COMPUTATION:
            model_computation = t.values;
            break;
        default:
            break;
    }
}

void Quote::apply(const MarketDataType& m) {
    // An unknown type leaves the previous one in force. A valid one affects later ticks only;
    // prices already stored keep the type they came as.
    if (market_data::is_valid(m.market_data_type)) market_data_type = m.market_data_type;
}

std::optional<TypedPrice> Quote::typed_market_price() const {
    const bool two_sided = usable_price(bid) && usable_price(ask) && positive_size(bid_size) && positive_size(ask_size);
    const bool has_last = usable_price(last);
    // With bid 1.00 and ask 1.20, a last of 1.10 is returned as is, while 1.50 gives way to the
    // midpoint 1.10. The bounds are inclusive. In a crossed market no last can fit, so the
    // midpoint is used there too.
    if (has_last && (!two_sided || (*bid <= *last && *last <= *ask))) return TypedPrice{*last, last_type};
    if (!two_sided) return std::nullopt;
    // Both sides normally share a type; otherwise the later kind in TWS's numbering.
    return TypedPrice{(*bid + *ask) / 2.0, std::max(bid_type, ask_type)};
}

bool Quote::full_market() const {
    // Same conditions as in typed_market_price(); change both together, or this may report a
    // settled price that the other would not take from the last trade.
    const bool two_sided = usable_price(bid) && usable_price(ask) && positive_size(bid_size) && positive_size(ask_size);
    return two_sided && usable_price(last) && *bid <= *last && *last <= *ask;
}

std::optional<double> Quote::market_price() const {
    const auto p = typed_market_price();
    return p ? std::optional<double>(p->value) : std::nullopt;
}

}  // namespace velmora::tws
