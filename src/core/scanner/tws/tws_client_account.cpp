// SPDX-License-Identifier: GPL-3.0-or-later
// The account requests of TwsClient: positions and summary values, each read to its end marker
// and cancelled at once, so that no subscription outlives the call.

#include <cmath>
#include <stdexcept>

#include "core/scanner/tws/account_requests.h"
#include "core/scanner/tws/error_codes.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora::tws {

namespace {

// Whole seconds, as the user set the time limit.
long long whole_seconds(double s) { return std::llround(s); }

Message tws_error(const ErrorMessage& e) { return {MessageCode::TwsError, {{"code", e.code}, {"text", e.text}}}; }

}  // namespace

void TwsClient::handle_account(const PositionData& m) {
    // Changes pushed after the list has ended are not asked for.
    if (positions_.active && !positions_.done) positions_.rows.push_back(m);
}

void TwsClient::handle_account(const PositionEnd&) {
    if (positions_.active) positions_.done = true;
}

void TwsClient::handle_account(const AccountSummaryRow& m) {
    if (auto it = summaries_.find(m.req_id); it != summaries_.end() && !it->second.done) it->second.rows.push_back(m);
}

void TwsClient::handle_account(const AccountSummaryEnd& m) {
    // A second end for the same request (seen with group "All") finds it gone.
    if (auto it = summaries_.find(m.req_id); it != summaries_.end()) it->second.done = true;
}

bool TwsClient::handle_account_error(const ErrorMessage& e) {
    if (e.code == code::POSITIONS_NOT_AVAILABLE && positions_.active && !positions_.done) {
        positions_.done = true;
        positions_.error = e;
        return true;
    }
    const auto it = e.id >= 0 ? summaries_.find(e.id) : summaries_.end();
    if (it == summaries_.end()) return false;
    switch (classify_error(e.code, true)) {
        case ErrorKind::NotFound:
        case ErrorKind::NoData:
        case ErrorKind::LinesExhausted:
            it->second.done = true;
            it->second.error = e;
            return true;
        default:
            return false;
    }
}

std::vector<PositionData> TwsClient::req_positions() {
    require_ready();
    positions_ = PositionsRequest{};
    positions_.active = true;
    send(encode_req_positions());
    positions_.sent_at = clock_.now();
    if (!pump_until(active_now() + options_.request_timeout, [this] { return positions_.done; })) {
        fail_if_stuck();
        confirm_alive_since(positions_.sent_at);
    }
    const PositionsRequest req = std::move(positions_);
    positions_ = PositionsRequest{};
    // Also after a list that never ended: TWS would otherwise go on pushing changes.
    send(encode_cancel_positions());
    if (!req.done)
        throw IbError(Message{MessageCode::TwsPositionsTimeout,
                              {{"seconds", whole_seconds(options_.request_timeout)},
                               {"count", static_cast<long long>(req.rows.size())}}});
    if (req.error) throw IbError(Message{MessageCode::TwsPositionsUnavailable, {{"error", tws_error(*req.error)}}});
    return req.rows;
}

std::vector<AccountSummaryRow> TwsClient::req_account_summary(const std::string& group,
                                                              const std::vector<std::string>& tags) {
    require_ready();
    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_account_summary(id, group, tags);
    } catch (const std::invalid_argument& e) {
        throw IbError(e.what());
    }
    summaries_[id];
    send(payload);
    summaries_[id].sent_at = clock_.now();
    if (!pump_until(active_now() + options_.request_timeout, [&] { return summaries_[id].done; })) {
        fail_if_stuck();
        confirm_alive_since(summaries_[id].sent_at);
    }
    const SummaryRequest req = std::move(summaries_[id]);
    summaries_.erase(id);
    // A refused request holds no subscription to cancel.
    if (!req.error) send(encode_cancel_account_summary(id));
    if (!req.done)
        throw IbError(Message{MessageCode::TwsAccountSummaryTimeout,
                              {{"seconds", whole_seconds(options_.request_timeout)}}});
    if (req.error) throw IbError(Message{MessageCode::TwsAccountSummaryRefused, {{"error", tws_error(*req.error)}}});
    return req.rows;
}

}  // namespace velmora::tws
