// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/model/data_provider.h"
#include "core/model/option_checks.h"
#include "core/support/i18n.h"

using namespace velmora;
using namespace std::chrono;

namespace {

// Hands check_option altered copies of a sound put and compares the fault it returns, or the lack
// of one, by field, rule and value text. An OptionExpectation carries what was asked for: ticker,
// right and day of loading; an empty ticker or an absent day lifts the rule that depends on it.
// Further tests send the synthetic option set through the same check and turn faults into
// messages, whose wording follows the language set in i18n.
const Date LOADED{year{2025}, month{1}, day{2}};
const OptionExpectation KO_PUT{"KO", "put", LOADED};
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A put as a scan delivers it, every figure present.
Option good_put() {
    // 30 days after 2025-01-02 is 2025-02-01, in step with the dte of 30 below. The prices keep
    // premium and bid below the strike and bid below ask, so a case that changes one figure breaks
    // no rule by accident.
    Option o = *make_option("KO", 60.0, add_days(LOADED, 30), "put", 1.20);
    o.delta = -0.25;
    o.gamma = 0.04;
    o.theta = -0.03;
    o.vega = 0.08;
    o.spot_price = 63.5;
    o.dte = 30;
    o.annualized_return = 0.24;
    o.bid = 1.20;
    o.ask = 1.25;
    o.implied_volatility = 0.22;
    o.open_interest = 1500;
    return o;
}

// One row of the table: change is applied to a fresh good put, and field, rule and value are what
// the fault must carry. The defaults let a passing row stop after std::nullopt, because rule and
// value are not read then.
struct Case {
    const char* name;
    std::function<void(Option&)> change;
    std::optional<OptionField> field;  // nothing: the option passes
    OptionRule rule = OptionRule::range;
    std::string value = {};
};

using F = OptionField;
using R = OptionRule;

}  // namespace

TEST(OptionChecks, FirstBrokenRuleIsNamedWithItsValue) {
    // A rule covers both ends of its range: strike 0 and strike 1e308 both give above_low, and an
    // expiry in 1999 and one past the last day both give after_day. That last day is 2030-01-06,
    // 1830 days after loading. Two rows change a second field to keep above_ask out of play: ask
    // rises to 5001 along with the bid of 5000, and the bid is dropped before ask becomes -1.0,
    // which 1.20 would exceed.
    const Case cases[] = {
        {"a good put", [](Option&) {}, std::nullopt},
        {"figures absent", [](Option& o) { o = *make_option("KO", 60.0, o.expiry, "put", 0.0); }, std::nullopt},
        {"upper-case right", [](Option& o) { o.option_type = "PUT"; }, std::nullopt},
        // What was asked for.
        {"empty ticker", [](Option& o) { o.ticker.clear(); }, F::ticker, R::empty, ""},
        {"another symbol", [](Option& o) { o.ticker = "ZZZ"; }, F::ticker, R::not_requested, "ZZZ"},
        {"a call for a put", [](Option& o) { o.option_type = "call"; }, F::option_type, R::not_requested, "call"},
        // Numbers that are no numbers, in whichever field.
        {"strike NaN", [](Option& o) { o.strike = NaN; }, F::strike, R::not_finite, "nan"},
        {"gamma +inf", [](Option& o) { o.gamma = INF; }, F::gamma, R::not_finite, "inf"},
        {"ask -inf", [](Option& o) { o.ask = -INF; }, F::ask, R::not_finite, "-inf"},
        // Prices.
        {"strike 0", [](Option& o) { o.strike = 0.0; }, F::strike, R::above_low, "0.0"},
        {"strike 1e308", [](Option& o) { o.strike = 1e308; }, F::strike, R::above_low, "1e+308"},
        {"premium at the strike", [](Option& o) { o.premium = 60.0; }, F::premium, R::below_strike, "60.0"},
        {"premium below 0", [](Option& o) { o.premium = -0.01; }, F::premium, R::below_strike, "-0.01"},
        {"bid 5000 on a 60 strike", [](Option& o) { o.bid = 5000.0; o.ask = 5001.0; }, F::bid, R::below_strike, "5000.0"},
        {"bid above ask", [](Option& o) { o.bid = 1.30; }, F::bid, R::above_ask, "1.3"},
        {"bid equal to ask", [](Option& o) { o.bid = 1.25; }, std::nullopt},
        {"negative ask", [](Option& o) { o.bid.reset(); o.ask = -1.0; }, F::ask, R::range, "-1.0"},
        {"spot 0", [](Option& o) { o.spot_price = 0.0; }, F::spot_price, R::above_low, "0.0"},
        {"spot 1e308", [](Option& o) { o.spot_price = 1e308; }, F::spot_price, R::above_low, "1e+308"},
        // Greeks.
        {"delta -1", [](Option& o) { o.delta = -1.0; }, std::nullopt},
        {"delta 0", [](Option& o) { o.delta = 0.0; }, std::nullopt},
        {"put delta +0.9", [](Option& o) { o.delta = 0.9; }, F::delta, R::range, "0.9"},
        {"delta 5", [](Option& o) { o.delta = 5.0; }, F::delta, R::range, "5.0"},
        {"delta -7", [](Option& o) { o.delta = -7.0; }, F::delta, R::range, "-7.0"},
        {"gamma 1e300", [](Option& o) { o.gamma = 1e300; }, F::gamma, R::range, "1e+300"},
        {"theta -1e300", [](Option& o) { o.theta = -1e300; }, F::theta, R::range, "-1e+300"},
        {"theta beyond the strike", [](Option& o) { o.theta = -61.0; }, F::theta, R::range, "-61.0"},
        {"vega 1e300", [](Option& o) { o.vega = 1e300; }, F::vega, R::range, "1e+300"},
        // Implied volatility in (0, 10].
        {"IV 10", [](Option& o) { o.implied_volatility = 10.0; }, std::nullopt},
        {"IV 0", [](Option& o) { o.implied_volatility = 0.0; }, F::implied_volatility, R::above_low, "0.0"},
        {"IV -1", [](Option& o) { o.implied_volatility = -1.0; }, F::implied_volatility, R::above_low, "-1.0"},
        {"IV 1e6", [](Option& o) { o.implied_volatility = 1e6; }, F::implied_volatility, R::above_low, "1000000.0"},
        // Expiry after the day of loading, within five years.
        {"expiry the next day", [](Option& o) { o.expiry = add_days(LOADED, 1); }, std::nullopt},
        {"expiry on the day of loading", [](Option& o) { o.expiry = LOADED; }, F::expiry, R::after_day, "2025-01-02"},
        {"expiry in 1999", [](Option& o) { o.expiry = Date{year{1999}, month{1}, day{15}}; }, F::expiry, R::after_day,
         "1999-01-15"},
        {"expiry at the last day", [](Option& o) { o.expiry = add_days(LOADED, MAX_EXPIRY_DAYS); }, std::nullopt},
        {"expiry a day later", [](Option& o) { o.expiry = add_days(LOADED, MAX_EXPIRY_DAYS + 1); }, F::expiry,
         R::after_day, "2030-01-07"},
        {"no calendar day", [](Option& o) { o.expiry = Date{year{2025}, month{2}, day{30}}; }, F::expiry,
         R::calendar_day, "2025-02-30"},
        // Counts.
        {"dte -1", [](Option& o) { o.dte = -1; }, F::dte, R::range, "-1"},
        {"negative annualized return", [](Option& o) { o.annualized_return = -0.1; }, F::annualized_return,
         R::at_least, "-0.1"},
        {"negative open interest", [](Option& o) { o.open_interest = -5; }, F::open_interest, R::at_least, "-5"},
    };
    for (const Case& c : cases) {
        // A new copy for each row, so no change carries over into the next one.
        Option o = good_put();
        c.change(o);
        const auto fault = check_option(o, KO_PUT);
        if (!c.field) {
            EXPECT_FALSE(fault) << c.name << ": " << (fault ? option_fault_text(*fault).toStdString() : "");
            continue;
        }
        // Has to be an ASSERT: the lines below dereference fault. A row that yields no fault
        // therefore ends the whole test.
        ASSERT_TRUE(fault) << c.name;
        EXPECT_EQ(fault->field, *c.field) << c.name << ": " << option_fault_text(*fault).toStdString();
        EXPECT_EQ(fault->rule, c.rule) << c.name << ": " << option_fault_text(*fault).toStdString();
        // The value is compared as text in the short number form, such as "60.0" or "1e+308", and
        // dates as year-month-day, even for the impossible 2025-02-30.
        EXPECT_EQ(fault->value, c.value) << c.name;
    }
}

TEST(OptionChecks, AnyTickerWhenNoneWasAskedFor) {
    Option o = good_put();
    o.ticker = "ZZZ";
    // The empty ticker switches off the comparison of symbols; with KO_PUT the same "ZZZ" is
    // refused as not_requested. The right is still asked for.
    EXPECT_FALSE(check_option(o, {"", "put", LOADED}));
}

// Options already traded (a book's positions and rolls) may have expired; their expiry is still a day.
TEST(OptionChecks, WithoutADayOfLoadingAnyCalendarDayIsAnExpiry) {
    Option o = good_put();
    o.expiry = Date{year{1999}, month{1}, day{15}};
    // With std::nullopt as the day there is nothing for after_day to measure from, so the date
    // that fails in the table above passes here.
    EXPECT_FALSE(check_option(o, {"", "put", std::nullopt}));
    o.expiry = Date{year{2025}, month{2}, day{30}};
    EXPECT_EQ(check_option(o, {"", "put", std::nullopt})->rule, R::calendar_day);
    // Starts again from a sound record, since the impossible expiry would otherwise remain as a
    // second fault beside the delta.
    o = good_put();
    o.delta = 5.0;
    // Lifting the rule on the day leaves the limits on the figures in force.
    EXPECT_EQ(check_option(o, {"", "put", std::nullopt})->field, F::delta);
}

// The synthetic set stands in for a scan, so it must pass the gate a scan passes.
TEST(OptionChecks, EveryTestOptionPasses) {
    // The set is built for the same day that the check uses, so its expiries are judged from the
    // day they were made for.
    for (const OptionPtr& o : get_pareto_test_options(LOADED)) {
        const auto fault = check_option(*o, {"", "put", LOADED});
        // The streamed text is evaluated only when the expectation fails, and that is exactly when
        // fault holds a value to dereference.
        EXPECT_FALSE(fault) << o->ticker << " " << o->strike << ": " << option_fault_text(*fault).toStdString();
    }
}

TEST(OptionChecks, MessagesNameBoundsAndValueInTheCurrentLanguage) {
    Option o = good_put();
    o.delta = 5.0;
    // The fault is copied out, so o can be reused. It carries its own bounds and value: the texts
    // below are made without the option or the expectation, and only once a language has been
    // chosen.
    const OptionFault delta = *check_option(o, KO_PUT);
    o = good_put();
    o.expiry = Date{year{1999}, month{1}, day{15}};
    const OptionFault expiry = *check_option(o, KO_PUT);

    // Sets the language explicitly, so the expected English does not depend on what ran before.
    i18n::set_language("en");
    EXPECT_EQ(option_fault_text(delta), "delta: must be from -1.0 to 0.0, got 5.0");
    EXPECT_EQ(option_fault_text(expiry), "expiry: must lie after 2025-01-02 and not after 2030-01-06, got 1999-01-15");
    // The German texts come from the source tree, so the folder is given before the language is
    // switched.
    i18n::initialize(QStringLiteral(VELMORA_SOURCE_DIR "/i18n"));
    i18n::set_language("de");
    // option_fault_problem leaves out the "delta: " that option_fault_text puts in front. The
    // numbers keep their decimal point in the German sentence.
    EXPECT_EQ(option_fault_problem(delta), "muss zwischen -1.0 und 0.0 liegen, ist 5.0");
    // The language outlives this test, so English is restored for whatever runs next.
    i18n::set_language("en");
    i18n::initialize(QString());
}

TEST(OptionChecks, LongValuesAreCutInTheMessage) {
    Option o = good_put();
    // Any symbol other than KO is refused, so this long ticker ends up as the value of the fault.
    o.ticker = std::string(100'000, 'Z');
    const auto fault = check_option(o, KO_PUT);
    ASSERT_TRUE(fault);
    const QString value = QString::fromStdString(fault->value);
    // The cut is already in fault->value, not just in the message: 79 characters and the ellipsis
    // make 80. It is measured as a QString because the ellipsis takes three bytes in UTF-8.
    EXPECT_EQ(value.size(), 80);
    EXPECT_TRUE(value.endsWith(QChar(0x2026)));
    // Leaves room for the field name and the wording of the rule around the 80 characters.
    EXPECT_LT(option_fault_text(*fault).size(), 200);
}
