// SPDX-License-Identifier: GPL-3.0-or-later
#include "tws_sim/sim_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "core/support/number_format.h"
#include "core/scanner/tws/encoder.h"
#include "core/scanner/tws/messages.h"

namespace velmora::sim {

namespace {

// The length is given because the closing NUL is part of the greeting; built from the bare
// literal, the view would stop after "API".
constexpr std::string_view API_GREETING("API\0", 4);
// Output is sent at the end of each turn of the loop, or once this much has gathered.
constexpr std::size_t FLUSH_BYTES = 1 << 20;
// Span of the sliding window in which on_message counts a client's messages.
constexpr double RATE_WINDOW_SECONDS = 1.0;
constexpr int CONTRACT_DATA_VERSION = 8;
// Shared by the price, size and generic tick messages built below.
constexpr int TICK_VERSION = 6;
constexpr int ERR_MSG_VERSION = 2;
// Taken off and added to the spot price: a spot of 187.25 is quoted 187.24 bid, 187.26 ask.
constexpr double STOCK_HALF_SPREAD = 0.01;
constexpr int QUOTE_SIZE = 10;
constexpr int STOCK_QUOTE_SIZE = 300;
constexpr long long STOCK_VOLUME = 1250000;
constexpr int VOLUME = 8;
// IB's "unset" double as TWS writes it (Java's spelling of DBL_MAX).
constexpr const char* UNSET_DOUBLE = "1.7976931348623157E308";

using tws::MessageBuilder;

// "20250117" gives "202501"; a string of six characters or fewer comes back whole.
std::string compact_month(const std::string& yyyymmdd) { return yyyymmdd.substr(0, 6); }

// The delayed tick TWS sends in place of a live one.
int delayed_twin(int live_tick) {
    constexpr int DELAYED_VOLUME = 74;
    switch (live_tick) {
        case tws::tick::BID: return tws::tick::DELAYED_BID;
        case tws::tick::ASK: return tws::tick::DELAYED_ASK;
        case tws::tick::LAST: return tws::tick::DELAYED_LAST;
        case tws::tick::CLOSE: return tws::tick::DELAYED_CLOSE;
        case VOLUME: return DELAYED_VOLUME;
        case tws::tick::BID_OPTION_COMPUTATION: return tws::tick::DELAYED_BID_OPTION_COMPUTATION;
        case tws::tick::ASK_OPTION_COMPUTATION: return tws::tick::DELAYED_ASK_OPTION_COMPUTATION;
        case tws::tick::MODEL_OPTION_COMPUTATION: return tws::tick::DELAYED_MODEL_OPTION_COMPUTATION;
        // A tick without a delayed twin in this table keeps its live number, so callers can map a
        // tick without checking first.
        default: return live_tick;
    }
}

std::string connection_time() {
    char buf[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(buf, sizeof buf, "%Y%m%d %H:%M:%S", &local);
    return std::string(buf) + " UTC";
}

}  // namespace

// client_id_taken is how start_api learns whether another connection holds an id, since a session
// knows only its own.
Session::Session(int fd, int number, const Market& market, const tws::Clock& clock,
                 std::function<bool(int)> client_id_taken, HistoryPacing& pacing)
    : fd_(fd),
      number_(number),
      market_(market),
      clock_(clock),
      client_id_taken_(std::move(client_id_taken)),
      pacing_(pacing) {}

// The lowest output step: it neither frames the bytes nor looks at silent_ or holding_, which is
// why the deliberately broken answers in option_chain use it directly. Once closing_ is set
// nothing more is queued, so a last message has to be sent before that flag is raised.
void Session::send_raw(std::string_view bytes) {
    if (closing_) return;
    out_.append(bytes);
    // Keeps the endless answers from piling up in memory: with frames of a little over 200000
    // bytes, the sixth passes the limit and the buffer is written out.
    if (out_.size() >= FLUSH_BYTES) flush();
}

void Session::flush() {
    // Everything answered in one turn of the loop leaves in one go, as TWS's own output does; a
    // send per message would make a slow simulator read its client's messages late and in bursts.
    // What was written before the session decided to close still leaves (half a message, say).
    std::string_view bytes(out_);
    // send() may take only part of the bytes, so the view is moved past what was accepted and the
    // rest is tried again.
    while (!bytes.empty() && !send_failed_) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the whole process, and the other sessions with it.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else send_failed_ = closing_ = true;
    }
    // The buffer is emptied after a failure too, so bytes that could not be delivered are dropped
    // and not tried again.
    out_.clear();
}

// Frames a payload but ignores silence and holding. The connectivity notices need this, because
// they have to go out while ordinary answers are held back.
void Session::send_now(const std::string& payload) { send_raw(tws::frame(payload)); }

// The ordinary way out for answers. A silent session drops them; during an outage they wait in
// held_ in the order they were made, until end_blip or send_due replays them.
void Session::send(const std::string& payload) {
    if (silent_) return;
    if (holding_) held_.push_back(payload);
    else send_now(payload);
}

namespace {
std::string error_payload(int server_version, int id, int code, const std::string& text) {
    MessageBuilder m;
    m.add(tws::in::ERR_MSG).add(ERR_MSG_VERSION).add(id).add(code).add(text);
    // This trailing field belongs to the message only from that server version on; clients that
    // agreed on a lower one do not expect it.
    if (server_version >= tws::SV_ADVANCED_ORDER_REJECT) m.add("");
    return m.payload();
}
}  // namespace

// Goes through send, so an error is dropped or held just like an answer. An id of -1 marks one
// that belongs to no particular request.
void Session::error(int id, int code, const std::string& text) { send(error_payload(server_version_, id, code, text)); }

// Decides whether the current message stays unanswered. on_message has already counted it in
// received_, so with a count of 3 the first two messages of that kind are answered and the third
// is not.
bool Session::falls_silent(int id) {
    if (silent_) return true;
    const auto& q = market_.silence;
    if (!q || id != q->message || received_[id] < q->count) return false;
    // When the silence covers everything, silent_ latches for the rest of the session. Answers
    // already waiting are thrown away as well, or they would still surface later through send_due.
    if (!q->only_that_message) {
        silent_ = true;
        delayed_.clear();
        held_.clear();
    }
    return true;
}

// Needs market_.blip to be set, which on_message checks. blip_done_ limits it to one outage per
// session.
void Session::begin_blip() {
    blip_done_ = true;
    send_now(error_payload(server_version_, -1, 1100, "Connectivity between IB and Trader Workstation has been lost."));
    holding_ = true;
    // A restore_code of 0 sets no time, so this outage has no end of its own and answers keep
    // gathering in held_.
    if (market_.blip->restore_code != 0) restore_at_ = clock_.now() + market_.blip->restore_after_seconds;
}

void Session::end_blip() {
    // Must be cleared, or next_due would keep reporting a time already past and send_due would end
    // the same outage again.
    restore_at_.reset();
    holding_ = false;
    // With 1101 the subscriptions are gone too: lines_ is emptied, so the client can ask again
    // under the same ids without a duplicate error. Other codes take the path below, which keeps
    // the lines and replays what was held.
    if (market_.blip->restore_code == 1101) {
        held_.clear();  // the data is lost
        lines_.clear();
        delayed_.clear();
        send_now(error_payload(server_version_, -1, 1101,
                               "Connectivity between IB and Trader Workstation has been restored - data lost."));
        return;
    }
    send_now(error_payload(server_version_, -1, 1102,
                           "Connectivity between IB and Trader Workstation has been restored - data maintained."));
    // Taken out of held_ before sending, so the member is already empty for the next outage. The
    // replay follows the restored notice and keeps the original order.
    std::vector<std::string> held;
    held.swap(held_);
    for (const auto& p : held) send_now(p);
}

// Queues a payload for delay seconds from now by the session's clock. ends_line says that sending
// it also frees the market data line req_id, as the end of a snapshot does.
void Session::later(double delay, int req_id, std::string payload, bool ends_line) {
    delayed_.emplace(clock_.now() + delay, Delayed{req_id, std::move(payload), ends_line});
}

// The earliest of the three timers, or nothing when none is set. With a restore at 12.0, no flap
// and a delayed answer at 11.5, the result is 11.5.
std::optional<double> Session::next_due() const {
    std::optional<double> due = restore_at_;
    if (flap_at_ && (!due || *flap_at_ < *due)) due = flap_at_;
    if (!delayed_.empty() && (!due || delayed_.begin()->first < *due)) due = delayed_.begin()->first;
    return due;
}

void Session::send_due() {
    // Read once, so every timer in this pass is judged against the same moment.
    const double now = clock_.now();
    // Outages are settled before the delayed answers are looked at, so answers due at the moment
    // of restoration go straight out and follow the replayed ones.
    if (restore_at_ && *restore_at_ <= now) end_blip();
    if (flap_at_ && *flap_at_ <= now) {
        // The flag starts the cycle with an outage and then alternates. Starting at 10 with 2
        // seconds down and 3 up, and called on time, this sends 1100 at 10, 1102 at 12 and 1100
        // again at 15.
        flap_down_ = !flap_down_;
        if (flap_down_) {
            send_now(error_payload(server_version_, -1, 1100, "Connectivity between IB and Trader Workstation has been lost."));
            holding_ = true;
            flap_at_ = now + market_.flapping->down_seconds;
        } else {
            send_now(error_payload(server_version_, -1, 1102,
                                   "Connectivity between IB and Trader Workstation has been restored - data maintained."));
            holding_ = false;
            std::vector<std::string> held;
            held.swap(held_);
            for (const auto& p : held) send_now(p);
            // Counted from now and not from the planned time, so a late call moves the rest of the
            // cycle back with it.
            flap_at_ = now + market_.flapping->up_seconds;
        }
    }
    while (!delayed_.empty() && delayed_.begin()->first <= now && !closing_) {
        // Copied out first, because erasing the entry destroys the payload that is about to be
        // sent.
        const Delayed d = delayed_.begin()->second;
        delayed_.erase(delayed_.begin());
        // Uses send, not send_now: an answer that falls due during an outage moves to held_ and
        // waits for the restoration.
        send(d.payload);
        // A finished snapshot gives its line back, so its id can be used again and it no longer
        // counts towards the limit.
        if (d.ends_line) lines_.erase(d.req_id);
        // Once a historical answer has been released it can no longer be cancelled. For an id with
        // no pending query this does nothing.
        history_pending_.erase(d.req_id);
    }
}

// Takes bytes as they come from the socket, cut at any point. The greeting is gathered first, then
// come framed messages: one hello, and requests after it.
void Session::on_bytes(std::string_view bytes) {
    if (!greeted_) {
        greeting_.append(bytes);
        // Fewer than four bytes cannot be judged yet; they stay in greeting_ until the next call
        // adds to them.
        if (greeting_.size() < API_GREETING.size()) return;
        if (greeting_.compare(0, API_GREETING.size(), API_GREETING) != 0) {
            closing_ = true;  // not an API client
            return;
        }
        greeted_ = true;
        // Whatever followed the greeting in the same read already belongs to the first frame. The
        // view points into greeting_, so that string must stay untouched until reader_ has taken
        // the bytes.
        bytes = std::string_view(greeting_).substr(API_GREETING.size());
    }
    try {
        reader_.append(bytes);
        std::string payload;
        // One read can hold several messages, or only part of one. closing_ is tested each time so
        // that nothing is handled after a message that ended the session.
        while (!closing_ && reader_.next(payload)) {
            if (!hello_done_) on_hello(payload);
            else on_message(payload);
        }
    } catch (const tws::ProtocolError&) {
        closing_ = true;  // TWS drops clients that break the framing
    }
    greeting_.clear();
}

void Session::on_hello(const std::string& payload) {
    // "v157..178", possibly followed by " +PACEAPI".
    int lo = 0, hi = 0;
    // Both numbers must be found and be in order. "v157..178" gives 157 and 178, and text after
    // the second number is ignored.
    if (std::sscanf(payload.c_str(), "v%d..%d", &lo, &hi) != 2 || hi < lo) {
        closing_ = true;
        return;
    }
    hello_done_ = true;
    // The client's highest version, capped by the simulated server's own: 178 against a server at
    // 176 gives 176. The payload builders then choose their fields by this number.
    server_version_ = std::min(hi, market_.server_version);
    MessageBuilder m;
    // Unlike later messages, this reply carries no message id in front.
    m.add(server_version_).add(connection_time());
    send(m.payload());
}

// Takes one request through its stages: rate count, parsing of the id, scripted silence and
// outage, rate limit, then dispatch. The order matters, because a message left unanswered on
// purpose gets no rate error either.
void Session::on_message(const std::string& payload) {
    const double now = clock_.now();
    // Entries a full second old or more leave the window, so its size is the number of messages in
    // the last second, this one included.
    recent_.push_back(now);
    while (!recent_.empty() && recent_.front() <= now - RATE_WINDOW_SECONDS) recent_.pop_front();
    max_per_second_ = std::max(max_per_second_, static_cast<int>(recent_.size()));

    std::vector<std::string_view> fields;
    try {
        // A payload that cannot be split gets an error but keeps the connection, whereas broken
        // framing in on_bytes ends it.
        fields = tws::split_fields(payload);
    } catch (const tws::ProtocolError&) {
        error(-1, 320, "Error reading request. Unable to parse field");
        return;
    }
    tws::FieldReader r(fields);
    int id = 0;
    try {
        id = r.read_int();
    } catch (const tws::ProtocolError&) {
        error(-1, 320, "Error reading request. Unable to parse field");
        return;
    }
    // Counted before any decision, so the silence and outage triggers see the current message, and
    // summary also includes requests that were refused or ignored.
    ++received_[id];
    // The first option chain request starts the flapping, and the test of flap_at_ keeps later
    // ones from restarting it. The outage itself begins at the next send_due, so this request is
    // still handled normally.
    if (id == tws::out::REQ_SEC_DEF_OPT_PARAMS && market_.flapping && !flap_at_) flap_at_ = now;
    if (falls_silent(id)) {
        ++unanswered_;
        return;
    }
    // Tested before the answer is made, so the answer to the very message that triggers the outage
    // is already held back.
    if (market_.blip && !blip_done_ && id == market_.blip->message && received_[id] == market_.blip->count)
        begin_blip();
    // A count equal to the limit still passes. Refused messages stay in the window, so a client
    // that keeps sending at that pace keeps being refused.
    if (static_cast<int>(recent_.size()) > SIM_MAX_MESSAGES_PER_SECOND) {
        ++rate_violations_;
        // The refusal names the request it drops, so that the client can end that request.
        const std::size_t id_field = id == tws::out::REQ_SEC_DEF_OPT_PARAMS ? 1 : 2;
        // Stays -1 if the field is absent or does not begin with a number, as from_chars then
        // leaves it alone. START_API is left out because its field holds a client id, not a
        // request id.
        int req = -1;
        if (id != tws::out::START_API && fields.size() > id_field)
            std::from_chars(fields[id_field].data(), fields[id_field].data() + fields[id_field].size(), req);
        error(req, 100, "Max rate of messages per second has been exceeded:max=" +
                           std::to_string(SIM_MAX_MESSAGES_PER_SECOND) + " rec=" + std::to_string(recent_.size()));
        return;
    }
    // The handlers read their fields without catching anything; a missing or malformed one ends up
    // here, and the session goes on.
    try {
        dispatch(id, r);
    } catch (const tws::ProtocolError&) {
        error(-1, 320, "Error reading request. Unable to parse field");
    }
}

void Session::dispatch(int id, tws::FieldReader& r) {
    // Handled before the test of client_id_, since this is the message that sets it.
    if (id == tws::out::START_API) return start_api(r);
    if (!client_id_) return;  // nothing is answered before the session has started
    switch (id) {
        case tws::out::REQ_CONTRACT_DATA:
            return contract_data(r);
        case tws::out::REQ_MKT_DATA:
            return market_data(r);
        case tws::out::CANCEL_MKT_DATA:
            return cancel_market_data(r);
        case tws::out::REQ_SEC_DEF_OPT_PARAMS:
            return option_chain(r);
        case tws::out::REQ_CURRENT_TIME:
            return current_time();
        case tws::out::REQ_MARKET_DATA_TYPE:
            return market_data_type(r);
        case tws::out::REQ_HISTORICAL_DATA:
            return historical_data(r);
        case tws::out::CANCEL_HISTORICAL_DATA:
            return cancel_historical_data(r);
        case tws::out::REQ_POSITIONS:
            return positions();
        case tws::out::REQ_ACCOUNT_SUMMARY:
            return account_summary(r);
        case tws::out::CANCEL_POSITIONS:
        case tws::out::CANCEL_ACCOUNT_SUMMARY:
            return;  // nothing is pushed after the first answer
        default:
            // Orders and everything else are not served here.
            error(-1, 321, "Error validating request: message " + std::to_string(id) + " is not supported");
    }
}

// Registers the client id and sends the opening messages. Until this succeeds, dispatch ignores
// other requests.
void Session::start_api(tws::FieldReader& r) {
    r.skip();  // version
    const int requested = r.read_int();
    // A repeated start is ignored: the first client id stays and the opening messages are not sent
    // twice.
    if (client_id_) return;
    if (client_id_taken_(requested)) {
        // Sent before closing_ is set, because send_raw drops everything after that; flush still
        // delivers it.
        error(-1, 326, "Unable to connect as the client id is already in use. Retry with a unique client id.");
        closing_ = true;
        return;
    }
    client_id_ = requested;
    send(MessageBuilder().add(tws::in::MANAGED_ACCTS).add(1).add(market_.account).payload());
    send(MessageBuilder().add(tws::in::NEXT_VALID_ID).add(1).add(1).payload());
    // These report a working connection although they travel as errors, and they are tied to no
    // request.
    error(-1, 2104, "Market data farm connection is OK:usfarm");
    error(-1, 2106, "HMDS data farm connection is OK:ushmds");
    error(-1, 2158, "Sec-def data farm connection is OK:secdefnj");
}

// Turns the client's contract into one known instrument, or nothing, which callers answer with
// error 200. The result points at the market's own ticker, so it must not outlive market_.
std::optional<Session::Instrument> Session::resolve(const tws::Contract& c) const {
    const Ticker* t = market_.find(c.symbol);
    // The symbol has priority; the contract id is tried only if the symbol finds nothing and the
    // id is not 0.
    if (!t && c.con_id != 0) t = market_.find_by_con_id(c.con_id);
    // A ticker with this fault exists in the market but is treated as if it did not.
    if (!t || t->fault == Fault::Unknown) return std::nullopt;
    if (c.sec_type == tws::SEC_TYPE_STOCK) return Instrument{t, false, "", 0.0, ""};
    if (c.sec_type != tws::SEC_TYPE_OPTION) return std::nullopt;
    // Both spellings are accepted and reduced to one letter: "PUT" becomes "P", while "P" stays as
    // it is.
    std::string right = c.right == "PUT" ? "P" : c.right == "CALL" ? "C" : c.right;
    // An option has to be a put or a call and also be listed, so a well-formed contract with an
    // unlisted strike or expiry is not found.
    if ((right != "P" && right != "C") || !market_.lists(*t, c.last_trade_date_or_contract_month, c.strike))
        return std::nullopt;
    return Instrument{t, true, c.last_trade_date_or_contract_month, c.strike, right};
}

namespace {
// Reads the twelve contract fields that three requests share. They are known only by position, so
// the order of these lines is the wire order, and leaving one out would shift every field after
// it.
tws::Contract read_contract(tws::FieldReader& r) {
    tws::Contract c;
    c.con_id = r.read_long();
    c.symbol = r.read_string();
    c.sec_type = r.read_string();
    c.last_trade_date_or_contract_month = r.read_string();
    c.strike = r.read_double();
    c.right = r.read_string();
    c.multiplier = r.read_string();
    c.exchange = r.read_string();
    c.primary_exchange = r.read_string();
    c.currency = r.read_string();
    c.local_symbol = r.read_string();
    c.trading_class = r.read_string();
    return c;
}
}  // namespace

void Session::contract_data(tws::FieldReader& r) {
    r.skip();  // version
    const int req = r.read_int();
    const tws::Contract c = read_contract(r);
    // An option without a strike, a right or an expiry describes many contracts, so it goes to the
    // throttled chain-wide answer. A complete one is answered at once below.
    if (c.sec_type == tws::SEC_TYPE_OPTION && (c.strike == 0.0 || c.right.empty() || c.last_trade_date_or_contract_month.empty()))
        return option_chain_details(req, c);
    const auto inst = resolve(c);
    if (!inst) {
        error(req, 200, "No security definition has been found for the request");
        return;
    }
    send(contract_payload(req, *inst));
    // Tells the client that no more contracts follow for this request.
    send(MessageBuilder().add(tws::in::CONTRACT_DATA_END).add(1).add(req).payload());
}

// Answers with each listed option that fits the fields given. An empty expiry or right and a
// strike of 0 act as wildcards.
void Session::option_chain_details(int req, const tws::Contract& c) {
    const Ticker* t = market_.find(c.symbol);
    if (!t && c.con_id != 0) t = market_.find_by_con_id(c.con_id);
    std::vector<Instrument> matches;
    if (t && t->fault != Fault::Unknown) {
        const std::string right = c.right == "PUT" ? "P" : c.right == "CALL" ? "C" : c.right;
        for (const std::string& expiry : market_.expirations()) {
            // The expiry is matched as a prefix: "202501" accepts "20250117" and "20250124", while
            // a full date accepts only itself.
            if (!c.last_trade_date_or_contract_month.empty() && expiry.rfind(c.last_trade_date_or_contract_month, 0) != 0)
                continue;
            for (double k : market_.strikes(*t)) {
                // An exact comparison, so the client has to send back a strike just as it was
                // listed.
                if (c.strike != 0.0 && k != c.strike) continue;
                for (const char* r : {"P", "C"})
                    if ((right.empty() || right == r) && market_.lists(*t, expiry, k))
                        matches.push_back(Instrument{t, true, expiry, k, r});
            }
        }
    }
    // Also covers an unknown ticker. Past this point t is not null and there is at least one
    // match, which the code below relies on.
    if (matches.empty()) {
        error(req, 200, "No security definition has been found for the request");
        return;
    }
    if (t->fault == Fault::EndlessContractData) {
        constexpr int FRAMES = 60;
        constexpr std::size_t FILLER = 200000;
        std::string payload = contract_payload(req, matches.front());
        const std::string name = t->symbol + " (SIMULATED)";
        // Swaps the long name for 200000 filler characters, so 60 frames make about 12 MB. The
        // name must be spelled as contract_payload writes it, or find would fail and replace would
        // throw.
        payload.replace(payload.find(name), name.size(), std::string(FILLER, 'X'));
        for (int f = 0; f < FRAMES && !closing_; ++f) send(payload);
        return;  // and no end
    }
    ++throttled_requests_;
    // TWS throttles chain-wide requests: their answers leave one after another at a fixed rate,
    // after those of the chain-wide requests before them.
    const double now = clock_.now();
    // Seconds between two contracts: 50 a second gives 0.02.
    const double step = 1.0 / market_.contract_details_per_second;
    // Starts behind any earlier chain-wide request still being paid out. At 10 a second, three
    // matches asked for at 100.0 leave at 100.1, 100.2 and 100.3; a request arriving at 100.1 gets
    // its first contract at 100.4.
    double at = std::max(now, throttle_free_at_);
    for (const Instrument& inst : matches) {
        at += step;
        later(at - now, req, contract_payload(req, inst), false);
    }
    // Due together with the last contract and queued after it; later takes a delay, hence the
    // subtraction from the absolute time.
    later(at - now, req, MessageBuilder().add(tws::in::CONTRACT_DATA_END).add(1).add(req).payload(), false);
    throttle_free_at_ = at;
}

// Builds one contract description. The client reads it by position, so a field that does not apply
// is sent empty or as 0 rather than left out, and only the agreed server version changes which
// fields exist.
std::string Session::contract_payload(int req, const Instrument& inst) const {
    const Ticker& t = *inst.ticker;
    const int sv = server_version_;
    MessageBuilder m;
    m.add(tws::in::CONTRACT_DATA);
    if (sv < tws::SV_SIZE_RULES) m.add(CONTRACT_DATA_VERSION);
    // The wrong symbol appears only on options; the stock itself is still described correctly.
    m.add(req).add(inst.option && t.fault == Fault::WrongSymbol ? std::string("ZZZ") : t.symbol);
    if (inst.option) {
        // With CallForPut a put is described as a call, while the local symbol and contract id
        // below still belong to the put.
        m.add(tws::SEC_TYPE_OPTION).add(inst.expiry).add(inst.strike)
            .add(t.fault == Fault::CallForPut ? std::string("C") : inst.right);
    } else {
        // Holds the places of expiry, strike and right, which a stock does not have.
        m.add(tws::SEC_TYPE_STOCK).add("").add(0.0).add("");
    }
    m.add(tws::EXCHANGE_SMART).add(tws::CURRENCY_USD);
    if (inst.option) {
        m.add(occ_symbol(t.symbol, inst.expiry, inst.right, inst.strike)).add(t.symbol).add(t.symbol);
        m.add(market_.option_con_id(t, inst.expiry, inst.strike, inst.right));
    } else {
        m.add(t.symbol).add("NMS").add("NMS").add(t.con_id);
    }
    m.add(0.01);
    if (sv < tws::SV_SIZE_RULES) m.add(1);  // mdSizeMultiplier
    m.add(inst.option ? "100" : "")
        .add("LMT,MKT,STP")
        .add("SMART,CBOE,AMEX")
        .add(1)
        .add(inst.option ? t.con_id : 0LL)
        .add(t.symbol + " (SIMULATED)")
        .add(inst.option ? "" : "NYSE")
        .add(inst.option ? compact_month(inst.expiry) : "")
        .add("")  // industry
        .add("")  // category
        .add("")  // subcategory
        .add("US/Eastern")
        .add("")  // trading hours
        .add("")  // liquid hours
        .add("")  // evRule
        .add("")  // evMultiplier
        .add(0)   // secIds
        .add(inst.option ? 2 : 1)
        .add(inst.option ? t.symbol : "")
        .add(inst.option ? tws::SEC_TYPE_STOCK : "")
        .add(inst.option ? "32" : "26")
        .add(inst.option ? inst.expiry : "")
        .add(inst.option ? "" : "COMMON");
    // Exactly this version carries a single size field; from SV_SIZE_RULES on there are three in
    // its place.
    if (sv == tws::SV_FRACTIONAL_SIZE_SUPPORT) m.add("1");
    if (sv >= tws::SV_SIZE_RULES) {
        if (inst.option) m.add("1").add("1").add("1");
        else m.add("0.0001").add("0.0001").add("100");
    }
    return m.payload();
}

// Opens a market data line and sends its first quote. The refusals all return before lines_ is
// touched, so a refused request uses up no line and its id stays free.
void Session::market_data(tws::FieldReader& r) {
    r.skip();  // version
    const int req = r.read_int();
    const tws::Contract c = read_contract(r);
    // The three extra fields are on the wire only when this flag is set.
    if (r.read_bool()) r.skip(3);  // delta-neutral contract
    const std::string generic = r.read_string();
    const bool snapshot = r.read_bool();
    const bool regulatory = r.read_bool();
    if (snapshot && (!generic.empty() || regulatory)) {
        error(req, 321, "Error validating request: snapshot market data is not applicable to generic ticks");
        return;
    }
    // Tested before the line limit, so reusing an open id is reported as a duplicate even when all
    // lines are taken. The line already open is left as it was.
    if (lines_.count(req)) {
        ++duplicate_ids_;
        error(req, 102, "Duplicate ticker id");
        return;
    }
    // With a maximum of 100, the hundredth line is accepted and the next one refused.
    if (static_cast<int>(lines_.size()) >= market_.max_market_data_lines) {
        ++line_refusals_;
        error(req, 101, "Max number of tickers has been reached");
        return;
    }
    const auto inst = resolve(c);
    if (!inst) {
        error(req, 200, "No security definition has been found for the request");
        return;
    }
    const Fault f = inst->ticker->fault;
    // NoMarketData blocks the stock and its options, NoOptionData only the options.
    if (f == Fault::NoMarketData || (inst->option && f == Fault::NoOptionData)) {
        error(req, 354, "Requested market data is not subscribed.");
        return;
    }
    // Only a stock can carry this tick; asked for on an option, it is passed over without an
    // error.
    const bool implied_vol = !inst->option && generic.find(tws::GENERIC_TICKS_IMPLIED_VOLATILITY) != std::string::npos;
    if (implied_vol && market_.refuse_implied_vol_tick) {
        error(req, 321, "Error validating request.-'bW' : cause - Incorrect generic tick list of " + generic +
                            ".  Legal ones for (STK) are: 100(Option Volume),101(Option Open Interest),"
                            "105(Average Opt Volume),165(Misc. Stats),411(rthistvol)");
        return;
    }
    // Depends on whether this is an option and on the data type the client last set through
    // market_data_type.
    const Serving how = market_.serving(inst->option, requested_market_data_type_);
    if (how.refusal != 0) {
        ++subscription_refusals_;
        error(req, how.refusal,
              "Requested market data requires additional subscription for API. See link in 'Market Data Connections "
              "dialog' for more details.Delayed market data is available.");
        return;
    }
    // A notice and not a refusal: the line is opened and the quote still follows.
    if (how.delayed_notice) error(req, 10167, "Requested market data is not subscribed. Displaying delayed market data.");
    // The line exists before any tick is sent. It stays until it is cancelled, its snapshot ends
    // or an outage loses the data.
    lines_[req] = snapshot;
    max_lines_ = std::max(max_lines_, static_cast<int>(lines_.size()));
    if (inst->option && snapshot && f == Fault::NoSnapshotAnswer) return;  // holds the line, says nothing
    send_quote(req, *inst, generic.find(tws::GENERIC_TICKS_OPEN_INTEREST) != std::string::npos, implied_vol, snapshot, how);
}

// Sends the first ticks at once and queues the late ones, open interest and the end of a snapshot.
// how decides between live and delayed tick numbers and between a full quote and the close alone.
void Session::send_quote(int req, const Instrument& inst, bool with_open_interest, bool with_implied_vol, bool snapshot,
                         const Serving& how) {
    // Translates the tick number at the last moment, so the code below can name live ticks
    // throughout.
    const auto id = [&](int live_tick) { return how.delayed_ticks ? delayed_twin(live_tick) : live_tick; };
    const auto price = [&](int type, double p, double size) {
        send(MessageBuilder().add(tws::in::TICK_PRICE).add(TICK_VERSION).add(req).add(id(type)).add(p).add(size).add(0).payload());
    };
    // Sent ahead of the prices, so the client knows which kind of data they are.
    send(MessageBuilder().add(tws::in::MARKET_DATA_TYPE).add(1).add(req).add(how.type).payload());
    send(MessageBuilder().add(tws::in::TICK_REQ_PARAMS).add(req).add(0.01).add("9c0001").add(3).payload());
    const Ticker& t = *inst.ticker;
    if (!inst.option) {
        if (how.close_only) {
            price(tws::tick::CLOSE, t.spot, 0);
        } else {
            // Rounded to cents, because subtracting 0.01 from a binary double can leave stray
            // digits.
            price(tws::tick::BID, round_half_even(t.spot - STOCK_HALF_SPREAD, 2), STOCK_QUOTE_SIZE);
            price(tws::tick::ASK, round_half_even(t.spot + STOCK_HALF_SPREAD, 2), STOCK_QUOTE_SIZE);
            price(tws::tick::LAST, t.spot, 1);
            send(MessageBuilder().add(tws::in::TICK_SIZE).add(TICK_VERSION).add(req).add(id(VOLUME)).add(STOCK_VOLUME).payload());
        }
        // Independent of close_only, and sent under its own number even when the other ticks are
        // delayed.
        if (with_implied_vol)
            send(MessageBuilder().add(tws::in::TICK_GENERIC).add(TICK_VERSION).add(req).add(tws::tick::OPTION_IMPLIED_VOL)
                     .add(implied_volatility_now(t, market_.today)).payload());
    } else {
        // A copy for this answer, which the fault below can distort without touching the market.
        OptionQuote q = market_.quote(t, inst.expiry, inst.strike, inst.right);
        if (t.fault == Fault::InsaneValues) {
            constexpr double ABSURD = 1e300;
            q.delta = 5.0;
            q.gamma = ABSURD;
            q.implied_vol = 1e6;
            // A strike of 100 gives a bid of 200 and an ask of 150, so the quote is crossed as
            // well as too high.
            q.bid = round_half_even(inst.strike * 2.0, 2);  // above the ask and the strike
            q.ask = round_half_even(inst.strike * 1.5, 2);
        }
        const bool unset = t.fault == Fault::SentinelPrices;
        if (how.close_only) {
            price(tws::tick::CLOSE, round_half_even(q.price, 2), 0);
        } else {
            // Only the bid and its size carry the unset value; the ask and the computations stay
            // normal. In an ordinary quote a bid of 0 is sent with size 0, as nobody is bidding.
            if (unset)
                send(MessageBuilder().add(tws::in::TICK_PRICE).add(TICK_VERSION).add(req).add(id(tws::tick::BID))
                         .add(UNSET_DOUBLE).add(UNSET_DOUBLE).add(0).payload());
            else
                price(tws::tick::BID, q.bid, q.bid > 0 ? QUOTE_SIZE : 0);
            price(tws::tick::ASK, q.ask, QUOTE_SIZE);
            // The three computations share volatility and greeks and differ only in the option
            // price: bid, ask or model.
            for (int type : {tws::tick::BID_OPTION_COMPUTATION, tws::tick::ASK_OPTION_COMPUTATION,
                             tws::tick::MODEL_OPTION_COMPUTATION}) {
                const double opt_price = type == tws::tick::BID_OPTION_COMPUTATION ? q.bid
                                         : type == tws::tick::ASK_OPTION_COMPUTATION ? q.ask
                                                                                     : q.price;
                send(MessageBuilder()
                         .add(tws::in::TICK_OPTION_COMPUTATION)
                         .add(req)
                         .add(id(type))
                         .add(0)
                         .add(q.implied_vol)
                         .add(q.delta)
                         .add(opt_price)
                         .add(0.0)
                         .add(q.gamma)
                         .add(q.vega)
                         .add(q.theta)
                         .add(t.spot)
                         .payload());
            }
        }
        if (with_open_interest) {
            const int tick = inst.right == "P" ? tws::tick::OPTION_PUT_OPEN_INTEREST : tws::tick::OPTION_CALL_OPEN_INTEREST;
            const long long oi = market_.open_interest(t, inst.expiry, inst.strike, inst.right);
            MessageBuilder m;
            m.add(tws::in::TICK_SIZE).add(TICK_VERSION).add(req).add(tick);
            if (unset) m.add(UNSET_DOUBLE);
            else m.add(oi);
            // Arrives after the quote and does not end the line. It cannot meet a snapshot's end,
            // since market_data refuses snapshots that ask for generic ticks.
            later(market_.open_interest_delay_seconds, req, m.payload(), false);
        }
    }
    // A snapshot is closed by this message, and sending it frees the line.
    if (snapshot)
        later(market_.snapshot_end_seconds, req, MessageBuilder().add(tws::in::TICK_SNAPSHOT_END).add(1).add(req).payload(),
              true);
}

void Session::cancel_market_data(tws::FieldReader& r) {
    r.skip();  // version
    const int req = r.read_int();
    auto it = lines_.find(req);
    if (it == lines_.end()) {
        error(req, 300, "Can't find EId with tickerId:" + std::to_string(req));
        return;
    }
    lines_.erase(it);
    // Takes back answers still waiting, or a late open interest tick would reach the client for an
    // id it has cancelled.
    std::erase_if(delayed_, [req](const auto& kv) { return kv.second.req_id == req; });
}

// Answers with one message per exchange and then an end message, unless the ticker's fault calls
// for a disturbed answer. This request has no version field, so the first read is already the
// request id.
void Session::option_chain(tws::FieldReader& r) {
    const int req = r.read_int();
    const std::string symbol = r.read_string();
    const Ticker* t = market_.find(symbol);
    if (t && t->fault == Fault::HugeMessage) {
        constexpr std::uint32_t ALMOST_16_MB = 0xFFFFF0;
        std::string prefix(4, '\0');
        // Writes the length with the highest byte first, as the framing has it: 0xFFFFF0 becomes
        // 00 FF FF F0.
        for (int i = 0; i < 4; ++i) prefix[static_cast<std::size_t>(i)] = static_cast<char>((ALMOST_16_MB >> (24 - 8 * i)) & 0xFF);
        send_raw(prefix + std::string(65536, 'x'));  // the rest never comes; the client must not wait for it
        return;
    }
    if (t && t->fault == Fault::EndlessChain) {
        constexpr int FRAMES = 2000;  // some 16 MB in all
        constexpr int EXPIRIES_PER_FRAME = 900;
        const auto expirations = market_.expirations();
        // Each frame names a new exchange, so none is a plain repeat. The loop stops early once a
        // failed send has set closing_.
        for (int f = 0; f < FRAMES && !closing_; ++f) {
            MessageBuilder m;
            m.add(tws::in::SECURITY_DEFINITION_OPTION_PARAMETER).add(req).add("EXCH" + std::to_string(f)).add(t->con_id)
                .add(t->symbol).add("100").add(EXPIRIES_PER_FRAME);
            for (int i = 0; i < EXPIRIES_PER_FRAME; ++i) m.add(expirations.front());
            m.add(1).add(t->spot);
            send(m.payload());
        }
        return;  // and no end
    }
    if (t && t->fault == Fault::CloseConnection) {
        // Sent raw, since framing would complete the prefix, and before closing_, which would
        // block it.
        send_raw(std::string("\0\0", 2));  // half a length prefix, then the line goes dead
        closing_ = true;
        return;
    }
    if (t && t->fault == Fault::ConnectivityLost) {
        error(-1, 1100, "Connectivity between IB and Trader Workstation has been lost.");
        return;
    }
    if (t && t->fault == Fault::MalformedMessage) {
        // The payload is framed correctly but ends early and has text where a number belongs, so
        // the damage shows only when the client parses it.
        send(MessageBuilder().add(tws::in::TICK_PRICE).add(TICK_VERSION).add("not-a-number").payload());
        return;
    }
    // An unknown symbol gets no error here, only the end message below: an empty chain.
    if (t && t->fault != Fault::Unknown) {
        const auto chain = [&](const std::string& exchange) {
            MessageBuilder m;
            m.add(tws::in::SECURITY_DEFINITION_OPTION_PARAMETER).add(req).add(exchange).add(t->con_id).add(t->symbol).add("100");
            auto expirations = market_.expirations();
            if (t->fault == Fault::RepeatedExpiry && exchange == tws::EXCHANGE_SMART) {
                constexpr std::size_t REPEATS = 5000;
                expirations.assign(REPEATS, expirations.front());
            }
            // Each list is preceded by its length, which is how the reader finds where the strikes
            // begin.
            m.add(static_cast<int>(expirations.size()));
            for (const auto& e : expirations) m.add(e);
            const auto strikes = market_.strikes(*t);
            m.add(static_cast<int>(strikes.size()));
            for (double k : strikes) m.add(k);
            send(m.payload());
        };
        chain("CBOE");  // TWS lists the exchanges in no particular order
        // With NoChain the other two exchanges still answer, so the client does get chains, just
        // not the one for SMART.
        if (t->fault != Fault::NoChain) chain(tws::EXCHANGE_SMART);
        chain("AMEX");
    }
    send(MessageBuilder().add(tws::in::SECURITY_DEFINITION_OPTION_PARAMETER_END).add(req).payload());
}

void Session::market_data_type(tws::FieldReader& r) {
    r.skip();  // version
    const int type = r.read_int();
    if (!tws::market_data::is_valid(type)) {
        error(-1, 321, "Error validating request: market data type " + std::to_string(type) + " is not valid");
        return;
    }
    // Applies to later requests only; lines already open are not quoted again. An invalid type
    // returns above and leaves the earlier choice in place.
    requested_market_data_type_ = type;
}

// Checks a request step by step and queues its bars for later. Refusals are counted and leave
// nothing pending.
void Session::historical_data(tws::FieldReader& r) {
    ++history_requests_;
    const int req = r.read_int();
    const tws::Contract c = read_contract(r);
    r.skip();  // includeExpired
    const std::string end = r.read_string();
    const std::string bar_size = r.read_string();
    const std::string duration = r.read_string();
    const int use_rth = r.read_int();
    const std::string what = r.read_string();
    const int format_date = r.read_int();
    const bool keep_up_to_date = r.read_bool();
    // Ties the counter to the error, so each refusal in this method shows up in summary.
    const auto refuse = [&](int code, const std::string& text) {
        ++history_refusals_;
        error(req, code, text);
    };
    const std::string hmds = "Historical Market Data Service error message:";
    const auto inst = resolve(c);
    if (!inst) return refuse(200, "No security definition has been found for the request");
    if (inst->option)
        return refuse(162, hmds + "No historical market data for " + c.symbol + "/OPT@IBVOL " + what + " 86400");
    if (bar_size != tws::BAR_SIZE_ONE_DAY || duration != tws::DURATION_ONE_YEAR || keep_up_to_date)
        return refuse(321, "Error validating request: the simulator serves a year of daily bars only");
    // Identifies a repeated query for the pacing check. The request id is left out, so asking for
    // the same bars under a new id still counts as the same query; the separators keep
    // neighbouring fields from running together.
    const std::string key = std::to_string(inst->ticker->con_id) + "|" + end + "|" + bar_size + "|" + duration + "|" +
                            std::to_string(use_rth) + "|" + what + "|" + std::to_string(format_date);
    // TWS counts the request before it looks at the permission.
    if (pacing_.too_soon(key, clock_.now())) return refuse(162, hmds + "Historical data request pacing violation");
    if (!market_.historical_data_permission)
        return refuse(162, hmds + "No market data permissions for NYSE STK");
    const auto bars = history_bars(*inst->ticker, what, market_.today);
    if (bars.empty())
        return refuse(162, hmds + "HMDS query returned no data: " + c.symbol + "@SMART " + what);
    // Marks the query as cancellable until send_due releases the answer.
    history_pending_.insert(req);
    later(market_.history_delay_seconds, req, historical_data_payload(req, bars), false);
}

void Session::cancel_historical_data(tws::FieldReader& r) {
    r.skip();  // version
    const int req = r.read_int();
    // Nothing is erased for an id that was never accepted, has been answered or was already
    // cancelled, and all of these get error 366.
    if (!history_pending_.erase(req)) {
        error(req, 366, "No historical data query found for ticker id:" + std::to_string(req));
        return;
    }
    std::erase_if(delayed_, [req](const auto& kv) { return kv.second.req_id == req; });
    // Confirms the cancellation: the client is told through the error channel, with the code that
    // historical failures use too.
    error(req, 162, "Historical Market Data Service error message:API historical data query cancelled: " + std::to_string(req));
}

void Session::current_time() {
    // Real wall-clock time in seconds since the epoch, not the session's own clock_.
    send(MessageBuilder().add(tws::in::CURRENT_TIME).add(1).add(static_cast<long long>(std::time(nullptr))).payload());
}

// One line of totals for the session, built from counters kept by the other methods.
std::string Session::summary() const {
    std::string ids;
    int total = 0;
    for (const auto& [id, n] : received_) {
        // An id received three times is listed as, for example, 9x3. Messages whose id could not
        // be read are in neither the list nor the total.
        ids += (ids.empty() ? "" : ",") + std::to_string(id) + "x" + std::to_string(n);
        total += n;
    }
    return "session " + std::to_string(number_) + " closed: " + std::to_string(total) + " messages received (ids " +
           (ids.empty() ? "none" : ids) + "), " + std::to_string(rate_violations_) + " over the rate limit (error 100), " +
           std::to_string(line_refusals_) + " refused lines (error 101), " + std::to_string(subscription_refusals_) +
           " refused for want of a subscription (error 10089), " + std::to_string(history_requests_) +
           " historical requests (" + std::to_string(history_refusals_) + " refused), at most " + std::to_string(max_lines_) +
           " lines open, " + std::to_string(unanswered_) + " left unanswered on purpose, at most " +
           std::to_string(max_per_second_) + " messages in one second, " + std::to_string(duplicate_ids_) +
           " duplicate ticker ids (error 102), " + std::to_string(throttled_requests_) +
           " chain-wide contract requests (throttled)";
}

}  // namespace velmora::sim
