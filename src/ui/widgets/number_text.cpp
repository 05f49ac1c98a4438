// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/number_text.h"

#include "core/support/number_format.h"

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

QString short_text(double value) { return QString::fromStdString(format_short(value)); }

QString shortest_text(double value) {
    QString s = short_text(value);
    if (s.endsWith(QStringLiteral(".0"))) s.chop(2);
    return s;
}

}  // namespace velmora::ui
