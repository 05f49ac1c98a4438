// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The requests of the read-only client. These, the historical-data request and its cancel
// (historical_data.h) and the account requests (positions and summary values,
// account_requests.h) are all it can send: there is no way to build an order, a cancel-order or
// any request that changes the account, and the client refuses to send a payload whose id is
// not in SENDABLE_MESSAGE_IDS.

#include <array>
#include <string>
#include <string_view>

#include "core/scanner/tws/account_requests.h"
#include "core/scanner/tws/contract.h"
#include "core/scanner/tws/historical_data.h"

namespace velmora::tws {

namespace out {
inline constexpr int REQ_MKT_DATA = 1;
inline constexpr int CANCEL_MKT_DATA = 2;
inline constexpr int REQ_CONTRACT_DATA = 9;
inline constexpr int REQ_CURRENT_TIME = 49;
inline constexpr int REQ_MARKET_DATA_TYPE = 59;
inline constexpr int START_API = 71;
inline constexpr int REQ_SEC_DEF_OPT_PARAMS = 78;
}  // namespace out

inline constexpr std::array<int, 13> SENDABLE_MESSAGE_IDS = {
    out::REQ_MKT_DATA,          out::CANCEL_MKT_DATA,     out::REQ_CONTRACT_DATA,     out::REQ_CURRENT_TIME,
    out::REQ_MARKET_DATA_TYPE,  out::START_API,           out::REQ_SEC_DEF_OPT_PARAMS, out::REQ_HISTORICAL_DATA,
    out::CANCEL_HISTORICAL_DATA, out::REQ_POSITIONS,      out::CANCEL_POSITIONS,      out::REQ_ACCOUNT_SUMMARY,
    out::CANCEL_ACCOUNT_SUMMARY};

class MessageBuilder;

// The twelve contract fields, conId to tradingClass, that every request naming a contract sends.
void add_contract(MessageBuilder& m, const Contract& contract);

// Payloads (without length prefix). Text fields must be printable ASCII (std::invalid_argument).
std::string encode_start_api(int client_id);
std::string encode_req_contract_data(int req_id, const Contract& contract, int server_version);
// A snapshot takes no generic ticks (std::invalid_argument); regulatory snapshots, which IB
// bills, are never asked for.
std::string encode_req_mkt_data(int req_id, const Contract& contract, std::string_view generic_ticks,
                                bool snapshot);
std::string encode_cancel_mkt_data(int req_id);
// Asks TWS for its clock: a read-only way to learn whether it still answers at all.
std::string encode_req_current_time();
// Which market data the requests sent after it on this connection get (1 live, 2 frozen,
// 3 delayed, 4 delayed frozen); anything else is refused (std::invalid_argument).
std::string encode_req_market_data_type(int market_data_type);
std::string encode_req_sec_def_opt_params(int req_id, std::string_view underlying_symbol,
                                          std::string_view fut_fop_exchange, std::string_view underlying_sec_type,
                                          long long underlying_con_id);

// The message id of an outgoing payload (its first field), or -1 when it has none.
int outgoing_message_id(std::string_view payload);

}  // namespace velmora::tws
