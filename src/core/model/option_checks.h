// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sanity gate every option passes before it is used, whether it came from TWS, a file or a
// session: a figure that no listed put can have (a delta of 5, a bid above the ask, greeks of
// 1e300, an expiry in 1999) is named instead of being sized into a position.
//
// check_option answers the first field that breaks a rule, so that a reader refuses the option
// with the place and a scanner can drop that one figure and check again.
//
// The rules are a put's (the program loads nothing else); the caller says which ticker and
// right it asked for and on which day the option was loaded.

#include <QString>

#include <optional>
#include <string>

#include "core/model/date.h"
#include "core/model/models.h"

namespace velmora {

// Dollars per share for strike, premium, bid, ask and spot: far above any listed share (the
// dearest trades below $1,000,000) and small enough that a position's capital stays finite.
inline constexpr double MAX_SHARE_PRICE = 10'000'000.0;
// Implied volatility as a fraction: 1000 % a year is beyond any listed option's.
inline constexpr double MAX_IMPLIED_VOLATILITY = 10.0;
// Gamma per share and dollar: real ones stay below 1, near-expiry options on shares of a dollar
// reach tens.
inline constexpr double MAX_ABS_GAMMA = 1000.0;
// Listed options run at most about three years (LEAPS); five years leave room for any of them.
inline constexpr int MAX_EXPIRY_YEARS = 5;
inline constexpr int MAX_EXPIRY_DAYS = MAX_EXPIRY_YEARS * 366;

// Options in one set (a scan's result, an options file, a session's working set): the most a
// scan loads (its --max-contracts limit), far above a day's scan of a few hundred.
inline constexpr int MAX_OPTIONS_PER_SET = 100'000;

struct OptionExpectation {
    std::string ticker;               // the ticker asked for; empty accepts any non-empty one
    std::string option_type = "put";  // the right asked for, compared without regard to case
    // The day of loading: the expiry must lie after it and within MAX_EXPIRY_DAYS. Nothing for
    // options already traded (a book's positions and rolls), whose expiry only has to be a day.
    std::optional<Date> loaded_on;
};

// The fields by the names the JSON forms use (option_field_name).
enum class OptionField {
    ticker, option_type, strike, expiry, premium, delta, gamma, theta, vega, spot_price, dte,
    annualized_return, bid, ask, implied_volatility, open_interest
};

enum class OptionRule {
    empty,          // a text that must not be empty
    not_requested,  // ticker or right differ from the request (`low` holds the request)
    not_finite,     // not a finite number
    at_least,       // below low
    range,          // outside low .. high
    above_low,      // must be greater than low and at most high
    calendar_day,   // a date that is no day of the calendar
    after_day,      // a date that must lie after low and not after high
    below_strike,   // must be below the strike (`low`)
    above_ask,      // a bid above the ask (`low`)
};

struct OptionFault {
    OptionField field;
    OptionRule rule;
    std::string value;      // the value found, cut for messages
    std::string low, high;  // the bounds or the requested text the rule names

    bool operator==(const OptionFault&) const = default;
};

const char* option_field_name(OptionField field);

// Nothing when every rule holds:
// - ticker and right are those asked for;
// - strike above 0, premium and bid from 0 to below the strike, ask at least 0, all at most
//   MAX_SHARE_PRICE, bid not above ask;
// - expiry a calendar day, after the day of loading and at most MAX_EXPIRY_DAYS later; dte
//   from 0 to MAX_EXPIRY_DAYS;
// - delta from -1 to 0; |gamma| at most MAX_ABS_GAMMA; |theta| and |vega| at most the strike
//   (a put is worth less than its strike, and a day or one volatility point moves it by less);
// - implied volatility above 0 and at most MAX_IMPLIED_VOLATILITY; spot above 0 and at most
//   MAX_SHARE_PRICE; annualized return and open interest at least 0;
// - every number finite.
// Absent figures break no rule.
std::optional<OptionFault> check_option(const Option& option, const OptionExpectation& expected);

// What is wrong, in the current language: "must be from -1.0 to 0.0, got 5.0".
QString option_fault_problem(const OptionFault& fault);
// The same after the field's name: "delta: must be from -1.0 to 0.0, got 5.0".
QString option_fault_text(const OptionFault& fault);

}  // namespace velmora
