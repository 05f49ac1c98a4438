// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/error_codes.h"

namespace velmora::tws {

namespace {
// Sorts TWS error codes into kinds a caller can act on. classify_error tests the notice range
// first, then single codes, and lets has_request decide what an unlisted code means.
// classify_history_error also goes by code, but for HISTORICAL_DATA_SERVICE it searches the
// message text through contains. Neither keeps any state, so the same input gives the same kind.
constexpr int NOTICE_FIRST = 2100;
constexpr int NOTICE_LAST = 2199;

// Only `text` is folded to lower case, so `part` must be given in lower case or it cannot match.
// Folding covers A to Z alone and does not depend on the locale. An empty `part` matches any text.
bool contains(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; j < part.size() && same; ++j) {
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            same = lower(text[i + j]) == part[j];
        }
        if (same) return true;
    }
    return false;
}
}  // namespace

ErrorKind classify_error(int c, bool has_request) {
    // Comes before the switch, so a code such as 2151 is a notice even when it names a request.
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

namespace velmora::tws {

HistoryErrorKind classify_history_error(int c, std::string_view text) {
    switch (c) {
        case code::HISTORICAL_DATA_SERVICE: {
            const std::size_t colon = text.find(':');
            // Cuts at the first colon: "Fehler:query returned no data" leaves "query returned no
            // data". Without a colon the whole text is searched. The tests below run in order, and
            // the first phrase found decides.
            const std::string_view hint = colon == std::string_view::npos ? text : text.substr(colon + 1);
            if (contains(hint, "pacing violation")) return HistoryErrorKind::Pacing;
            if (contains(hint, "returned no data")) return HistoryErrorKind::NoData;
            if (contains(hint, "query cancelled")) return HistoryErrorKind::Cancelled;
            if (contains(hint, "permission")) return HistoryErrorKind::NoPermission;
            return HistoryErrorKind::Refused;
        }
        case code::NOT_SUBSCRIBED:
        case code::NEEDS_API_SUBSCRIPTION:
        case code::DELAYED_DATA_NOT_ENABLED:
        case code::DELAYED_DATA_NOT_ENABLED_TOO:
        case code::COMPETING_SESSION:
            return HistoryErrorKind::NoPermission;
        case code::RATE_EXCEEDED:
            return HistoryErrorKind::Pacing;
        default:
            return HistoryErrorKind::Refused;
    }
}

}  // namespace velmora::tws
