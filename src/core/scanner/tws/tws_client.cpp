// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/tws_client.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "core/support/number_format.h"
#include "core/scanner/tws/decoder.h"
#include "core/scanner/tws/encoder.h"
#include "core/scanner/tws/error_codes.h"

namespace velmora::tws {

namespace {

std::string describe(const Contract& c) {
    std::string s = c.symbol;
    if (c.sec_type == SEC_TYPE_OPTION)
        s += " " + c.last_trade_date_or_contract_month + " " + format_short(c.strike) + " " + c.right;
    return s;
}

Message tws_error(const ErrorMessage& e) { return {MessageCode::TwsError, {{"code", e.code}, {"text", e.text}}}; }

Message in_seconds(MessageCode code, double seconds) { return {code, {{"seconds", seconds}}}; }

}  // namespace

TwsClient::TwsClient(TwsClientOptions options)
    : options_(options),
      clock_(options.clock_scale),
      pacer_(options.messages_per_second),
      lines_(options.line_budget),
      live_(options.liveness) {}

TwsClient::~TwsClient() { disconnect(); }

void TwsClient::connect(const std::string& host, int port, int client_id) {
    disconnect();
    reader_ = FrameReader{};
    fatal_.reset();
    client_id_ = client_id;
    server_version_ = 0;
    awaiting_hello_ = true;
    got_next_valid_id_ = got_managed_accounts_ = false;
    error_counts_.clear();
    timed_out_snapshots_ = 0;
    lines_ = LineBudget(options_.line_budget);
    lines_notice_given_ = false;

    switch (socket_.connect(host, port, clock_.real(options_.connect_timeout))) {
        case TcpSocket::ConnectResult::Connected:
            break;
        case TcpSocket::ConnectResult::Refused:
            throw IbConnectionError(Message{MessageCode::TwsRefused});
        case TcpSocket::ConnectResult::TimedOut:
            throw IbConnectionError(in_seconds(MessageCode::TwsConnectTimeout, options_.connect_timeout));
        case TcpSocket::ConnectResult::HostNotFound:
            throw IbConnectionError(Message{MessageCode::TwsHostNotFound, {{"host", host}}});
        case TcpSocket::ConnectResult::Failed:
            if (socket_.interrupted()) throw IbConnectionError(INTERRUPTED);
            throw IbConnectionError(Message{MessageCode::TwsConnectFailed, {{"description", socket_.error_text()}}});
    }
    try {
        const double deadline = active_now() + options_.handshake_timeout;
        const Message timeout_text = in_seconds(MessageCode::TwsHandshakeTimeout, options_.handshake_timeout);
        send_bytes(client_hello(MIN_SERVER_VERSION, MAX_SERVER_VERSION));
        if (!pump_until(deadline, [this] { return !awaiting_hello_; })) fail(timeout_text);
        send(encode_start_api(client_id));
        if (!pump_until(deadline, [this] { return got_next_valid_id_ && got_managed_accounts_; })) fail(timeout_text);
        ready_ = true;
        live_.start(clock_.now());
    } catch (...) {
        disconnect();
        throw;
    }
}

void TwsClient::disconnect() noexcept {
    socket_.close();
    ready_ = false;
    live_.stop();
    details_.clear();
    chains_.clear();
    market_data_.clear();
    history_.clear();
    positions_ = PositionsRequest{};
    summaries_.clear();
    lines_.reset();
}

void TwsClient::require_ready() const {
    if (fatal_) throw IbConnectionError(*fatal_);
    if (!ready_ || !socket_.is_open()) throw IbConnectionError(Message{MessageCode::TwsNotConnected});
}

void TwsClient::mark_fatal(const Message& text) {
    if (!fatal_) fatal_ = text;
    socket_.close();
}

void TwsClient::fail(const Message& text) {
    mark_fatal(text);
    throw IbConnectionError(*fatal_);
}

void TwsClient::fail_if_stuck() {
    // A request timed out with half a message in the buffer: the rest is not coming.
    if (reader_.has_partial()) fail(Message{MessageCode::TwsIncompleteMessage});
}

Message TwsClient::closed_text() const {
    if (socket_.interrupted()) return INTERRUPTED;
    if (!ready_) return {MessageCode::TwsClosedBeforeLogin, {{"client_id", client_id_}}};
    if (reader_.has_partial()) return {MessageCode::TwsClosedMidMessage};
    return {MessageCode::TwsClosedDuringScan};
}

void TwsClient::send(const std::string& payload) {
    const int id = outgoing_message_id(payload);
    if (std::find(SENDABLE_MESSAGE_IDS.begin(), SENDABLE_MESSAGE_IDS.end(), id) == SENDABLE_MESSAGE_IDS.end())
        throw std::logic_error("refusing to send message id " + std::to_string(id) + ": not a read-only request");
    send_bytes(frame(payload));
}

void TwsClient::send_bytes(const std::string& bytes) {
    if (fatal_) throw IbConnectionError(*fatal_);
    const double now = clock_.now();
    pump_until(active_now() + (pacer_.next_slot(now) - now), nullptr);
    if (!socket_.send_all(bytes, clock_.real(options_.request_timeout))) fail(closed_text());
    pacer_.sent(clock_.now());
}

bool TwsClient::pump_until(double deadline, const std::function<bool()>& done) {
    while (true) {
        if (fatal_) throw IbConnectionError(*fatal_);
        if (done && done()) return true;
        watch_liveness();
        const double now = clock_.now();
        const double active = live_.active(now);
        // During an outage active time stands still; the outage's own limit wakes the loop.
        if (!live_.in_outage() && active >= deadline) return false;
        double wake = live_.in_outage() ? now : now + (deadline - active);
        if (const auto next = live_.next_check()) wake = live_.in_outage() ? *next : std::min(wake, *next);
        std::string bytes;
        const auto r = socket_.receive(bytes, clock_.real(wake - now));
        if (r == TcpSocket::ReadResult::TimedOut) continue;
        if (r == TcpSocket::ReadResult::Closed) fail(closed_text());
        live_.received(clock_.now());
        try {
            reader_.append(bytes);
            std::string payload;
            while (!fatal_ && reader_.next(payload)) process(payload);
        } catch (const ProtocolError& e) {
            fail({MessageCode::TwsMalformedMessage, {{"detail", e.what()}}});
        }
    }
}

void TwsClient::watch_liveness() {
    const double now = clock_.now();
    switch (live_.check(now)) {
        case Liveness::Verdict::Fine:
            return;
        case Liveness::Verdict::SendProbe:
            send_probe();
            return;
        case Liveness::Verdict::Silent:
            fail({MessageCode::TwsSilent, {{"seconds", std::llround(std::max(0.0, now - live_.last_received()))}}});
        case Liveness::Verdict::OutageTooLong:
            fail(in_seconds(MessageCode::TwsOutageTooLong, live_.limits().restore_timeout));
    }
}

void TwsClient::send_probe() {
    live_.probe_sent(clock_.now());
    send(encode_req_current_time());
}

void TwsClient::confirm_alive_since(double sent_at) {
    if (live_.last_received() > sent_at || live_.in_outage()) return;
    if (!live_.probe_pending()) send_probe();
    // Ends with the answer (or any other message), or fails once the probe's time is up.
    pump_until(active_now() + 2.0 * live_.limits().probe_timeout, [this] { return !live_.probe_pending(); });
}

void TwsClient::process(const std::string& payload) {
    if (awaiting_hello_) {
        const ServerHello hello = decode_server_hello(payload);
        awaiting_hello_ = false;
        const int v = hello.server_version;
        if (v < 0)
            mark_fatal({MessageCode::TwsRedirected});
        else if (v < MIN_SERVER_VERSION)
            mark_fatal({MessageCode::TwsTooOld, {{"version", v}, {"minimum", MIN_SERVER_VERSION}}});
        else if (v > MAX_SERVER_VERSION)
            mark_fatal({MessageCode::TwsUnexpectedVersion, {{"version", v}, {"maximum", MAX_SERVER_VERSION}}});
        server_version_ = v;
        return;
    }
    handle(decode_message(payload, server_version_));
}

void TwsClient::handle(const Incoming& message) {
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, TickPrice> || std::is_same_v<T, TickSize> ||
                          std::is_same_v<T, TickGeneric> || std::is_same_v<T, TickOptionComputation>) {
                if (auto it = market_data_.find(m.req_id); it != market_data_.end()) it->second.quote->apply(m);
            } else if constexpr (std::is_same_v<T, MarketDataType>) {
                if (auto it = market_data_.find(m.req_id); it != market_data_.end()) it->second.quote->apply(m);
            } else if constexpr (std::is_same_v<T, TickSnapshotEnd>) {
                if (auto it = market_data_.find(m.req_id); it != market_data_.end() && it->second.snapshot)
                    end_market_data(m.req_id);
            } else if constexpr (std::is_same_v<T, ErrorMessage>) {
                handle_error(m);
            } else if constexpr (std::is_same_v<T, NextValidId>) {
                got_next_valid_id_ = true;
            } else if constexpr (std::is_same_v<T, ManagedAccounts>) {
                got_managed_accounts_ = true;
            } else if constexpr (std::is_same_v<T, ContractData>) {
                if (auto it = details_.find(m.req_id); it != details_.end() && !it->second.done)
                    it->second.details.push_back(m.details);
            } else if constexpr (std::is_same_v<T, ContractDataEnd>) {
                if (auto it = details_.find(m.req_id); it != details_.end()) it->second.done = true;
            } else if constexpr (std::is_same_v<T, SecDefOptParams>) {
                if (auto it = chains_.find(m.req_id); it != chains_.end() && !it->second.done)
                    it->second.chains.push_back(m.chain);
            } else if constexpr (std::is_same_v<T, SecDefOptParamsEnd>) {
                if (auto it = chains_.find(m.req_id); it != chains_.end()) it->second.done = true;
            } else if constexpr (std::is_same_v<T, HistoricalData>) {
                if (auto it = history_.find(m.req_id); it != history_.end() && !it->second.error) it->second.data = m;
            } else if constexpr (std::is_same_v<T, PositionData> || std::is_same_v<T, PositionEnd> ||
                                 std::is_same_v<T, AccountSummaryRow> || std::is_same_v<T, AccountSummaryEnd>) {
                handle_account(m);
            }
            // Everything else (tick parameters, strings, time, unknown ids) carries nothing the
            // scan uses.
        },
        message);
}

void TwsClient::handle_error(const ErrorMessage& e) {
    ++error_counts_[e.code];
    if (handle_account_error(e)) return;
    auto details = e.id >= 0 ? details_.find(e.id) : details_.end();
    auto chains = e.id >= 0 ? chains_.find(e.id) : chains_.end();
    auto market = e.id >= 0 ? market_data_.find(e.id) : market_data_.end();
    auto history = e.id >= 0 ? history_.find(e.id) : history_.end();
    const bool has_request = details != details_.end() || chains != chains_.end() || market != market_data_.end() ||
                             history != history_.end();
    const ErrorKind kind = classify_error(e.code, has_request);

    // Any error aimed at a historical request ends it; which kind it was is read from it later.
    if (history != history_.end() && !history->second.data &&
        (kind == ErrorKind::NotFound || kind == ErrorKind::NoData || kind == ErrorKind::LinesExhausted)) {
        history->second.error = e;
        return;
    }

    switch (kind) {
        case ErrorKind::Advisory:
            // Kept with the quote: a scan that ends without prices can say why.
            if (market != market_data_.end()) market->second.quote->notice_code = e.code;
            return;
        case ErrorKind::Notice:
        case ErrorKind::Harmless:
            return;
        case ErrorKind::ConnectivityLost:
            if (!ready_) {
                mark_fatal({MessageCode::TwsConnectivityLost});
            } else if (!live_.in_outage()) {
                live_.outage_began(clock_.now());
                notice(in_seconds(MessageCode::TwsOutageBegan, live_.limits().restore_timeout));
            }
            return;
        case ErrorKind::ConnectivityRestored:
            if (const auto lasted = live_.outage_ended(clock_.now()))
                notice(in_seconds(MessageCode::TwsOutageEnded, std::round(*lasted * 10.0) / 10.0));
            return;
        case ErrorKind::ConnectionFatal:
            if (e.code == code::CLIENT_ID_IN_USE)
                mark_fatal({MessageCode::TwsClientIdInUse, {{"client_id", client_id_}}});
            else if (e.code == code::CONNECTIVITY_RESTORED_DATA_LOST)
                mark_fatal({MessageCode::TwsConnectivityRestoredDataLost});
            else
                mark_fatal({MessageCode::TwsReset, {{"error", tws_error(e)}}});
            return;
        case ErrorKind::LinesExhausted:
            if (market != market_data_.end()) {
                lines_refused(e);
                return;
            }
            [[fallthrough]];
        case ErrorKind::NotFound:
        case ErrorKind::NoData: {
            const bool not_found = e.code == code::NO_SECURITY_DEFINITION;
            if (details != details_.end()) {
                details->second.done = true;
                if (!not_found) details->second.error = e;
            } else if (chains != chains_.end()) {
                chains->second.done = true;
                if (!not_found) chains->second.error = e;
            } else if (market != market_data_.end()) {
                market->second.quote->error_code = e.code;
                end_market_data(e.id);
            }
            return;
        }
    }
}

void TwsClient::lines_refused(const ErrorMessage& e) {
    market_data_.at(e.id).quote->error_code = e.code;
    end_market_data(e.id);
    // TWS has no line beyond those this client holds: other windows use the rest.
    const int open = lines_.in_use();
    lines_.lower_to(open);
    if (!lines_notice_given_) {
        lines_notice_given_ = true;
        notice({MessageCode::TwsLinesLimited, {{"count", open}}});
    }
}

void TwsClient::end_market_data(int req_id) {
    auto it = market_data_.find(req_id);
    if (it == market_data_.end()) return;
    it->second.quote->ended = true;
    lines_.give_back();
    market_data_.erase(it);
}

void TwsClient::qualify(std::vector<Contract>& contracts) {
    require_ready();
    std::vector<int> ids(contracts.size(), 0);
    std::optional<Message> failure;
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        const int id = next_req_id_++;
        std::string payload;
        try {
            payload = encode_req_contract_data(id, contracts[i], server_version_);
        } catch (const std::invalid_argument& e) {
            if (!failure) failure = text_message(e.what());
            continue;
        }
        details_[id];
        ids[i] = id;
        send(payload);
        details_[id].sent_at = clock_.now();
    }
    const auto all_done = [&] {
        return std::all_of(ids.begin(), ids.end(), [&](int id) { return id == 0 || details_[id].done; });
    };
    if (!pump_until(active_now() + options_.request_timeout, all_done)) {
        fail_if_stuck();
        double last_unanswered = 0.0;
        for (int id : ids)
            if (id != 0 && !details_[id].done) last_unanswered = std::max(last_unanswered, details_[id].sent_at);
        confirm_alive_since(last_unanswered);
    }

    for (std::size_t i = 0; i < contracts.size(); ++i) {
        if (ids[i] == 0) continue;
        const DetailsRequest req = std::move(details_[ids[i]]);
        details_.erase(ids[i]);
        if (!req.done) {
            if (!failure) failure = Message{MessageCode::TwsDetailsTimeout, {{"contract", describe(contracts[i])}}};
        } else if (req.error) {
            if (!failure)
                failure = Message{MessageCode::TwsDetailsRefused,
                                  {{"contract", describe(contracts[i])}, {"error", tws_error(*req.error)}}};
        } else if (req.details.size() == 1) {
            // The answer completes the contract; the exchange asked for (SMART) stays.
            const std::string exchange = contracts[i].exchange;
            contracts[i] = req.details.front().contract;
            contracts[i].exchange = exchange;
        }
        // No answer: unknown. Several answers: ambiguous. Either way conId stays 0.
    }
    if (failure) throw IbError(*failure);
}

void TwsClient::req_market_data_type(int market_data_type) {
    require_ready();
    std::string payload;
    try {
        payload = encode_req_market_data_type(market_data_type);
    } catch (const std::invalid_argument& e) {
        throw IbError(text_message(e.what()));
    }
    send(payload);
}

QuoteStream TwsClient::req_mkt_data(const Contract& contract, const std::string& generic_tick_list) {
    require_ready();
    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_mkt_data(id, contract, generic_tick_list, false);
    } catch (const std::invalid_argument& e) {
        throw IbError(text_message(e.what()));
    }
    auto quote = std::make_shared<Quote>();
    send(payload);
    // Counted once it has left: a refusal of an earlier request that arrives while this one
    // waits for its slot must not count it among the lines TWS allowed.
    market_data_[id] = MarketData{quote, false, clock_.now()};
    lines_.take();
    return QuoteStream{id, quote};
}

void TwsClient::cancel_mkt_data(const QuoteStream& stream) {
    require_ready();
    auto it = market_data_.find(stream.req_id);
    // Ended or refused by TWS: nothing left to cancel.
    if (it == market_data_.end()) return;
    const double sent_at = it->second.sent_at;
    lines_.give_back();
    market_data_.erase(it);
    send(encode_cancel_mkt_data(stream.req_id));
    // A stream that ends without anything at all having come since it was asked for.
    confirm_alive_since(sent_at);
}

std::vector<QuotePtr> TwsClient::snapshot_quotes(const std::vector<Contract>& contracts) {
    require_ready();
    std::vector<std::shared_ptr<Quote>> quotes;
    quotes.reserve(contracts.size());
    for (std::size_t i = 0; i < contracts.size(); ++i) quotes.push_back(std::make_shared<Quote>());

    struct Pending {
        std::size_t index;
        std::optional<double> give_up;  // active time; set when first sent and kept when sent again
    };
    std::deque<Pending> queue;
    for (std::size_t i = 0; i < contracts.size(); ++i) queue.push_back({i, std::nullopt});
    std::map<int, Pending> outstanding;  // request id -> its snapshot
    double retry_at = 0.0;               // no snapshot is sent again before this active time
    const auto still_open = [&] {
        return static_cast<std::size_t>(std::count_if(outstanding.begin(), outstanding.end(),
                                                       [&](const auto& kv) { return market_data_.count(kv.first) > 0; }));
    };
    const auto give_up_unanswered = [&](std::size_t index) {
        quotes[index]->ended = true;
        ++timed_out_snapshots_;
    };

    while (true) {
        // Queue: a snapshot goes out only while a line is free (always one at a time at least).
        while (!queue.empty() && active_now() >= retry_at && (lines_.free() > 0 || still_open() == 0)) {
            Pending p = queue.front();
            queue.pop_front();
            if (p.give_up && active_now() >= *p.give_up) {
                give_up_unanswered(p.index);
                continue;
            }
            const int id = next_req_id_++;
            std::string payload;
            try {
                payload = encode_req_mkt_data(id, contracts[p.index], "", true);
            } catch (const std::invalid_argument&) {
                quotes[p.index]->ended = true;
                continue;
            }
            send(payload);
            market_data_[id] = MarketData{quotes[p.index], true, clock_.now()};
            lines_.take();
            if (!p.give_up) p.give_up = active_now() + options_.snapshot_timeout;
            outstanding[id] = p;
        }

        // Ended requests leave; those refused for want of a line queue up again, in order.
        std::vector<Pending> refused;
        for (auto it = outstanding.begin(); it != outstanding.end();) {
            if (market_data_.count(it->first)) {
                ++it;
                continue;
            }
            Quote& q = *quotes[it->second.index];
            if (q.error_code == code::MAX_TICKERS_REACHED) {
                q.ended = false;
                q.error_code.reset();
                refused.push_back(it->second);
            }
            it = outstanding.erase(it);
        }
        queue.insert(queue.begin(), refused.begin(), refused.end());
        // Refused while holding no line: TWS has none to give now, so ask again a little later.
        if (!refused.empty() && outstanding.empty()) retry_at = active_now() + LINE_RETRY_SECONDS;

        if (outstanding.empty() && queue.empty()) break;
        double wake = outstanding.empty() ? retry_at : outstanding.begin()->second.give_up.value_or(0.0);
        for (const auto& [id, p] : outstanding) wake = std::min(wake, *p.give_up);
        if (outstanding.empty() && active_now() >= wake) continue;
        const std::size_t open_before = still_open();
        pump_until(wake, [&] { return still_open() < open_before; });

        const double now = active_now();
        for (const auto& [id, p] : outstanding) {
            if (*p.give_up > now) continue;
            auto md = market_data_.find(id);
            if (md == market_data_.end()) continue;
            // Keep whatever ticks arrived, free the line, and tell TWS to drop it too.
            const double sent_at = md->second.sent_at;
            end_market_data(id);
            ++timed_out_snapshots_;
            send(encode_cancel_mkt_data(id));
            confirm_alive_since(sent_at);
        }
    }
    return {quotes.begin(), quotes.end()};
}

std::vector<OptionChain> TwsClient::req_sec_def_opt_params(const std::string& underlying_symbol,
                                                           const std::string& fut_fop_exchange,
                                                           const std::string& underlying_sec_type,
                                                           long long underlying_con_id) {
    require_ready();
    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_sec_def_opt_params(id, underlying_symbol, fut_fop_exchange, underlying_sec_type,
                                                underlying_con_id);
    } catch (const std::invalid_argument& e) {
        throw IbError(text_message(e.what()));
    }
    chains_[id];
    send(payload);
    chains_[id].sent_at = clock_.now();
    if (!pump_until(active_now() + options_.request_timeout, [&] { return chains_[id].done; })) {
        fail_if_stuck();
        confirm_alive_since(chains_[id].sent_at);
    }
    const ChainRequest req = std::move(chains_[id]);
    chains_.erase(id);
    if (!req.done) throw IbError(Message{MessageCode::TwsChainTimeout, {{"symbol", underlying_symbol}}});
    if (req.error)
        throw IbError(
            Message{MessageCode::TwsChainRefused, {{"symbol", underlying_symbol}, {"error", tws_error(*req.error)}}});
    return req.chains;
}

void TwsClient::wait(double seconds) {
    require_ready();
    pump_until(active_now() + seconds, nullptr);
}

}  // namespace velmora::tws
