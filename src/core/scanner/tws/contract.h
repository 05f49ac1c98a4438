// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A contract as the TWS requests describe it, and the details TWS sends back for one.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::tws {

inline constexpr const char* SEC_TYPE_STOCK = "STK";
inline constexpr const char* SEC_TYPE_OPTION = "OPT";
inline constexpr const char* EXCHANGE_SMART = "SMART";
inline constexpr const char* CURRENCY_USD = "USD";
inline constexpr const char* RIGHT_PUT = "P";

struct Contract {
    long long con_id = 0;  // 0 until TWS has confirmed the contract
    std::string symbol;
    std::string sec_type;
    std::string last_trade_date_or_contract_month;  // options: YYYYMMDD
    double strike = 0.0;
    std::string right;
    std::string multiplier;
    std::string exchange;
    std::string primary_exchange;
    std::string currency;
    std::string local_symbol;
    std::string trading_class;

    bool operator==(const Contract&) const = default;
};

// One CONTRACT_DATA answer: the completed contract and the details kept from it.
struct ContractDetails {
    Contract contract;
    std::string last_trade_time;
    std::string market_name;
    double min_tick = 0.0;
    std::string order_types;
    std::string valid_exchanges;
    int price_magnifier = 0;
    long long under_con_id = 0;
    std::string long_name;
    std::string contract_month;
    std::string industry;
    std::string category;
    std::string subcategory;
    std::string time_zone_id;
    std::string trading_hours;
    std::string liquid_hours;
    std::vector<std::pair<std::string, std::string>> sec_ids;
    int agg_group = 0;
    std::string under_symbol;
    std::string under_sec_type;
    std::string market_rule_ids;
    std::string real_expiration_date;
    std::string stock_type;
    std::optional<double> min_size;
    std::optional<double> size_increment;
    std::optional<double> suggested_size_increment;
};

}  // namespace velmora::tws
