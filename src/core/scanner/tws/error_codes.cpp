// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/error_codes.h"

namespace velmora::tws {

namespace {
constexpr int NOTICE_FIRST = 2100;
constexpr int NOTICE_LAST = 2199;
}  // namespace

ErrorKind classify_error(int c, bool has_request) {
    if (c >= NOTICE_FIRST && c <= NOTICE_LAST) return ErrorKind::Notice;
    switch (c) {
        case code::CLIENT_ID_IN_USE:
        case code::CONNECTIVITY_RESTORED_DATA_LOST:
        case code::SOCKET_PORT_RESET:
            return ErrorKind::ConnectionFatal;
        case code::CONNECTIVITY_LOST:
            return ErrorKind::ConnectivityLost;
        case code::CONNECTIVITY_RESTORED:
            return ErrorKind::ConnectivityRestored;
        case code::PART_NOT_SUBSCRIBED:
        case code::PART_NEEDS_API_SUBSCRIPTION:
        case code::DELAYED_DATA_DISPLAYED:
            return ErrorKind::Advisory;
        case code::NO_SECURITY_DEFINITION:
            return ErrorKind::NotFound;
        case code::CANNOT_FIND_TICKER:
            return ErrorKind::Harmless;
        case code::MAX_TICKERS_REACHED:
            return has_request ? ErrorKind::LinesExhausted : ErrorKind::Notice;
        default:
            // Anything else aimed at a request ends that request; without one it is informational.
            return has_request ? ErrorKind::NoData : ErrorKind::Notice;
    }
}

}  // namespace velmora::tws
