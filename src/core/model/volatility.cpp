// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/volatility.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Turns daily series of implied volatility and closing prices, oldest first, into the volatility
// figures of a ticker. Both kinds of series pass through the same positivity filter before they
// are used, so the windows count valid values, not calendar days. ticker_volatility splits the
// days into two series, takes the implied figures from iv_figures and the realised one from hv30,
// then derives the reason for a missing rank. hv30 and rolling_hv30 share hv_ending, which expects
// closes that are already filtered.
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

std::vector<double> positives(const std::vector<double>& values) {
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        if (positive(v)) out.push_back(v);
    return out;
}

// hv30 of the valid closes ending at index `end` (exclusive).
std::optional<double> hv_ending(const std::vector<double>& closes, std::size_t end) {
    // 30 returns need 31 closes. With end = 31, first is 1 and the loops read closes[0] to
    // closes[30], so closes[i - 1] stays in range.
    if (end < static_cast<std::size_t>(HV_RETURNS) + 1) return std::nullopt;
    const std::size_t first = end - HV_RETURNS;
    double sum = 0.0;
    for (std::size_t i = first; i < end; ++i) sum += std::log(closes[i] / closes[i - 1]);
    const double mean = sum / HV_RETURNS;
    double squares = 0.0;
    for (std::size_t i = first; i < end; ++i) {
        const double d = std::log(closes[i] / closes[i - 1]) - mean;
        squares += d * d;
    }
    return std::sqrt(squares / (HV_RETURNS - 1)) * std::sqrt(TRADING_DAYS_PER_YEAR);
}

}  // namespace

std::vector<double> iv_history(const std::vector<double>& iv_closes) {
    std::vector<double> valid = positives(iv_closes);
    // Drops the oldest values: of 260 valid ones the first 8 go.
    if (valid.size() > static_cast<std::size_t>(IV_HISTORY_DAYS))
        valid.erase(valid.begin(), valid.end() - IV_HISTORY_DAYS);
    return valid;
}

IvFigures iv_figures(std::optional<double> iv_tick, const std::vector<double>& iv_closes) {
    IvFigures f;
    const std::vector<double> history = iv_history(iv_closes);
    f.history_days = static_cast<int>(history.size());
    // A tick of zero, below zero or not finite counts as no tick, and the latest history value
    // stands in.
    if (iv_tick && positive(*iv_tick)) f.iv_now = iv_tick;
    else if (!history.empty()) f.iv_now = history.back();
    if (!f.iv_now) return f;
    const double now = *f.iv_now;
    // Starting from now puts the tick inside the range and keeps the rank within 0 to 100. With a
    // history of 0.2 to 0.4 and a tick of 0.5, high becomes 0.5 and the rank 100.
    double low = now, high = now;
    for (double v : history) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    f.iv_low = low;
    f.iv_high = high;
    // Equal extremes would make the rank 0 / 0.
    if (f.history_days < MIN_IV_HISTORY_DAYS || high == low) return f;
    f.iv_rank = 100.0 * ((now - low) / (high - low));  // exactly 100 at the high
    const auto below = std::count_if(history.begin(), history.end(), [now](double v) { return v < now; });
    f.iv_percentile = 100.0 * static_cast<double>(below) / static_cast<double>(history.size());
    return f;
}

std::optional<double> hv30(const std::vector<double>& closes) {
    const std::vector<double> valid = positives(closes);
    return hv_ending(valid, valid.size());
}

std::vector<std::optional<double>> rolling_hv30(const std::vector<double>& closes) {
    std::vector<std::optional<double>> out(closes.size());
    std::vector<double> valid;
    valid.reserve(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i) {
        // An invalid close leaves its entry empty and is skipped over: the next return runs from
        // the last valid close.
        if (!positive(closes[i])) continue;
        valid.push_back(closes[i]);
        out[i] = hv_ending(valid, valid.size());
    }
    return out;
}

TickerVolatility ticker_volatility(const std::string& ticker, const std::vector<HistoryDay>& days,
                                   std::optional<double> iv_tick, const std::string& history_source) {
    std::vector<double> ivs, closes;
    for (const HistoryDay& d : days) {
        if (d.iv) ivs.push_back(*d.iv);
        if (d.close) closes.push_back(*d.close);
    }
    const IvFigures f = iv_figures(iv_tick, ivs);
    TickerVolatility v;
    v.ticker = ticker;
    v.iv_now = f.iv_now;
    v.iv_low = f.iv_low;
    v.iv_high = f.iv_high;
    v.iv_rank = f.iv_rank;
    v.iv_percentile = f.iv_percentile;
    v.hv30 = hv30(closes);
    v.history_days = f.history_days;
    v.history_source = f.history_days > 0 ? history_source : HISTORY_SOURCE_NONE;
    // The order matters: past the first two checks, a missing rank can only mean that high equals
    // low.
    if (!f.iv_now)
        v.reason = Message{MessageCode::VolatilityNoImpliedVolatility};
    else if (f.history_days < MIN_IV_HISTORY_DAYS)
        v.reason = Message{MessageCode::VolatilityTooLittleHistory,
                           {{"days", f.history_days}, {"minimum", MIN_IV_HISTORY_DAYS}}};
    else if (!f.iv_rank)
        v.reason = Message{MessageCode::VolatilityFlatHistory};
    return v;
}

}  // namespace velmora
