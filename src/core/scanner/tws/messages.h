// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Message ids, tick types and the decoded form of every message the read-only client may
// receive. Outgoing and incoming ids are separate number spaces.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/scanner/tws/account_messages.h"
#include "core/scanner/tws/contract.h"
#include "core/scanner/tws/historical_data.h"

namespace velmora::tws {

// Server versions this client speaks: the text protocol before binary message ids.
inline constexpr int MIN_SERVER_VERSION = 157;
inline constexpr int MAX_SERVER_VERSION = 178;
// Layout changes inside that range.
inline constexpr int SV_SIZE_RULES = 164;             // CONTRACT_DATA loses version and mdSizeMultiplier
inline constexpr int SV_FRACTIONAL_SIZE_SUPPORT = 163;  // CONTRACT_DATA sizeMinTick, only at exactly 163
inline constexpr int SV_ADVANCED_ORDER_REJECT = 166;  // ERR_MSG advancedOrderRejectJson
inline constexpr int SV_BOND_ISSUER_ID = 176;         // REQ_CONTRACT_DATA issuerId

namespace in {
inline constexpr int TICK_PRICE = 1;
inline constexpr int TICK_SIZE = 2;
inline constexpr int ERR_MSG = 4;
inline constexpr int NEXT_VALID_ID = 9;
inline constexpr int CONTRACT_DATA = 10;
inline constexpr int MANAGED_ACCTS = 15;
inline constexpr int TICK_OPTION_COMPUTATION = 21;
inline constexpr int TICK_GENERIC = 45;
inline constexpr int TICK_STRING = 46;
inline constexpr int CURRENT_TIME = 49;
inline constexpr int CONTRACT_DATA_END = 52;
inline constexpr int TICK_SNAPSHOT_END = 57;
inline constexpr int MARKET_DATA_TYPE = 58;
inline constexpr int SECURITY_DEFINITION_OPTION_PARAMETER = 75;
inline constexpr int SECURITY_DEFINITION_OPTION_PARAMETER_END = 76;
inline constexpr int TICK_REQ_PARAMS = 81;
}  // namespace in

namespace tick {
inline constexpr int BID_SIZE = 0;
inline constexpr int BID = 1;
inline constexpr int ASK = 2;
inline constexpr int ASK_SIZE = 3;
inline constexpr int LAST = 4;
inline constexpr int LAST_SIZE = 5;
inline constexpr int CLOSE = 9;
inline constexpr int BID_OPTION_COMPUTATION = 10;
inline constexpr int ASK_OPTION_COMPUTATION = 11;
inline constexpr int LAST_OPTION_COMPUTATION = 12;
inline constexpr int MODEL_OPTION_COMPUTATION = 13;
inline constexpr int OPTION_IMPLIED_VOL = 24;
inline constexpr int OPTION_CALL_OPEN_INTEREST = 27;
inline constexpr int OPTION_PUT_OPEN_INTEREST = 28;
// Delayed twins of the ticks above, sent after REQ_MARKET_DATA_TYPE 3 or 4 where the account
// has no live data.
inline constexpr int DELAYED_BID = 66;
inline constexpr int DELAYED_ASK = 67;
inline constexpr int DELAYED_LAST = 68;
inline constexpr int DELAYED_BID_SIZE = 69;
inline constexpr int DELAYED_ASK_SIZE = 70;
inline constexpr int DELAYED_LAST_SIZE = 71;
inline constexpr int DELAYED_CLOSE = 75;
inline constexpr int DELAYED_BID_OPTION_COMPUTATION = 80;
inline constexpr int DELAYED_ASK_OPTION_COMPUTATION = 81;
inline constexpr int DELAYED_LAST_OPTION_COMPUTATION = 82;
inline constexpr int DELAYED_MODEL_OPTION_COMPUTATION = 83;

// The live tick a delayed one stands for; any other tick type unchanged.
constexpr int live_twin(int tick_type) {
    switch (tick_type) {
        case DELAYED_BID: return BID;
        case DELAYED_ASK: return ASK;
        case DELAYED_LAST: return LAST;
        case DELAYED_BID_SIZE: return BID_SIZE;
        case DELAYED_ASK_SIZE: return ASK_SIZE;
        case DELAYED_LAST_SIZE: return LAST_SIZE;
        case DELAYED_CLOSE: return CLOSE;
        case DELAYED_BID_OPTION_COMPUTATION: return BID_OPTION_COMPUTATION;
        case DELAYED_ASK_OPTION_COMPUTATION: return ASK_OPTION_COMPUTATION;
        case DELAYED_LAST_OPTION_COMPUTATION: return LAST_OPTION_COMPUTATION;
        case DELAYED_MODEL_OPTION_COMPUTATION: return MODEL_OPTION_COMPUTATION;
        default: return tick_type;
    }
}
}  // namespace tick

// Market data types: what REQ_MARKET_DATA_TYPE asks for, and what MARKET_DATA_TYPE says a
// request's ticks are. Frozen data are the last values recorded before the market closed.
namespace market_data {
inline constexpr int LIVE = 1;
inline constexpr int FROZEN = 2;
inline constexpr int DELAYED = 3;
inline constexpr int DELAYED_FROZEN = 4;

constexpr bool is_valid(int type) { return type >= LIVE && type <= DELAYED_FROZEN; }
// The kind of a tick that arrived while `announced` was in force: delayed when the tick is a
// delayed one or the type says so, frozen when the type says so.
constexpr int kind_of_tick(int announced, bool delayed_tick) {
    const bool frozen = announced == FROZEN || announced == DELAYED_FROZEN;
    const bool delayed = delayed_tick || announced == DELAYED || announced == DELAYED_FROZEN;
    if (frozen) return delayed ? DELAYED_FROZEN : FROZEN;
    return delayed ? DELAYED : LIVE;
}
}  // namespace market_data

// Generic tick list that delivers option open interest (ticks 27 and 28).
inline constexpr const char* GENERIC_TICKS_OPEN_INTEREST = "101";
// Generic tick list of a stock that delivers its 30-day implied volatility (tick 24).
inline constexpr const char* GENERIC_TICKS_IMPLIED_VOLATILITY = "106";

struct ServerHello {
    int server_version = 0;
    std::string connection_time;
};

struct TickPrice {
    int req_id = 0;
    int tick_type = 0;
    double price = 0.0;
    std::optional<double> size;
    int attr_mask = 0;
};

struct TickSize {
    int req_id = 0;
    int tick_type = 0;
    std::optional<double> size;
};

struct ErrorMessage {
    int id = 0;  // -1: not tied to a request
    int code = 0;
    std::string text;
};

struct NextValidId {
    long long order_id = 0;
};

// The account list itself is read past and never kept: it must not reach any log or text.
struct ManagedAccounts {};

struct ContractData {
    int req_id = 0;
    ContractDetails details;
};

// Values TWS did not compute are absent.
struct OptionComputation {
    std::optional<double> implied_vol;
    std::optional<double> delta;
    std::optional<double> opt_price;
    std::optional<double> pv_dividend;
    std::optional<double> gamma;
    std::optional<double> vega;
    std::optional<double> theta;
    std::optional<double> und_price;

    bool operator==(const OptionComputation&) const = default;
};

struct TickOptionComputation {
    int req_id = 0;
    int tick_type = 0;
    int tick_attrib = 0;
    OptionComputation values;
};

struct TickGeneric {
    int req_id = 0;
    int tick_type = 0;
    double value = 0.0;
};

struct TickString {
    int req_id = 0;
    int tick_type = 0;
    std::string value;
};

struct CurrentTime {
    long long time = 0;
};

struct ContractDataEnd {
    int req_id = 0;
};

struct TickSnapshotEnd {
    int req_id = 0;
};

struct MarketDataType {
    int req_id = 0;
    int market_data_type = 0;
};

// The expirations and strikes of one exchange and trading class.
struct OptionChain {
    std::string exchange;
    long long underlying_con_id = 0;
    std::string trading_class;
    std::string multiplier;
    std::vector<std::string> expirations;  // YYYYMMDD
    std::vector<double> strikes;

    bool operator==(const OptionChain&) const = default;
};

struct SecDefOptParams {
    int req_id = 0;
    OptionChain chain;
};

struct SecDefOptParamsEnd {
    int req_id = 0;
};

struct TickReqParams {
    int req_id = 0;
    double min_tick = 0.0;
    std::string bbo_exchange;
    int snapshot_permissions = 0;
};

// A message this client does not read; skipped by its length.
struct UnknownMessage {
    int id = 0;
};

using Incoming = std::variant<TickPrice, TickSize, ErrorMessage, NextValidId, ManagedAccounts, ContractData,
                              TickOptionComputation, TickGeneric, TickString, CurrentTime, ContractDataEnd,
                              TickSnapshotEnd, MarketDataType, SecDefOptParams, SecDefOptParamsEnd,
                              TickReqParams, HistoricalData, PositionData, PositionEnd, AccountSummaryRow,
                              AccountSummaryEnd, UnknownMessage>;

}  // namespace velmora::tws
