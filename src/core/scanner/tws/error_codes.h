// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an ERR_MSG code means for a read-only client.

#include <string_view>

namespace velmora::tws {

namespace code {
inline constexpr int RATE_EXCEEDED = 100;
inline constexpr int MAX_TICKERS_REACHED = 101;
inline constexpr int NO_SECURITY_DEFINITION = 200;
inline constexpr int CANNOT_FIND_TICKER = 300;  // cancel of a finished request; harmless
inline constexpr int CLIENT_ID_IN_USE = 326;
inline constexpr int CONNECTIVITY_LOST = 1100;
inline constexpr int CONNECTIVITY_RESTORED_DATA_LOST = 1101;
inline constexpr int CONNECTIVITY_RESTORED = 1102;
inline constexpr int SOCKET_PORT_RESET = 1300;
// Market data the account has no subscription for.
inline constexpr int NOT_SUBSCRIBED = 354;
inline constexpr int NEEDS_API_SUBSCRIPTION = 10089;
inline constexpr int PART_NOT_SUBSCRIBED = 10090;
inline constexpr int PART_NEEDS_API_SUBSCRIPTION = 10091;
inline constexpr int DELAYED_DATA_DISPLAYED = 10167;
inline constexpr int DELAYED_DATA_NOT_ENABLED = 10168;
inline constexpr int DELAYED_DATA_NOT_ENABLED_TOO = 10186;
inline constexpr int COMPETING_SESSION = 10197;
// Historical data: the service's own errors (the text says which), and their kin.
inline constexpr int HISTORICAL_DATA_SERVICE = 162;
inline constexpr int NO_HISTORICAL_QUERY = 366;
inline constexpr int DUPLICATE_HISTORICAL_ID = 386;
inline constexpr int ERROR_READING_REQUEST = 320;
inline constexpr int ERROR_VALIDATING_REQUEST = 321;  // also: generic ticks refused on a market-data request
// REQ_POSITIONS while TWS is cut off from IB: no list follows (a notice with id -1).
inline constexpr int POSITIONS_NOT_AVAILABLE = 2151;
}  // namespace code

enum class ErrorKind {
    Notice,                // farm status and warnings (2100-2199): not a failure
    Advisory,              // the request goes on (10090, 10091, 10167, after which delayed ticks follow)
    NotFound,              // 200: the contract or chain does not exist
    NoData,                // ends that request without data (354, 10089, 10168, 10186, 10197, ...)
    LinesExhausted,        // 101: no market-data line was free for that request
    Harmless,              // 300: nothing to cancel
    ConnectivityLost,      // 1100: TWS lost IB's servers; it may come back (1102)
    ConnectivityRestored,  // 1102: back, with every request intact
    ConnectionFatal,       // the session cannot go on (326, 1101, 1300)
};

// `has_request`: the error's id names a request of this client.
ErrorKind classify_error(int code, bool has_request);

// Why a historical-data request ended without bars. TWS puts every failure of its historical
// data service under code 162 and says which in the text; the prefix of that text is in TWS's
// display language, the part after the colon is not, so only that part is read, and only as a
// hint: a 162 that names nothing known counts as refused.
enum class HistoryErrorKind {
    NoData,        // nothing in the window: an empty series
    Pacing,        // too many requests: try again later
    NoPermission,  // no market data permission for the security (162, 354, 10089, 10168, ...)
    Cancelled,     // confirms a cancel
    Refused,       // anything else: the request itself was not acceptable
};
HistoryErrorKind classify_history_error(int code, std::string_view text);

}  // namespace velmora::tws
