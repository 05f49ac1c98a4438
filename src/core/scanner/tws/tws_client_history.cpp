// SPDX-License-Identifier: GPL-3.0-or-later
// The client's historical-data requests: one request, one answer that holds every bar, or one
// error naming the request; a time limit after which the request is cancelled; and a short
// memory of answers, so that an identical request is never sent twice within TWS's pacing
// window (one still under way shares its answer).

#include <stdexcept>

#include "core/scanner/tws/encoder.h"
#include "core/scanner/tws/error_codes.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora::tws {

namespace {

// Requests under way sit in history_ by id, finished bars in history_cache_ by key.
// req_historical_data returns a shared HistoryAnswer without waiting; history_answered or
// expire_history later fills that same object and sets done, so callers watch the answer they
// hold. Answers with a failure stay out of the cache, so a refused or timed-out request can be
// sent again.
std::string request_key(const Contract& c, const HistoricalRequest& q) {
    // NUL keeps neighbouring fields apart: without it, symbol "AB" with type "C" and symbol "A"
    // with type "BC" would share a key.
    const std::string sep(1, '\0');
    return std::to_string(c.con_id) + sep + c.symbol + sep + c.sec_type + sep + c.exchange + sep + c.currency + sep +
           q.what_to_show + sep + q.end_date_time + sep + q.bar_size + sep + q.duration + sep +
           (q.use_rth ? "1" : "0") + sep + std::to_string(q.format_date);
}

Message cause(const ErrorMessage& e) { return {MessageCode::TwsError, {{"code", e.code}, {"text", e.text}}}; }

// What an error aimed at a historical request means for its answer; nothing for an empty series.
std::optional<HistoryRefusal> refusal_of(const ErrorMessage& e) {
    switch (classify_history_error(e.code, e.text)) {
        case HistoryErrorKind::NoData:
            // No refusal here means history_answered finishes the answer with no bars and caches
            // it like a success.
            return std::nullopt;
        case HistoryErrorKind::NoPermission:
            return HistoryRefusal{HistoryFailure::NoPermission, e.code,
                                  {MessageCode::TwsHistoryNoPermission, {{"error", cause(e)}}}};
        case HistoryErrorKind::Pacing:
            return HistoryRefusal{HistoryFailure::Pacing, e.code, {MessageCode::TwsHistoryPacing, {{"error", cause(e)}}}};
        case HistoryErrorKind::Cancelled:
        case HistoryErrorKind::Refused:
            break;
    }
    return HistoryRefusal{HistoryFailure::Refused, e.code, {MessageCode::TwsHistoryRefused, {{"error", cause(e)}}}};
}

}  // namespace

std::shared_ptr<const HistoryAnswer> TwsClient::req_historical_data(const Contract& stock,
                                                                   const HistoricalRequest& request) {
    require_ready();
    const std::string key = request_key(stock, request);
    const double now = clock_.now();
    // Stale entries go before the lookup, so whatever find returns is fresh enough and needs no
    // age test.
    std::erase_if(history_cache_,
                  [now](const auto& kv) { return now - kv.second.received_at >= HISTORICAL_IDENTICAL_SECONDS; });
    if (const auto cached = history_cache_.find(key); cached != history_cache_.end()) {
        auto answer = std::make_shared<HistoryAnswer>();
        answer->bars = cached->second.bars;
        answer->done = true;
        return answer;
    }
    // Both callers then hold one object and finish together, on the first request's deadline.
    for (const auto& [id, r] : history_)
        if (r.key == key) return r.answer;

    auto answer = std::make_shared<HistoryAnswer>();
    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_historical_data(id, stock, request);
    } catch (const std::invalid_argument& e) {
        // A request the encoder rejects is answered at once, with code 0 because TWS gave none. It
        // enters neither history_ nor the cache.
        answer->failure = HistoryRefusal{HistoryFailure::Refused, 0,
                                         {MessageCode::TwsHistoryNotPossible, {{"description", std::string(e.what())}}}};
        answer->done = true;
        return answer;
    }
    send(payload);
    // Entered after send, so a send that throws leaves no request waiting. The deadline counts in
    // active_now() time and sent_at in clock_ time; the two must not be mixed.
    history_[id] = HistoryRequest{answer, key, request.what_to_show, clock_.now(), active_now() + options_.history_timeout};
    return answer;
}

void TwsClient::history_answered(int req_id, const HistoricalData* data, const ErrorMessage* error) {
    auto it = history_.find(req_id);
    // An id no longer in history_, such as one that has expired, is ignored.
    if (it == history_.end()) return;
    HistoryRequest r = std::move(it->second);
    history_.erase(it);
    if (error) r.answer->failure = refusal_of(*error);
    if (data) r.answer->bars = data->bars;
    r.answer->done = true;
    if (!r.answer->failure) history_cache_[r.key] = CachedHistory{clock_.now(), r.answer->bars};
}

// Sends nothing itself: the caller gets the ids to cancel, and `lapsed` decides from deadline and
// sending time.
std::vector<int> TwsClient::expire_history(const std::function<bool(double, double)>& lapsed) {
    std::vector<int> cancelled;
    for (auto it = history_.begin(); it != history_.end();) {
        if (!lapsed(it->second.deadline, it->second.sent_at)) {
            ++it;
            continue;
        }
        HistoryAnswer& a = *it->second.answer;
        a.failure = HistoryRefusal{
            HistoryFailure::TimedOut, 0,
            {MessageCode::TwsHistoryTimeout, {{"what", it->second.what}, {"seconds", options_.history_timeout}}}};
        a.done = true;
        ++news_;
        // The id must be read before erase, which invalidates `it` and returns the next entry.
        cancelled.push_back(it->first);
        it = history_.erase(it);
    }
    return cancelled;
}

}  // namespace velmora::tws
