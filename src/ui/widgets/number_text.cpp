// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/number_text.h"

#include "core/support/number_format.h"
#include "core/support/shown_text.h"

#include <cmath>

namespace velmora::ui {

namespace {

// Turns numbers into display text in two steps: the value is first written in English form, then
// in_convention rewrites it for a number convention. Callers without a convention get
// i18n::shown_numbers(), read afresh at each call, so text made earlier does not follow a later
// change. Percent, money and probability texts add only their signs around fixed_text.
QString shown(std::string english) {
    return QString::fromStdString(in_convention(std::move(english), i18n::shown_numbers()));
}

// Rounding first turns -0.001 into -0.0, which must read "0.00", not "-0.00".
std::string english_fixed(double value, int places, bool thousands) {
    double rounded = round_half_even(value, places);
    if (rounded == 0.0) rounded = 0.0;
    return format_fixed(rounded, places, thousands);
}

}  // namespace

QString fixed_text(double value, int places, bool thousands) { return shown(english_fixed(value, places, thousands)); }

QString fixed_text(double value, int places, bool thousands, NumberConvention convention) {
    return QString::fromStdString(in_convention(english_fixed(value, places, thousands), convention));
}

QString money_text(double value, int places, bool thousands) {
    return QStringLiteral("$") + fixed_text(value, places, thousands);
}

QString percent_text(double value, int places) { return percent_text(value, places, i18n::shown_numbers()); }

QString percent_text(double value, int places, NumberConvention convention) {
    return fixed_text(value, places, true, convention) + QStringLiteral("%");
}

QString probability_text(double fraction, int places) {
    return probability_text(fraction, places, i18n::shown_numbers());
}

QString probability_text(double fraction, int places, NumberConvention convention) {
    constexpr double WHOLE = 100.0;
    const double percent = fraction * WHOLE;
    const double step = std::pow(10.0, -places);
    const double shown_value = round_half_even(percent, places);
    // The test uses the rounded value, since that is what would be read. At 0 places, 0.996 gives
    // 99.6, rounds to 100 and becomes "> 99%"; a fraction of exactly 1.0 still reads as plain 100.
    if (fraction < 1.0 && shown_value >= WHOLE)
        return QStringLiteral("> ") + percent_text(WHOLE - step, places, convention);
    // One step is the smallest figure these places can show: at 2 places, 0.00004 is 0.004
    // percent, rounds to 0 and reads "< 0.01%". An exact 0 stays plain.
    if (fraction > 0.0 && shown_value <= 0.0) return QStringLiteral("< ") + percent_text(step, places, convention);
    return percent_text(percent, places, convention);
}

QString short_text(double value) { return shown(format_short(value)); }

QString shortest_text(double value) { return shown(format_shortest(value)); }

}  // namespace velmora::ui
