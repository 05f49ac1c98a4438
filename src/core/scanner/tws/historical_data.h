// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Daily bars of a stock: the request (REQ_HISTORICAL_DATA), its cancel, and the one answer that
// holds every bar and also ends the request at server versions 157 to 178 (HISTORICAL_DATA).
// The series this program asks for are the stock's trades and its implied volatility.

#include <optional>
#include <string>
#include <vector>

#include "core/scanner/tws/contract.h"

namespace velmora::tws {

class FieldReader;

namespace out {
inline constexpr int REQ_HISTORICAL_DATA = 20;
inline constexpr int CANCEL_HISTORICAL_DATA = 25;
}  // namespace out
namespace in {
inline constexpr int HISTORICAL_DATA = 17;
}  // namespace in

inline constexpr const char* WHAT_TO_SHOW_TRADES = "TRADES";
inline constexpr const char* WHAT_TO_SHOW_IMPLIED_VOLATILITY = "OPTION_IMPLIED_VOLATILITY";
inline constexpr const char* BAR_SIZE_ONE_DAY = "1 day";
inline constexpr const char* DURATION_ONE_YEAR = "1 Y";
inline constexpr int FORMAT_DATE_TEXT = 1;

// One request's settings; the defaults ask for a year of daily bars up to now in regular
// trading hours. A keep-up-to-date subscription is never asked for.
struct HistoricalRequest {
    std::string what_to_show;
    std::string end_date_time;  // empty: now
    std::string bar_size = BAR_SIZE_ONE_DAY;
    std::string duration = DURATION_ONE_YEAR;
    bool use_rth = true;
    int format_date = FORMAT_DATE_TEXT;

    bool operator==(const HistoricalRequest&) const = default;
};

// A year of daily bars of one series up to now: what the volatility figures are made of.
inline HistoricalRequest daily_bars_of_a_year(const char* what_to_show) {
    HistoricalRequest r;
    r.what_to_show = what_to_show;
    return r;
}

// A bar as TWS sends it. Daily bars are dated YYYYMMDD; for implied-volatility bars open to
// close are annualised fractions, and volume, WAP and bar count mean nothing.
struct HistoricalBar {
    std::string date;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    std::optional<double> volume;
    std::optional<double> wap;
    int bar_count = 0;

    bool operator==(const HistoricalBar&) const = default;
};

struct HistoricalData {
    int req_id = 0;
    std::string start_date;  // informational texts
    std::string end_date;
    std::vector<HistoricalBar> bars;  // oldest first
};

// Payloads without length prefix; text fields must be printable ASCII (std::invalid_argument).
std::string encode_req_historical_data(int req_id, const Contract& contract, const HistoricalRequest& request);
std::string encode_cancel_historical_data(int req_id);

// The fields after the message id; a malformed or truncated message throws ProtocolError.
HistoricalData read_historical_data(FieldReader& reader);

}  // namespace velmora::tws
