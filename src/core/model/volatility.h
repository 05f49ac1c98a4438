// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The volatility context of a ticker: today's implied volatility against its past year (IV
// rank and IV percentile) and the realised volatility of the last 30 trading days. The
// records are what the scan, the test data, the history database and the window share; the
// functions are pure and work on daily series, oldest first.

#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/support/message.h"

namespace velmora {

// IV history: the closes of the last 252 daily implied-volatility bars.
inline constexpr int IV_HISTORY_DAYS = 252;
// Rank and percentile need at least this many of them.
inline constexpr int MIN_IV_HISTORY_DAYS = 20;
// Realised volatility: the last 30 close-to-close log returns, annualised over 252 trading days.
inline constexpr int HV_RETURNS = 30;
inline constexpr double TRADING_DAYS_PER_YEAR = 252.0;

// Where a day's values came from.
inline constexpr const char* DAY_SOURCE_TWS = "tws";    // TWS's daily bars
inline constexpr const char* DAY_SOURCE_SCAN = "scan";  // a scan's own reading of that day
inline constexpr const char* DAY_SOURCE_TEST = "test";  // the synthetic test history

// Where a ticker's history came from in one scan.
inline constexpr const char* HISTORY_SOURCE_TWS = "tws";            // asked from TWS in this scan
inline constexpr const char* HISTORY_SOURCE_DATABASE = "database";  // TWS's bars stored earlier today
inline constexpr const char* HISTORY_SOURCE_SCANS = "scans";        // only the scans' own readings
inline constexpr const char* HISTORY_SOURCE_TEST = "test";
inline constexpr const char* HISTORY_SOURCE_NONE = "none";

// One day of a ticker's history: implied volatility (a fraction), closing price and realised
// volatility (a fraction, the hv30 of the closes up to that day).
struct HistoryDay {
    Date date{};
    std::optional<double> iv;
    std::optional<double> close;
    std::optional<double> hv;
    std::string source;

    bool operator==(const HistoryDay&) const = default;
};

// The figures of one ticker, with the number of IV history days they rest on and where those
// came from; `reason` (MessageCode::Volatility...) says why rank and percentile are missing.
struct TickerVolatility {
    std::string ticker;
    std::optional<double> iv_now;
    std::optional<double> iv_low;
    std::optional<double> iv_high;
    std::optional<double> iv_rank;        // 0 to 100
    std::optional<double> iv_percentile;  // 0 to 100
    std::optional<double> hv30;
    int history_days = 0;
    std::string history_source = HISTORY_SOURCE_NONE;
    std::optional<Message> reason;

    bool operator==(const TickerVolatility&) const = default;
};

struct IvFigures {
    std::optional<double> iv_now;
    std::optional<double> iv_low;
    std::optional<double> iv_high;
    std::optional<double> iv_rank;
    std::optional<double> iv_percentile;
    int history_days = 0;
};

// The last IV_HISTORY_DAYS values that are implied volatilities at all (finite, above 0).
std::vector<double> iv_history(const std::vector<double>& iv_closes);

// iv_now: the tick when it is above 0, else the last history value. iv_low and iv_high: the
// extremes of the history together with iv_now. iv_rank = 100 (iv_now - low) / (high - low);
// iv_percentile = 100 x (history values strictly below iv_now) / (history values); both absent
// with fewer than MIN_IV_HISTORY_DAYS values or high = low.
IvFigures iv_figures(std::optional<double> iv_tick, const std::vector<double>& iv_closes);

// Sample standard deviation (n - 1) of the last HV_RETURNS log returns of the closes x sqrt 252;
// absent with fewer than HV_RETURNS + 1 closes. Closes that are not positive numbers are left out.
std::optional<double> hv30(const std::vector<double>& closes);
// hv30 of the closes up to each index, for storing it with every day.
std::vector<std::optional<double>> rolling_hv30(const std::vector<double>& closes);

// The ticker's figures from its days (oldest first) and today's tick, if any. The reason is
// set when rank and percentile are missing.
TickerVolatility ticker_volatility(const std::string& ticker, const std::vector<HistoryDay>& days,
                                   std::optional<double> iv_tick, const std::string& history_source);

}  // namespace velmora
