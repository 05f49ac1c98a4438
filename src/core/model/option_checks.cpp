// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/option_checks.h"

#include <cmath>
#include <utility>

#include "core/support/i18n.h"
#include "core/support/message_value.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

using F = OptionField;
using R = OptionRule;

// Values and numeric bounds share this formatter, so both sides of a message are written alike.
std::string num(double v) { return format_short(v); }

// Only the found value is passed through shown_value here. The bounds are stored as given, so a
// caller that passes requested text as low has to apply shown_value itself, as check_option does
// for ticker and right.
OptionFault fault(F field, R rule, std::string value, std::string low = {}, std::string high = {}) {
    return {field, rule, shown_value(value), std::move(low), std::move(high)};
}

// Compares as QString so that case folding covers more than ASCII: "PUT" equals "put".
bool same_text_ignoring_case(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Absent figures are skipped, and the first bad one in the order of this table is the one
// reported.
std::optional<OptionFault> not_finite(const Option& o) {
    const std::pair<F, std::optional<double>> numbers[] = {
        {F::strike, o.strike},     {F::premium, o.premium},       {F::delta, o.delta},
        {F::gamma, o.gamma},       {F::theta, o.theta},           {F::vega, o.vega},
        {F::spot_price, o.spot_price}, {F::annualized_return, o.annualized_return},
        {F::bid, o.bid},           {F::ask, o.ask},               {F::implied_volatility, o.implied_volatility}};
    for (const auto& [field, value] : numbers)
        if (value && !std::isfinite(*value)) return fault(field, R::not_finite, num(*value));
    return std::nullopt;
}

// A figure from low to high, both included.
std::optional<OptionFault> outside(F field, std::optional<double> v, double low, double high) {
    // The condition is a negated "inside" test because each comparison with NaN is false: written
    // this way NaN is refused, while "v < low || v > high" would let it through. With delta's
    // bounds -1 to 0, a value of 0.3 fails the upper comparison and is reported; -1 and 0
    // themselves pass.
    if (v && !(*v >= low && *v <= high)) return fault(field, R::range, num(*v), num(low), num(high));
    return std::nullopt;
}

// Premium and bid: a put's price stays below its strike.
std::optional<OptionFault> not_below_strike(F field, std::optional<double> v, double strike) {
    // For a strike of 50, prices of 0 and 49.99 pass, and 50 is refused. Only the strike travels
    // in the fault, as its low bound.
    if (v && !(*v >= 0.0 && *v < strike)) return fault(field, R::below_strike, num(*v), num(strike));
    return std::nullopt;
}

}  // namespace

const char* option_field_name(OptionField field) {
    switch (field) {
        case F::ticker: return "ticker";
        case F::option_type: return "option_type";
        case F::strike: return "strike";
        case F::expiry: return "expiry";
        case F::premium: return "premium";
        case F::delta: return "delta";
        case F::gamma: return "gamma";
        case F::theta: return "theta";
        case F::vega: return "vega";
        case F::spot_price: return "spot_price";
        case F::dte: return "dte";
        case F::annualized_return: return "annualized_return";
        case F::bid: return "bid";
        case F::ask: return "ask";
        case F::implied_volatility: return "implied_volatility";
        case F::open_interest: return "open_interest";
    }
    // Reached only by a value outside the enumeration; a new field needs its own case above.
    return "?";
}

// Returns at the first broken rule, so the order below decides which fault is reported. Identity
// comes first, then finiteness, then the strike, because later rules use the strike as their
// bound.
std::optional<OptionFault> check_option(const Option& o, const OptionExpectation& expected) {
    if (o.ticker.empty()) return fault(F::ticker, R::empty, o.ticker);
    // The ticker has to match exactly, including case, unlike the right below: "abc" is refused
    // when "ABC" was asked for.
    if (!expected.ticker.empty() && o.ticker != expected.ticker)
        return fault(F::ticker, R::not_requested, o.ticker, shown_value(expected.ticker));
    if (!same_text_ignoring_case(o.option_type, expected.option_type))
        return fault(F::option_type, R::not_requested, o.option_type, shown_value(expected.option_type));
    // Has to precede the range rules. The annualized return has no upper bound, so an infinite one
    // would pass its own check further down.
    if (auto f = not_finite(o)) return f;

    // From here on the strike is positive and can serve as a bound for premium, bid, theta and
    // vega. With a strike of 0, no premium could satisfy "at least 0 and below the strike".
    if (!(o.strike > 0.0 && o.strike <= MAX_SHARE_PRICE))
        return fault(F::strike, R::above_low, num(o.strike), num(0.0), num(MAX_SHARE_PRICE));
    // The day counts below need a real date, so something like 31 February has to stop here.
    if (!o.expiry.ok()) return fault(F::expiry, R::calendar_day, format_date(o.expiry));
    if (const auto& day = expected.loaded_on) {
        const Date last_expiry = add_days(*day, MAX_EXPIRY_DAYS);
        // An expiry on the loading day counts 0 days and is refused, the next day passes. At the
        // far end, 5 * 366 = 1830 days after loading still passes and 1831 does not.
        if (days_between(*day, o.expiry) <= 0 || days_between(last_expiry, o.expiry) > 0)
            return fault(F::expiry, R::after_day, format_date(o.expiry), format_date(*day), format_date(last_expiry));
    }
    if (auto f = not_below_strike(F::premium, o.premium, o.strike)) return f;
    if (auto f = outside(F::delta, o.delta, -1.0, 0.0)) return f;
    if (auto f = outside(F::gamma, o.gamma, -MAX_ABS_GAMMA, MAX_ABS_GAMMA)) return f;
    // The bounds scale with the option: at a strike of 50, theta and vega may each run from -50 to
    // 50.
    if (auto f = outside(F::theta, o.theta, -o.strike, o.strike)) return f;
    if (auto f = outside(F::vega, o.vega, -o.strike, o.strike)) return f;
    if (o.spot_price && !(*o.spot_price > 0.0 && *o.spot_price <= MAX_SHARE_PRICE))
        return fault(F::spot_price, R::above_low, num(*o.spot_price), num(0.0), num(MAX_SHARE_PRICE));
    if (o.dte && !(*o.dte >= 0 && *o.dte <= MAX_EXPIRY_DAYS))
        return fault(F::dte, R::range, std::to_string(*o.dte), "0", std::to_string(MAX_EXPIRY_DAYS));
    if (o.annualized_return && !(*o.annualized_return >= 0.0))
        return fault(F::annualized_return, R::at_least, num(*o.annualized_return), num(0.0));
    if (auto f = not_below_strike(F::bid, o.bid, o.strike)) return f;
    if (auto f = outside(F::ask, o.ask, 0.0, MAX_SHARE_PRICE)) return f;
    // Needs both prices; an equal bid and ask pass. The fault names the bid, so a caller that
    // drops the named figure keeps the ask.
    if (o.bid && o.ask && *o.bid > *o.ask) return fault(F::bid, R::above_ask, num(*o.bid), num(*o.ask));
    if (o.implied_volatility && !(*o.implied_volatility > 0.0 && *o.implied_volatility <= MAX_IMPLIED_VOLATILITY))
        return fault(F::implied_volatility, R::above_low, num(*o.implied_volatility), num(0.0),
                     num(MAX_IMPLIED_VOLATILITY));
    if (o.open_interest && *o.open_interest < 0)
        return fault(F::open_interest, R::at_least, std::to_string(*o.open_interest), "0");
    return std::nullopt;
}

// Each rule reads only the bounds its fault was built with, so a rule's text and the fault call in
// check_option have to agree on what low and high hold. Passing all arguments to one arg call
// replaces the placeholders in a single pass, so a "%1" inside a found ticker is not substituted
// again.
QString option_fault_problem(const OptionFault& f) {
    const QString value = QString::fromStdString(f.value), low = QString::fromStdString(f.low),
                  high = QString::fromStdString(f.high);
    switch (f.rule) {
        case R::empty: return i18n::tr("option.error.empty", "must not be empty");
        case R::not_requested:
            return i18n::tr("option.error.not_requested", "must be \"%1\" as requested, got \"%2\"").arg(low, value);
        case R::not_finite: return i18n::tr("option.error.not_finite", "must be a finite number, got %1").arg(value);
        case R::at_least: return i18n::tr("option.error.at_least", "must be at least %1, got %2").arg(low, value);
        case R::range:
            return i18n::tr("option.error.range", "must be from %1 to %2, got %3").arg(low, high, value);
        case R::above_low:
            return i18n::tr("option.error.above_low", "must be greater than %1 and at most %2, got %3")
                .arg(low, high, value);
        case R::calendar_day: return i18n::tr("option.error.calendar_day", "must be a day of the calendar, got %1").arg(value);
        case R::after_day:
            return i18n::tr("option.error.after_day", "must lie after %1 and not after %2, got %3").arg(low, high, value);
        case R::below_strike:
            return i18n::tr("option.error.below_strike", "must be at least 0 and below the strike (%1), got %2")
                .arg(low, value);
        case R::above_ask:
            return i18n::tr("option.error.above_ask", "must not be above the ask (%1), got %2").arg(low, value);
    }
    return {};
}

// The field name stays the same in every language; only the problem after it is translated.
QString option_fault_text(const OptionFault& f) {
    return QString::fromLatin1(option_field_name(f.field)) + QStringLiteral(": ") + option_fault_problem(f);
}

}  // namespace velmora
