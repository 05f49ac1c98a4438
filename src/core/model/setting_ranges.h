// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One table of the ranges every input of a setting keeps to: the command line's flags, the
// session reader and the window's steppers all take them from here, so that a value one of them
// accepts is never refused or silently clamped by another.

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/option_checks.h"

namespace velmora {

enum class SettingKind { whole, decimal };

struct SettingRange {
    std::string_view key;   // the member name in a session ("pop_size")
    std::string_view flag;  // the command-line flag without its dashes ("pop-size")
    SettingKind kind;
    double min;
    double max;
};

namespace setting {

// Dollars: the most any one portfolio ties up, and the least capital limit: $1,000 secures
// not even one put of a $10 strike.
inline constexpr double MAX_DOLLARS = 1e9;
inline constexpr double MIN_CAPITAL_LIMIT = 1000.0;
// The largest whole number a double holds exactly.
inline constexpr double MAX_SEED = 9007199254740992.0;

// Optimization (the page's settings panel, velmora-cli optimize).
inline constexpr SettingRange MARGIN{"margin", "margin", SettingKind::decimal, MIN_CAPITAL_LIMIT, MAX_DOLLARS};
inline constexpr SettingRange MIN_CAPITAL{"min_capital", "min-capital", SettingKind::decimal, 0.0, MAX_DOLLARS};
inline constexpr SettingRange FEE{"fee_per_contract", "fee", SettingKind::decimal, 0.0, 1e4};
inline constexpr SettingRange DELTA_MIN{"delta_min", "delta-min", SettingKind::decimal, -1.0, 0.0};
inline constexpr SettingRange DELTA_MAX{"delta_max", "delta-max", SettingKind::decimal, -1.0, 0.0};
inline constexpr SettingRange MIN_CONTRACTS{"min_contracts", "min-contracts", SettingKind::whole, 1, 10000};
inline constexpr SettingRange MIN_UNDERLYINGS{"min_underlyings", "min-underlyings", SettingKind::whole, 1, 10000};
inline constexpr SettingRange MAX_INVEST{"max_invest_per_underlying", "max-invest", SettingKind::decimal,
                                         MIN_CAPITAL_LIMIT, MAX_DOLLARS};
// A run of 10,000 x 100,000 already takes hours; larger ones are typos.
inline constexpr SettingRange POP_SIZE{"pop_size", "pop-size", SettingKind::whole, 1, 10000};
inline constexpr SettingRange N_GEN{"n_gen", "n-gen", SettingKind::whole, 1, 100000};
inline constexpr SettingRange SEED{"seed", "seed", SettingKind::whole, 0, MAX_SEED};
// Each TOPSIS weight; only their shares count.
inline constexpr SettingRange WEIGHT{"weights", "weights", SettingKind::decimal, 0.0, 1.0};

// The scan's thresholds (the page's scanner settings, velmora-cli scan).
inline constexpr SettingRange MIN_DAYS{"min_days", "min-days", SettingKind::whole, 0, MAX_EXPIRY_DAYS};
inline constexpr SettingRange MAX_DAYS{"max_days", "max-days", SettingKind::whole, 0, MAX_EXPIRY_DAYS};
inline constexpr SettingRange LOWER_MONEYNESS{"lower_moneyness", "lower-moneyness", SettingKind::decimal, 0.0, 10.0};
inline constexpr SettingRange UPPER_MONEYNESS{"upper_moneyness", "upper-moneyness", SettingKind::decimal, 0.0, 10.0};
// A fraction a year: 10 is 1000 %.
inline constexpr SettingRange MIN_RETURN{"min_return", "min-return", SettingKind::decimal, 0.0, 10.0};
inline constexpr SettingRange MIN_OPEN_INTEREST{"min_open_interest", "min-open-interest", SettingKind::whole, 0, 1e8};
inline constexpr SettingRange MIN_PREMIUM{"min_premium", "min-premium", SettingKind::decimal, 0.0, MAX_SHARE_PRICE};
inline constexpr SettingRange MIN_STRIKE{"min_strike", "min-strike", SettingKind::decimal, 0.0, MAX_SHARE_PRICE};
inline constexpr SettingRange MAX_STRIKE{"max_strike", "max-strike", SettingKind::decimal, 0.0, MAX_SHARE_PRICE};
inline constexpr SettingRange MAX_BID_ASK_SPREAD{"max_bid_ask_spread", "max-bid-ask-spread", SettingKind::decimal, 0.0,
                                                 MAX_SHARE_PRICE};
inline constexpr SettingRange MAX_STRIKES_PER_EXP{"max_strikes_per_exp", "max-strikes-per-exp", SettingKind::whole, 1,
                                                  10000};
// A percentile rank of the implied volatility; 0 leaves the filter off.
inline constexpr SettingRange MIN_IV_RANK{"min_iv_rank", "min-iv-rank", SettingKind::decimal, 0.0, 100.0};
// Contracts that get quotes in one scan: fewer than 50 quote not even one ticker's chain, more
// than 5,000 keep TWS busy for minutes at its message rate.
inline constexpr double FEWEST_QUOTED_CONTRACTS = 50;
inline constexpr double MOST_QUOTED_CONTRACTS = 5000;
inline constexpr SettingRange MAX_CONTRACTS{"max_contracts", "max-contracts", SettingKind::whole,
                                            FEWEST_QUOTED_CONTRACTS, MOST_QUOTED_CONTRACTS};

}  // namespace setting

// A setting refused: outside its range, beyond another setting it must not pass, or (weights)
// all zero.
struct SettingFault {
    enum class Rule { range, above_other, all_zero };
    const SettingRange* setting = nullptr;
    Rule rule = Rule::range;
    double value = 0.0;
    const SettingRange* other = nullptr;  // for above_other
    double other_value = 0.0;
};

std::optional<SettingFault> check_setting(const SettingRange& range, double value);
// `low` must not be greater than `high` (delta min and max, min and max days, ...).
std::optional<SettingFault> check_order(const SettingRange& low, double low_value, const SettingRange& high,
                                        double high_value);

enum class SettingNames { keys, flags };
// What is wrong, in the current language, naming another setting by its key ("max_days") or
// its flag ("--max-days"): "must be from 1 to 10000, got 2147483647".
QString setting_fault_problem(const SettingFault& fault, SettingNames names);
// "--pop-size" or "pop_size".
QString setting_name(const SettingRange& range, SettingNames names);

}  // namespace velmora

namespace velmora {

// The scan's thresholds of any record that names them as ScanParameters does (the session's
// scanner inputs, the scan's parameters): each within its range, minimum days, moneyness and
// strike not above their maximum.
template <typename Thresholds>
std::optional<SettingFault> check_scan_thresholds(const Thresholds& t) {
    using namespace setting;
    const std::pair<const SettingRange*, double> values[] = {
        {&MIN_DAYS, t.min_days},           {&MAX_DAYS, t.max_days},
        {&LOWER_MONEYNESS, t.lower_moneyness}, {&UPPER_MONEYNESS, t.upper_moneyness},
        {&MIN_RETURN, t.min_return},       {&MIN_OPEN_INTEREST, t.min_open_interest},
        {&MIN_PREMIUM, t.min_premium},     {&MIN_STRIKE, t.min_strike},
        {&MAX_STRIKE, t.max_strike},       {&MAX_BID_ASK_SPREAD, t.max_bid_ask_spread},
        {&MIN_IV_RANK, t.min_iv_rank},     {&MAX_CONTRACTS, t.max_contracts}};
    for (const auto& [range, value] : values)
        if (auto f = check_setting(*range, value)) return f;
    if (auto f = check_order(MIN_DAYS, t.min_days, MAX_DAYS, t.max_days)) return f;
    if (auto f = check_order(LOWER_MONEYNESS, t.lower_moneyness, UPPER_MONEYNESS, t.upper_moneyness)) return f;
    return check_order(MIN_STRIKE, t.min_strike, MAX_STRIKE, t.max_strike);
}

}  // namespace velmora
