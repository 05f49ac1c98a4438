// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/account_decoder.h"

namespace velmora::tws {

namespace {

// POSITION_DATA gained tradingClass with version 2 and avgCost with version 3.
constexpr int POSITION_TRADING_CLASS_VERSION = 2;
constexpr int POSITION_AVG_COST_VERSION = 3;

// The reads follow the order of the fields in the message. Leaving one out or swapping two would
// put every later value into the wrong member.
PositionData read_position(FieldReader& r) {
    const int version = r.read_int();
    r.skip();  // the account: private, read past and never kept
    PositionData m;
    Contract& c = m.contract;
    c.con_id = r.read_long();
    c.symbol = r.read_string();
    c.sec_type = r.read_string();
    c.last_trade_date_or_contract_month = r.read_string();
    c.strike = r.read_double();
    c.right = r.read_string();
    c.multiplier = r.read_string();
    c.exchange = r.read_string();
    c.currency = r.read_string();
    c.local_symbol = r.read_string();
    // A version 1 message goes straight on to the position, so reading a trading class there would
    // swallow it.
    if (version >= POSITION_TRADING_CLASS_VERSION) c.trading_class = r.read_string();
    m.position = r.read_decimal();
    // Below version 3 the cost stays at 0.0, which therefore can also mean that none was sent.
    if (version >= POSITION_AVG_COST_VERSION) m.avg_cost = r.read_double();
    return m;
}

// The version is passed over, since no field here depends on it.
AccountSummaryRow read_summary_row(FieldReader& r) {
    r.skip();  // version
    AccountSummaryRow m;
    m.req_id = r.read_int();
    r.skip();  // the account: private, read past and never kept
    m.tag = r.read_string();
    m.value = r.read_string();
    m.currency = r.read_string();
    return m;
}

}  // namespace

std::optional<Incoming> read_account_message(int id, FieldReader& r) {
    switch (id) {
        case in::POSITION_DATA:
            return read_position(r);
        case in::POSITION_END:
            r.skip();  // version
            return PositionEnd{};
        case in::ACCOUNT_SUMMARY:
            return read_summary_row(r);
        case in::ACCOUNT_SUMMARY_END:
            r.skip();  // version
            return AccountSummaryEnd{r.read_int()};
        // Nothing has been read from r at this point, so the caller can still give the message to
        // another decoder.
        default:
            return std::nullopt;
    }
}

}  // namespace velmora::tws
