// SPDX-License-Identifier: GPL-3.0-or-later
// The client's historical-data request: one request, one answer that holds every bar, or one
// error naming the request; a time limit after which the request is cancelled; and a short
// memory of answers, so that an identical request is never sent twice within TWS's pacing
// window.

#include <stdexcept>

#include "core/scanner/tws/encoder.h"
#include "core/scanner/tws/error_codes.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora::tws {

namespace {

std::string request_key(const Contract& c, const HistoricalRequest& q) {
    const std::string sep(1, '\0');
    return std::to_string(c.con_id) + sep + c.symbol + sep + c.sec_type + sep + c.exchange + sep + c.currency + sep +
           q.what_to_show + sep + q.end_date_time + sep + q.bar_size + sep + q.duration + sep +
           (q.use_rth ? "1" : "0") + sep + std::to_string(q.format_date);
}

Message cause(const ErrorMessage& e) { return {MessageCode::TwsError, {{"code", e.code}, {"text", e.text}}}; }

}  // namespace

std::vector<HistoricalBar> TwsClient::req_historical_data(const Contract& stock, const HistoricalRequest& request) {
    require_ready();
    const std::string key = request_key(stock, request);
    const double now = clock_.now();
    std::erase_if(history_cache_,
                  [now](const auto& kv) { return now - kv.second.received_at >= HISTORICAL_IDENTICAL_SECONDS; });
    if (const auto cached = history_cache_.find(key); cached != history_cache_.end()) return cached->second.bars;

    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_historical_data(id, stock, request);
    } catch (const std::invalid_argument& e) {
        throw IbHistoryError(HistoryFailure::Refused, 0,
                             {MessageCode::TwsHistoryNotPossible, {{"description", std::string(e.what())}}});
    }
    history_[id];
    send(payload);
    history_[id].sent_at = clock_.now();
    const auto answered = [&] {
        const HistoryRequest& r = history_[id];
        return r.data.has_value() || r.error.has_value();
    };
    if (!pump_until(active_now() + options_.history_timeout, answered)) {
        fail_if_stuck();
        confirm_alive_since(history_[id].sent_at);
        if (!answered()) {
            history_.erase(id);
            // Still running at TWS: cancel it, so that it stops counting against TWS's limits.
            send(encode_cancel_historical_data(id));
            throw IbHistoryError(
                HistoryFailure::TimedOut, 0,
                {MessageCode::TwsHistoryTimeout, {{"what", request.what_to_show}, {"seconds", options_.history_timeout}}});
        }
    }
    HistoryRequest answer = std::move(history_[id]);
    history_.erase(id);

    std::vector<HistoricalBar> bars;
    if (answer.error) {
        const ErrorMessage& e = *answer.error;
        switch (classify_history_error(e.code, e.text)) {
            case HistoryErrorKind::NoData:
                break;  // an empty series
            case HistoryErrorKind::NoPermission:
                throw IbHistoryError(HistoryFailure::NoPermission, e.code,
                                     {MessageCode::TwsHistoryNoPermission, {{"error", cause(e)}}});
            case HistoryErrorKind::Pacing:
                throw IbHistoryError(HistoryFailure::Pacing, e.code, {MessageCode::TwsHistoryPacing, {{"error", cause(e)}}});
            case HistoryErrorKind::Cancelled:
            case HistoryErrorKind::Refused:
                throw IbHistoryError(HistoryFailure::Refused, e.code, {MessageCode::TwsHistoryRefused, {{"error", cause(e)}}});
        }
    } else {
        bars = std::move(answer.data->bars);
    }
    history_cache_[key] = CachedHistory{clock_.now(), bars};
    return bars;
}

}  // namespace velmora::tws
