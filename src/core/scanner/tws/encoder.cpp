// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/encoder.h"

#include <charconv>
#include <stdexcept>

#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/messages.h"

namespace velmora::tws {

namespace {

// Turns typed arguments into request payloads by appending text fields to a MessageBuilder in wire
// order. The message id comes first, followed in most requests by a fixed version that tells TWS
// which layout to expect, so a version constant and the fields sent with it have to change
// together. Requests that name a contract share add_contract. Nothing is sent or remembered here,
// and bad arguments throw before a payload is returned. outgoing_message_id reads the leading id
// back from a finished payload.
constexpr int START_API_VERSION = 2;
constexpr int REQ_CONTRACT_DATA_VERSION = 8;
constexpr int REQ_MKT_DATA_VERSION = 11;
constexpr int CANCEL_MKT_DATA_VERSION = 2;
constexpr int REQ_CURRENT_TIME_VERSION = 1;
constexpr int REQ_MARKET_DATA_TYPE_VERSION = 1;

}  // namespace

// Unset members still take up a field: a con_id of 0 and a strike of 0.0 are both written as "0",
// and empty strings as empty fields. Leaving one out would shift everything after the contract.
void add_contract(MessageBuilder& m, const Contract& c) {
    m.add(c.con_id)
        .add(c.symbol)
        .add(c.sec_type)
        .add(c.last_trade_date_or_contract_month)
        .add(c.strike)
        .add(c.right)
        .add(c.multiplier)
        .add(c.exchange)
        .add(c.primary_exchange)
        .add(c.currency)
        .add(c.local_symbol)
        .add(c.trading_class);
}

std::string encode_start_api(int client_id) {
    MessageBuilder m;
    m.add(out::START_API).add(START_API_VERSION).add(client_id).add("");  // no optional capabilities
    return m.payload();
}

std::string encode_req_contract_data(int req_id, const Contract& contract, int server_version) {
    MessageBuilder m;
    m.add(out::REQ_CONTRACT_DATA).add(REQ_CONTRACT_DATA_VERSION).add(req_id);
    add_contract(m, contract);
    m.add(false).add("").add("");  // includeExpired, secIdType, secId
    // Sent only to servers that know the field, since the layout for older ones ends with secId.
    if (server_version >= SV_BOND_ISSUER_ID) m.add("");  // issuerId
    return m.payload();
}

std::string encode_req_mkt_data(int req_id, const Contract& contract, std::string_view generic_ticks,
                                bool snapshot) {
    if (snapshot && !generic_ticks.empty())
        throw std::invalid_argument("a snapshot request cannot carry generic ticks");
    MessageBuilder m;
    m.add(out::REQ_MKT_DATA).add(REQ_MKT_DATA_VERSION).add(req_id);
    add_contract(m, contract);
    // The "0" also says that no delta-neutral fields follow, so the generic ticks can come next.
    m.add(false)  // no delta-neutral contract
        .add(generic_ticks)
        .add(snapshot)
        .add(false)  // regulatory snapshot: billed, never used
        .add("");    // mktDataOptions
    return m.payload();
}

std::string encode_cancel_mkt_data(int req_id) {
    MessageBuilder m;
    m.add(out::CANCEL_MKT_DATA).add(CANCEL_MKT_DATA_VERSION).add(req_id);
    return m.payload();
}

std::string encode_req_current_time() {
    MessageBuilder m;
    m.add(out::REQ_CURRENT_TIME).add(REQ_CURRENT_TIME_VERSION);
    return m.payload();
}

std::string encode_req_market_data_type(int market_data_type) {
    if (!market_data::is_valid(market_data_type))
        throw std::invalid_argument("unknown market data type " + std::to_string(market_data_type));
    MessageBuilder m;
    m.add(out::REQ_MARKET_DATA_TYPE).add(REQ_MARKET_DATA_TYPE_VERSION).add(market_data_type);
    return m.payload();
}

std::string encode_req_sec_def_opt_params(int req_id, std::string_view underlying_symbol,
                                          std::string_view fut_fop_exchange, std::string_view underlying_sec_type,
                                          long long underlying_con_id) {
    MessageBuilder m;
    // This request has no version field; the request id directly follows the message id.
    m.add(out::REQ_SEC_DEF_OPT_PARAMS)
        .add(req_id)
        .add(underlying_symbol)
        .add(fut_fop_exchange)
        .add(underlying_sec_type)
        .add(underlying_con_id);
    return m.payload();
}

// The id counts only if it is ended by a NUL and is a whole number: "71" plus NUL gives 71, while
// an empty payload, an empty first field or "71" without the NUL gives -1. from_chars stops at the
// first character it cannot use, so the ptr test is what rejects "7x".
int outgoing_message_id(std::string_view payload) {
    const std::size_t end = payload.find('\0');
    if (end == std::string_view::npos || end == 0) return -1;
    int id = -1;
    auto [ptr, ec] = std::from_chars(payload.data(), payload.data() + end, id);
    if (ec != std::errc{} || ptr != payload.data() + end) return -1;
    return id;
}

}  // namespace velmora::tws
