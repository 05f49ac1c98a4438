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

// Used in failure texts. An option is named by symbol, expiry or month, strike and right; a
// contract of another type by its symbol alone.
std::string describe(const Contract& c) {
    std::string s = c.symbol;
    if (c.sec_type == SEC_TYPE_OPTION)
        s += " " + c.last_trade_date_or_contract_month + " " + format_short(c.strike) + " " + c.right;
    return s;
}

Message tws_error(const ErrorMessage& e) { return {MessageCode::TwsError, {{"code", e.code}, {"text", e.text}}}; }

Message in_seconds(MessageCode code, double seconds) { return {code, {{"seconds", seconds}}}; }

Message answer_too_long(Message request) {
    // The limit is shown in binary megabytes: 8,388,608 >> 20 gives 8. The nested message names
    // the request that went over it.
    return {MessageCode::TwsAnswerTooLong, {{"request", std::move(request)}, {"megabytes", MAX_ANSWER_BYTES >> 20}}};
}

}  // namespace

TwsClient::TwsClient(TwsClientOptions options)
    : options_(options),
      clock_(options.clock_scale),
      pacer_(options.messages_per_second),
      lines_(options.line_budget),
      live_(options.liveness) {}

TwsClient::~TwsClient() { disconnect(); }

// Returns once the session is confirmed, otherwise throws IbConnectionError with the socket
// closed. State left by an earlier connection is reset first, but next_req_id_ runs on, so a new
// request does not reuse an id from the previous session.
void TwsClient::connect(const std::string& host, int port, int client_id) {
    disconnect();
    // A fresh reader drops half a message left by the previous connection; its bytes would
    // otherwise be joined to the new server's first ones.
    reader_ = FrameReader{MAX_MESSAGE_BYTES};
    fatal_.reset();
    client_id_ = client_id;
    server_version_ = 0;
    // Makes process() read the first payload as the server's hello, which has a format of its own,
    // instead of passing it to decode_message().
    awaiting_hello_ = true;
    got_next_valid_id_ = got_managed_accounts_ = false;
    error_counts_.clear();
    timed_out_snapshots_ = 0;
    // lines_refused() may have lowered the budget during the last session, so the new one starts
    // again from the configured value.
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
            // An interrupt also comes back as Failed, so it is told apart here before the system's
            // error text is used.
            if (socket_.interrupted()) throw IbConnectionError(INTERRUPTED);
            throw IbConnectionError(Message{MessageCode::TwsConnectFailed, {{"description", socket_.error_text()}}});
    }
    try {
        // One deadline covers both steps of the handshake. With 10 seconds in all, a hello that
        // takes 4 leaves 6 for the session to be confirmed.
        const double deadline = active_now() + options_.handshake_timeout;
        const Message timeout_text = in_seconds(MessageCode::TwsHandshakeTimeout, options_.handshake_timeout);
        // The hello bypasses send(), which would check a message id and put a frame around it.
        send_bytes(client_hello(MIN_SERVER_VERSION, MAX_SERVER_VERSION));
        if (!pump_until(deadline, [this] { return !awaiting_hello_; })) fail(timeout_text);
        send(encode_start_api(client_id));
        if (!pump_until(deadline, [this] { return got_next_valid_id_ && got_managed_accounts_; })) fail(timeout_text);
        // Set after both confirmations because closed_text() and handle_error() use ready_ to tell
        // a failed login from a session lost later.
        ready_ = true;
        live_.start(clock_.now());
    } catch (...) {
        // Clears the requests but leaves fatal_ set, so a later call still reports why the
        // handshake failed.
        disconnect();
        throw;
    }
}

// Drops the client's share of each pending answer and quote without marking it done or ended; a
// caller still holding one sees no further change. fatal_ and history_cache_ are left alone.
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
    // Tested first because mark_fatal() also closes the socket; the other order would hide the
    // real reason behind TwsNotConnected.
    if (fatal_) throw IbConnectionError(*fatal_);
    if (!ready_ || !socket_.is_open()) throw IbConnectionError(Message{MessageCode::TwsNotConnected});
}

// Does not throw, so message handlers can call it in the middle of decoding; pump_until() throws
// at its next check. The first reason is kept, since later errors are often just consequences of
// it.
void TwsClient::mark_fatal(const Message& text) {
    if (!fatal_) fatal_ = text;
    socket_.close();
}

void TwsClient::fail(const Message& text) {
    mark_fatal(text);
    // Throws the stored reason, which may be an earlier one than the text passed in.
    throw IbConnectionError(*fatal_);
}

void TwsClient::fail_if_stuck() {
    // A request timed out with half a message in the buffer: the rest is not coming.
    if (reader_.has_partial()) fail(Message{MessageCode::TwsIncompleteMessage});
}

// Chooses the most specific cause first. The socket reports an interrupt as a closed connection,
// so that is ruled out before TWS is said to have closed it.
Message TwsClient::closed_text() const {
    if (socket_.interrupted()) return INTERRUPTED;
    if (!ready_) return {MessageCode::TwsClosedBeforeLogin, {{"client_id", client_id_}}};
    if (reader_.has_partial()) return {MessageCode::TwsClosedMidMessage};
    return {MessageCode::TwsClosedDuringScan};
}

void TwsClient::send(const std::string& payload) {
    // The id is checked against the list of permitted messages before a byte leaves. A miss is a
    // programming error and throws logic_error, not a connection error.
    const int id = outgoing_message_id(payload);
    if (std::find(SENDABLE_MESSAGE_IDS.begin(), SENDABLE_MESSAGE_IDS.end(), id) == SENDABLE_MESSAGE_IDS.end())
        throw std::logic_error("refusing to send message id " + std::to_string(id) + ": not a read-only request");
    send_bytes(frame(payload));
}

void TwsClient::send_bytes(const std::string& bytes) {
    if (fatal_) throw IbConnectionError(*fatal_);
    const double now = clock_.now();
    // Waits for the pacer's slot while still processing input, so answers can arrive, requests can
    // expire and the request maps can change inside any send. Callers must not hold iterators
    // across it. Active time stands still during an outage, so a message is held back until the
    // outage is over.
    pump_until(active_now() + (pacer_.next_slot(now) - now), nullptr);
    if (!socket_.send_all(bytes, clock_.real(options_.request_timeout))) fail(closed_text());
    // The clock is read again because both the wait and the write may have taken time; the pacer
    // must count from the moment the bytes left.
    pacer_.sent(clock_.now());
}

// The single place where input is read. Each turn checks for a fatal error and for `done`, looks
// after liveness and expiry, then sleeps in receive() until bytes come or something falls due. An
// empty `done` means that the wait ends at the deadline. It can be re-entered, because a probe or
// a cancel sent from here goes through send_bytes().
bool TwsClient::pump_until(double deadline, const std::function<bool()>& done) {
    while (true) {
        if (fatal_) throw IbConnectionError(*fatal_);
        if (done && done()) return true;
        watch_liveness();
        expire_requests();
        // Both checks are repeated because the two calls above can end requests, or run a nested
        // loop that processes messages, and so satisfy `done` or end the session.
        if (fatal_) throw IbConnectionError(*fatal_);
        if (done && done()) return true;
        const double now = clock_.now();
        const double active = live_.active(now);
        // During an outage active time stands still; the outage's own limit wakes the loop.
        if (!live_.in_outage() && active >= deadline) return false;
        double until = deadline;
        // An overdue request that still waits for a probe's answer has a deadline in the past;
        // raising it to the current active time keeps the wait from becoming negative.
        if (const auto next = next_deadline()) until = std::min(until, std::max(*next, active));
        // Converts active time to clock time. With now 100, active 90, a deadline of 95 and a
        // request due at 92, `until` is 92 and `wake` is 102. If the next liveness check is at
        // 101, the wait is 1 second. In an outage that check alone sets the wake time.
        double wake = live_.in_outage() ? now : now + (until - active);
        if (const auto next = live_.next_check()) wake = live_.in_outage() ? *next : std::min(wake, *next);
        std::string bytes;
        const auto r = socket_.receive(bytes, clock_.real(wake - now));
        if (r == TcpSocket::ReadResult::TimedOut) continue;
        if (r == TcpSocket::ReadResult::Closed) fail(closed_text());
        // Any bytes count as a sign of life, even when they do not yet complete a message.
        live_.received(clock_.now());
        try {
            reader_.append(bytes);
            // One read may hold several messages. They are all handled before `done` is tested
            // again, unless one of them marks the session fatal; the messages behind it are then
            // left unread.
            std::string payload;
            while (!fatal_ && reader_.next(payload)) process(payload);
        } catch (const ProtocolError& e) {
            fail({MessageCode::TwsMalformedMessage, {{"detail", e.what()}}});
        }
    }
}

void TwsClient::watch_liveness() {
    const double now = clock_.now();
    // fail() does not return, so the failing cases below need no break and cannot run into each
    // other.
    switch (live_.check(now)) {
        case Liveness::Verdict::Fine:
            return;
        case Liveness::Verdict::SendProbe:
            send_probe();
            return;
        case Liveness::Verdict::Silent:
            fail({MessageCode::TwsSilent, {{"seconds", std::llround(std::max(0.0, now - live_.last_received()))}}});
        case Liveness::Verdict::OutagesTooLong:
            fail(in_seconds(MessageCode::TwsOutagesTooLong, live_.limits().total_outage));
        case Liveness::Verdict::OutageTooLong:
            fail(in_seconds(MessageCode::TwsOutageTooLong, live_.limits().restore_timeout));
    }
}

void TwsClient::send_probe() {
    // Recorded before sending, because send() pumps and so comes back to watch_liveness(); that
    // nested check must already find the probe pending.
    live_.probe_sent(clock_.now());
    send(encode_req_current_time());
}

// A request may time out by itself if something arrived after it was sent, which shows that TWS is
// alive, or if an outage explains the silence. Arrival at exactly the sending time does not count.
bool TwsClient::may_expire(double sent_at) const {
    return live_.last_received() > sent_at || live_.in_outage();
}

void TwsClient::confirm_alive_since(double sent_at) {
    if (may_expire(sent_at)) return;
    if (!live_.probe_pending()) send_probe();
    // Ends with the answer (or any other message), or fails once the probe's time is up.
    pump_until(active_now() + 2.0 * live_.limits().probe_timeout, [this] { return !live_.probe_pending(); });
}

// The earliest active time at which a request gives up, or nothing if none can. Streaming quotes
// also carry a deadline but are skipped, as they run until cancelled or refused.
std::optional<double> TwsClient::next_deadline() const {
    std::optional<double> next;
    const auto earlier = [&](double d) {
        if (!next || d < *next) next = d;
    };
    for (const auto& [id, r] : details_) earlier(r.deadline);
    for (const auto& [id, r] : chains_) earlier(r.deadline);
    for (const auto& [id, r] : market_data_)
        if (r.snapshot) earlier(r.deadline);
    return next;
}

void TwsClient::expire_requests() {
    const double active = active_now();
    const auto next = next_deadline();
    // Sending a cancel or a probe below pumps and calls this method again; the flag makes that
    // nested call return at once.
    if (expiring_ || !next || *next > active) return;
    // A request timed out with half a message in the buffer and nothing arriving any more: the
    // rest is not coming. While bytes still arrive, only the request is over.
    if (clock_.now() - live_.last_received() >= live_.limits().probe_timeout) fail_if_stuck();
    expiring_ = true;
    bool probe = false;
    // True ends the request now. One that is overdue but has seen no input since it was sent stays
    // in its map and asks for a probe instead.
    const auto lapsed = [&](double deadline, double sent_at) {
        if (deadline > active) return false;
        if (may_expire(sent_at)) return true;
        probe = true;
        return false;
    };
    // Ends the requests of one kind whose time is up, each with its failure.
    const auto expire = [&](auto& requests, const auto& timeout) {
        for (auto it = requests.begin(); it != requests.end();) {
            if (!lapsed(it->second.deadline, it->second.sent_at)) {
                ++it;
                continue;
            }
            it->second.answer->failure = timeout(it->second);
            it->second.answer->done = true;
            // Expiry counts as news, so wait_for_news() returns although no message came in.
            ++news_;
            it = requests.erase(it);
        }
    };
    expire(details_, [](const DetailsRequest& r) { return Message{MessageCode::TwsDetailsTimeout, {{"contract", r.what}}}; });
    expire(chains_, [](const ChainRequest& r) { return Message{MessageCode::TwsChainTimeout, {{"symbol", r.symbol}}}; });
    // The ids are collected first because end_market_data() erases from the map this loop walks.
    std::vector<int> snapshots;
    for (const auto& [id, r] : market_data_)
        if (r.snapshot && lapsed(r.deadline, r.sent_at)) snapshots.push_back(id);
    for (int id : snapshots) {
        // Keep whatever ticks arrived, free the line, and tell TWS to drop it too.
        market_data_.at(id).quote->timed_out = true;
        end_market_data(id);
        ++timed_out_snapshots_;
        ++news_;
    }
    try {
        // Cancels go out after all map changes are done, since each send may process messages that
        // alter the same maps.
        for (int id : snapshots) send(encode_cancel_mkt_data(id));
        // Nothing at all arrived since such a request left: TWS must answer a probe, or the
        // session ends as silent.
        if (probe && !live_.probe_pending()) send_probe();
    } catch (...) {
        // connect() does not reset this flag; left set, it would stop requests from expiring in
        // the next session too.
        expiring_ = false;
        throw;
    }
    expiring_ = false;
}

void TwsClient::process(const std::string& payload) {
    // Counts each payload, including those handle() ignores, so a return from wait_for_news() does
    // not promise that a given answer has changed.
    ++news_;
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
    // Kept aside because the decoded message no longer knows its size, which handle() adds up
    // against the limit for one answer.
    payload_bytes_ = payload.size();
    handle(decode_message(payload, server_version_));
}

// Routes a decoded message to the request with its id. An id that is not in the map, such as a
// late tick for a cancelled line, is dropped silently.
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
                if (auto it = details_.find(m.req_id); it != details_.end()) {
                    DetailsRequest& r = it->second;
                    // The sum runs over all messages of the request. Eight payloads of 1,048,576
                    // bytes reach the limit exactly and still pass; one byte more ends the
                    // request.
                    r.bytes += payload_bytes_;
                    if (r.bytes > MAX_ANSWER_BYTES) {
                        // The partial list is emptied so that it cannot be taken for a whole
                        // answer. The caller may hold the answer for long, hence the request to
                        // release its memory as well.
                        r.answer->contracts.clear();
                        r.answer->contracts.shrink_to_fit();
                        r.answer->failure = answer_too_long({MessageCode::TwsDetailsRequest, {{"contract", r.what}}});
                        r.answer->done = true;
                        // Erasing destroys what `r` refers to, so the handler must leave right
                        // after it.
                        details_.erase(it);
                        return;
                    }
                    Contract c = m.details.contract;
                    c.exchange = r.exchange;  // the exchange asked for (SMART) stays
                    r.answer->contracts.push_back(std::move(c));
                }
            } else if constexpr (std::is_same_v<T, ContractDataEnd>) {
                if (auto it = details_.find(m.req_id); it != details_.end()) {
                    it->second.answer->done = true;
                    details_.erase(it);
                }
            } else if constexpr (std::is_same_v<T, SecDefOptParams>) {
                if (auto it = chains_.find(m.req_id); it != chains_.end()) {
                    ChainRequest& r = it->second;
                    r.bytes += payload_bytes_;
                    std::optional<Message> broken;
                    if (r.bytes > MAX_ANSWER_BYTES)
                        broken = answer_too_long({MessageCode::TwsChainRequest, {{"symbol", r.symbol}}});
                    else if (m.chain.expirations.size() > MAX_CHAIN_EXPIRIES || m.chain.strikes.size() > MAX_CHAIN_STRIKES)
                        broken = Message{MessageCode::TwsChainTooLarge,
                                         {{"symbol", r.symbol},
                                          {"exchange", m.chain.exchange},
                                          {"expiries", m.chain.expirations.size()},
                                          {"strikes", m.chain.strikes.size()},
                                          {"max_expiries", MAX_CHAIN_EXPIRIES},
                                          {"max_strikes", MAX_CHAIN_STRIKES}}};
                    // The total size and the size of a single chain are both limited. Either
                    // breach discards the chains already collected and ends the request with a
                    // failure.
                    if (broken) {
                        r.answer->chains.clear();
                        r.answer->failure = *broken;
                        r.answer->done = true;
                        chains_.erase(it);
                        return;
                    }
                    r.answer->chains.push_back(m.chain);
                }
            } else if constexpr (std::is_same_v<T, SecDefOptParamsEnd>) {
                if (auto it = chains_.find(m.req_id); it != chains_.end()) {
                    it->second.answer->done = true;
                    chains_.erase(it);
                }
            } else if constexpr (std::is_same_v<T, HistoricalData>) {
                // The first outcome stands: data after an error is ignored here, and
                // handle_error() stores no error once data is there.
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

// Account requests get the first look. Otherwise the id is looked up in the four maps, and whether
// it belongs to an open request helps to classify the code. A negative id names no request.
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
        // The entry stays in history_ with its error instead of being erased. An error that comes
        // after the data skips this branch and changes nothing in the switch below.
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
            // Before login a lost connection ends the attempt. Later it starts an outage, and a
            // repeated report during that outage neither moves its start nor gives a second
            // notice.
            if (!ready_) {
                mark_fatal({MessageCode::TwsConnectivityLost});
            } else if (!live_.in_outage()) {
                live_.outage_began(clock_.now());
                notice(in_seconds(MessageCode::TwsOutageBegan, live_.limits().restore_timeout));
            }
            return;
        // Gives no notice if no outage was running. The length is rounded to tenths: 12.34 seconds
        // becomes 123.4, then 123, and is shown as 12.3.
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
            // Without a market-data request of that id, the code is treated below as an ordinary
            // refusal of whichever request it names.
            if (market != market_data_.end()) {
                lines_refused(e);
                return;
            }
            [[fallthrough]];
        case ErrorKind::NotFound:
        case ErrorKind::NoData: {
            const bool not_found = e.code == code::NO_SECURITY_DEFINITION;
            if (details != details_.end()) {
                // Not found: an answer without contracts.
                if (!not_found)
                    details->second.answer->failure =
                        Message{MessageCode::TwsDetailsRefused, {{"contract", details->second.what}, {"error", tws_error(e)}}};
                details->second.answer->done = true;
                details_.erase(details);
            } else if (chains != chains_.end()) {
                // As with contract details, an unknown security gives a finished answer without a
                // failure; other codes set the failure before `done`.
                if (!not_found)
                    chains->second.answer->failure =
                        Message{MessageCode::TwsChainRefused, {{"symbol", chains->second.symbol}, {"error", tws_error(e)}}};
                chains->second.answer->done = true;
                chains_.erase(chains);
            } else if (market != market_data_.end()) {
                market->second.quote->error_code = e.code;
                end_market_data(e.id);
            }
            return;
        }
    }
}

// The id must belong to an open market-data request, as .at() throws otherwise.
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

// Marks the quote ended, returns its line and forgets the request. A second call for the same id
// does nothing, so a line is not given back twice.
void TwsClient::end_market_data(int req_id) {
    auto it = market_data_.find(req_id);
    if (it == market_data_.end()) return;
    it->second.quote->ended = true;
    lines_.give_back();
    market_data_.erase(it);
}

std::shared_ptr<const ContractAnswer> TwsClient::req_contract_details(const Contract& contract) {
    require_ready();
    auto answer = std::make_shared<ContractAnswer>();
    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_contract_data(id, contract, server_version_);
    } catch (const std::invalid_argument& e) {
        // A contract that cannot be encoded yields an answer that is already done and carries the
        // reason; nothing is sent and no deadline starts.
        answer->failure = text_message(e.what());
        answer->done = true;
        return answer;
    }
    send(payload);
    // Registered after the send, so waiting for a slot does not use up the time limit, and a
    // failed send leaves no entry. No answer can be missed, as nothing reads the socket between
    // the write and this line. Sent at active time 100 with a limit of 20, the request is due at
    // 120, with outage time not counted.
    details_[id] = DetailsRequest{answer, describe(contract), contract.exchange, clock_.now(),
                                  active_now() + options_.request_timeout};
    return answer;
}

void TwsClient::req_market_data_type(int market_data_type) {
    require_ready();
    std::string payload;
    try {
        payload = encode_req_market_data_type(market_data_type);
    } catch (const std::invalid_argument& e) {
        // There is no answer object to carry the reason here, so a bad type is thrown to the
        // caller.
        throw IbError(text_message(e.what()));
    }
    send(payload);
    // Changed once the request has left, so a failed send keeps the old type. Quotes copy it when
    // they are requested and are not updated afterwards.
    requested_type_ = market_data_type;
}

QuoteStream TwsClient::req_mkt_data(const Contract& contract, const std::string& generic_tick_list, bool snapshot) {
    require_ready();
    const int id = next_req_id_++;
    auto quote = std::make_shared<Quote>();
    quote->live_only = requested_type_ == market_data::LIVE;
    std::string payload;
    try {
        payload = encode_req_mkt_data(id, contract, generic_tick_list, snapshot);
    } catch (const std::invalid_argument&) {
        // Returned as already ended, with no line taken and nothing sent.
        quote->ended = true;
        return QuoteStream{id, quote};
    }
    send(payload);
    // Counted once it has left: a refusal of an earlier request that arrives while this one
    // waits for its slot must not count it among the lines TWS allowed.
    market_data_[id] = MarketData{quote, snapshot, clock_.now(), active_now() + options_.snapshot_timeout};
    // The budget is not tested here; callers must look at free_market_data_lines() before asking.
    lines_.take();
    return QuoteStream{id, quote};
}

void TwsClient::cancel_mkt_data(const QuoteStream& stream) {
    require_ready();
    auto it = market_data_.find(stream.req_id);
    // Ended or refused by TWS: nothing left to cancel.
    if (it == market_data_.end()) return;
    // The entry goes before the cancel is sent, because send() may process ticks or expire
    // snapshots meanwhile. The quote's `ended` flag is left as it is, unlike in end_market_data().
    lines_.give_back();
    market_data_.erase(it);
    send(encode_cancel_mkt_data(stream.req_id));
}

std::shared_ptr<const ChainAnswer> TwsClient::req_sec_def_opt_params(const std::string& underlying_symbol,
                                                                     const std::string& fut_fop_exchange,
                                                                     const std::string& underlying_sec_type,
                                                                     long long underlying_con_id) {
    require_ready();
    auto answer = std::make_shared<ChainAnswer>();
    const int id = next_req_id_++;
    std::string payload;
    try {
        payload = encode_req_sec_def_opt_params(id, underlying_symbol, fut_fop_exchange, underlying_sec_type,
                                                underlying_con_id);
    } catch (const std::invalid_argument& e) {
        answer->failure = text_message(e.what());
        answer->done = true;
        return answer;
    }
    send(payload);
    chains_[id] = ChainRequest{answer, underlying_symbol, clock_.now(), active_now() + options_.request_timeout};
    return answer;
}

void TwsClient::wait_for_news(double seconds) {
    require_ready();
    // Only what happens after this point counts as news. Messages handled during an earlier send
    // are already included, so callers should look at their answers before they wait.
    const long long before = news_;
    pump_until(active_now() + seconds, [&] { return news_ != before; });
}

double TwsClient::send_delay() const {
    const double now = clock_.now();
    // Zero when a message could leave at once; otherwise the clock seconds until the next slot.
    return std::max(0.0, pacer_.next_slot(now) - now);
}

void TwsClient::wait(double seconds) {
    require_ready();
    // With no condition to meet, this lasts the full time, and longer in an outage because active
    // time then stands still. A session that ends meanwhile throws.
    pump_until(active_now() + seconds, nullptr);
}

}  // namespace velmora::tws
