// SPDX-License-Identifier: GPL-3.0-or-later
#include "tws_sim/sim_history.h"

#include <algorithm>
#include <functional>

#include "core/model/test_history.h"
#include "core/scanner/tws/fields.h"

namespace velmora::sim {

namespace {

// Serves made-up daily bars for a ticker, paces repeated requests and encodes the answer as a
// message. Bars and the current implied volatility come from the same generated series, so the
// latest volatility bar and the live figure agree for the same ticker and day.
constexpr double DAILY_VOLUME = 1250000.0;
constexpr int TRADES_PER_DAY = 24000;
// The day's range around its close, for the trade bars' high and low.
constexpr double RANGE = 0.006;

std::vector<HistoryDay> series(const Ticker& t, Date today) {
    // Seeded by the symbol alone, so that every run and every session sees the same year.
    return synthetic_history(std::hash<std::string>{}("history" + t.symbol), t.volatility, t.spot, today);
}

// Drops the separators at positions 4 and 7: "2025-03-21" becomes "20250321".
std::string compact(Date d) {
    const std::string s = format_date(d);
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2);
}

}  // namespace

std::vector<tws::HistoricalBar> history_bars(const Ticker& t, const std::string& what, Date today) {
    const bool iv = what == tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY;
    // Any other kind of data gets no bars, not an error.
    if (!iv && what != tws::WHAT_TO_SHOW_TRADES) return {};
    std::vector<tws::HistoricalBar> bars;
    double previous = 0.0;
    for (const HistoryDay& d : series(t, today)) {
        const double close = iv ? *d.iv : *d.close;
        // Each bar opens at the previous close, and the first at its own. After closes of 60 and
        // 61, the second trade bar opens at 60, with a high of 61 × 1.006 = 61.366 and a low of 60
        // × 0.994 = 59.64.
        const double open = previous > 0.0 ? previous : close;
        tws::HistoricalBar b;
        b.date = compact(d.date);
        b.open = open;
        b.close = close;
        b.high = std::max(open, close) * (iv ? 1.0 : 1.0 + RANGE);
        b.low = std::min(open, close) * (iv ? 1.0 : 1.0 - RANGE);
        // Implied-volatility bars carry 1, a value and 0 where trades carry volume, WAP and count.
        b.volume = iv ? 1.0 : DAILY_VOLUME;
        b.wap = iv ? close : (b.high + b.low + close) / 3.0;
        b.bar_count = iv ? 0 : TRADES_PER_DAY;
        bars.push_back(b);
        previous = close;
    }
    return bars;
}

double implied_volatility_now(const Ticker& t, Date today) { return *series(t, today).back().iv; }

bool HistoryPacing::too_soon(const std::string& request, double now) {
    // Dropping expired entries first keeps the map small and makes mere presence mean "too soon".
    std::erase_if(last_, [now](const auto& kv) { return now - kv.second >= IDENTICAL_REQUEST_SECONDS; });
    const bool soon = last_.count(request) > 0;
    // A refused request is stamped as well, so it restarts the wait: with a 15-second window,
    // requests at 0, 10 and 20 seconds leave both later ones refused.
    last_[request] = now;
    return soon;
}

std::string historical_data_payload(int req_id, const std::vector<tws::HistoricalBar>& bars) {
    tws::MessageBuilder m;
    // An empty series has no first or last bar to read, so both dates stay empty and the count
    // sent is 0.
    const std::string first = bars.empty() ? "" : bars.front().date, last = bars.empty() ? "" : bars.back().date;
    // The bar count goes out ahead of the bars, and the field order is what the reader relies on;
    // an absent volume or WAP is sent as -1 to keep the fields in place.
    m.add(tws::in::HISTORICAL_DATA).add(req_id).add(first + "  16:00:00").add(last + "  16:00:00").add(static_cast<int>(bars.size()));
    for (const auto& b : bars)
        m.add(b.date).add(b.open).add(b.high).add(b.low).add(b.close).add(b.volume.value_or(-1.0)).add(b.wap.value_or(-1.0)).add(b.bar_count);
    return m.payload();
}

}  // namespace velmora::sim
