// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/number_text.h"

#include "core/support/number_format.h"

#include <cmath>

namespace velmora::ui {

QString fixed_text(double value, int places, bool thousands) {
    // Rounding first turns -0.001 into -0.0, which must read "0.00", not "-0.00".
    double rounded = round_half_even(value, places);
    if (rounded == 0.0) rounded = 0.0;
    return QString::fromStdString(format_fixed(rounded, places, thousands));
}

QString money_text(double value, int places, bool thousands) {
    return QStringLiteral("$") + fixed_text(value, places, thousands);
}

QString percent_text(double value, int places) { return fixed_text(value, places, true) + QStringLiteral("%"); }

QString probability_text(double fraction, int places) {
    constexpr double WHOLE = 100.0;
    const double percent = fraction * WHOLE;
    const double step = std::pow(10.0, -places);
    const double shown = round_half_even(percent, places);
    if (fraction < 1.0 && shown >= WHOLE) return QStringLiteral("> ") + percent_text(WHOLE - step, places);
    if (fraction > 0.0 && shown <= 0.0) return QStringLiteral("< ") + percent_text(step, places);
    return percent_text(percent, places);
}

QString short_text(double value) { return QString::fromStdString(format_short(value)); }

QString shortest_text(double value) {
    QString s = short_text(value);
    if (s.endsWith(QStringLiteral(".0"))) s.chop(2);
    return s;
}

}  // namespace velmora::ui
