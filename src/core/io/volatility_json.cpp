// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/io/volatility_json.h"

#include "core/support/message_text.h"

namespace velmora {

// Writes a ticker's volatility figures as one object and its stored days as an array of objects,
// both straight into the caller's writer. The reason is stored as a message and rendered to text
// only here; without one, the member is null.
void write_ticker_volatility(JsonWriter& out, const TickerVolatility& v) {
    out.begin_object()
        .member("ticker", v.ticker)
        .member("iv_now", v.iv_now)
        .member("iv_rank", v.iv_rank)
        .member("iv_percentile", v.iv_percentile)
        .member("iv_low", v.iv_low)
        .member("iv_high", v.iv_high)
        .member("hv30", v.hv30)
        .member("history_days", v.history_days)
        .member("history_source", v.history_source)
        .member("reason", v.reason ? std::optional<std::string>(render_message(*v.reason)) : std::nullopt)
        .end_object();
}

// Days appear in the order given, and an empty list still yields an empty array rather than null.
void write_history_days(JsonWriter& out, const std::vector<HistoryDay>& days) {
    out.begin_array();
    for (const HistoryDay& d : days)
        out.begin_object()
            .member("date", format_date(d.date))
            .member("iv", d.iv)
            .member("close", d.close)
            .member("hv", d.hv)
            .member("source", d.source)
            .end_object();
    out.end_array();
}

}  // namespace velmora
