// SPDX-License-Identifier: GPL-3.0-or-later
// The account requests of one simulated connection: every position of every account, then
// POSITION_END; the summary rows of each account for the tags asked for, then ACCOUNT_SUMMARY_END
// (twice for group "All", as TWS has been seen to do), or the failure the market file asks for.

#include <algorithm>
#include <functional>
#include <sstream>

#include "core/scanner/tws/account_messages.h"
#include "core/scanner/tws/account_requests.h"
#include "core/scanner/tws/messages.h"
#include "tws_sim/sim_session.h"

namespace velmora::sim {

namespace {

// Both handlers read the book of the session's market and answer at once, row by row and then with
// the end message that tells the client the list is complete. Normal answers are built as one
// payload per message and handed to send, so a blip can hold them and silence can drop them. A
// fault set in the book either replaces the whole answer or leaves out its end message. The
// handlers keep no state of their own; only closing_ outlives a call.
constexpr int POSITION_VERSION = 3;
constexpr int END_VERSION = 1;
constexpr int SUMMARY_VERSION = 1;
constexpr int POSITIONS_NOT_AVAILABLE = 2151;
constexpr int PROCESSING_ERROR = 322;
// Made-up contract ids run from 900000000 to 909999999: this base plus a hash remainder below the
// span.
constexpr long long UNKNOWN_CON_ID_BASE = 900000000;
constexpr long long UNKNOWN_CON_ID_SPAN = 10000000;
constexpr const char* CUSHION_TAG = "Cushion";

// Splits at commas and drops empty pieces: "A,,B" gives A and B, and an empty list gives no tags.
// Spaces are kept as part of a tag.
std::vector<std::string> split_tags(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string tag; std::getline(in, tag, ',');)
        if (!tag.empty()) out.push_back(tag);
    return out;
}

}  // namespace

void Session::positions() {
    const SimAccount& book = market_.book;
    switch (book.fault) {
        case AccountFault::PositionsNotAvailable:
            error(-1, POSITIONS_NOT_AVAILABLE, "Positions info is not available yet.");
            return;
        case AccountFault::PositionsCloseConnection:
            // The explicit length is needed: built from the literal alone, the string would end at
            // the first zero byte and be empty.
            send_raw(std::string("\0\0", 2));  // half a length prefix, then the line goes dead
            closing_ = true;
            return;
        case AccountFault::PositionsMalformed:
            send(tws::MessageBuilder().add(tws::in::POSITION_DATA).add(POSITION_VERSION).add("").add("not-a-number").payload());
            return;
        // PositionsNoEnd also comes through here: it sends all rows and takes effect only after
        // the loop.
        default:
            break;
    }
    for (const SimPosition& p : book.positions) {
        const bool option = p.sec_type == tws::SEC_TYPE_OPTION;
        const Ticker* t = market_.find(p.symbol);
        long long con_id = UNKNOWN_CON_ID_BASE +
                           static_cast<long long>(std::hash<std::string>{}(p.symbol + p.expiry + p.right) % UNKNOWN_CON_ID_SPAN);
        // A symbol the market lists gets the market's own id; the hashed one remains only for
        // positions in unlisted symbols.
        if (t) con_id = option ? market_.option_con_id(*t, p.expiry, p.strike, p.right) : t->con_id;
        tws::MessageBuilder m;
        m.add(tws::in::POSITION_DATA)
            .add(POSITION_VERSION)
            .add(p.account)
            .add(con_id)
            .add(p.symbol)
            .add(p.sec_type)
            .add(option ? p.expiry : "")
            .add(option ? p.strike : 0.0)
            .add(option ? p.right : "")
            .add(option ? "100" : "")
            .add(option ? "" : "NYSE")  // options come without an exchange, stocks with their listing one
            .add(tws::CURRENCY_USD)
            .add(option ? occ_symbol(p.symbol, p.expiry, p.right, p.strike) : p.symbol)
            .add(option ? p.symbol : "NMS")
            .add(p.quantity)
            .add(p.avg_cost);
        send(m.payload());
    }
    if (book.fault != AccountFault::PositionsNoEnd)
        send(tws::MessageBuilder().add(tws::in::POSITION_END).add(END_VERSION).payload());
}

void Session::account_summary(tws::FieldReader& r) {
    r.skip();  // version
    // The fields must be read in the order they arrive: request id, group, tags.
    const int req = r.read_int();
    const std::string group = r.read_string();
    const std::vector<std::string> tags = split_tags(r.read_string());
    const SimAccount& book = market_.book;
    if (book.fault == AccountFault::SummaryRefused) {
        error(req, PROCESSING_ERROR, "Error processing request: only two account summary requests may be active");
        return;
    }
    for (const SimAccountSummary& s : book.summaries)
        for (const auto& [tag, value] : s.values) {
            // Rows follow the book's order, not the request's. A tag asked for twice still gives
            // one row per entry, and a tag the book lacks gives none.
            if (std::find(tags.begin(), tags.end(), tag) == tags.end()) continue;
            // The Cushion row goes out with an empty currency field, the other rows with their
            // account's currency.
            send(tws::MessageBuilder()
                     .add(tws::in::ACCOUNT_SUMMARY)
                     .add(SUMMARY_VERSION)
                     .add(req)
                     .add(s.account)
                     .add(tag)
                     .add(value)
                     .add(tag == CUSHION_TAG ? "" : s.currency)
                     .payload());
        }
    if (book.fault == AccountFault::SummaryNoEnd) return;
    const std::string end = tws::MessageBuilder().add(tws::in::ACCOUNT_SUMMARY_END).add(END_VERSION).add(req).payload();
    send(end);
    if (group == tws::ACCOUNT_GROUP_ALL) send(end);
}

}  // namespace velmora::sim
