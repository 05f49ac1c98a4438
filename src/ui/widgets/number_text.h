// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface's one number formatter: "," thousands, "." decimals, exact halves to even,
// whatever the user's locale; "." thousands and "," decimals instead where the one-language option
// shows German (i18n::shown_numbers). Widgets format through these, never by themselves; files
// keep the English form (number_format.h).

#include <QString>

#include "core/support/number_format.h"

namespace velmora::ui {

// "12,345.68"; without thousands "12345.68".
QString fixed_text(double value, int places, bool thousands = true);
// In the given convention, whatever the window shows (a file's text).
QString fixed_text(double value, int places, bool thousands, NumberConvention convention);

// "$12,345.68", "$-12.50": the sign follows the dollar sign.
QString money_text(double value, int places = 2, bool thousands = true);

// value already in percent: percent_text(12.345, 1) == "12.3%".
QString percent_text(double value, int places = 1);
QString percent_text(double value, int places, NumberConvention convention);

// A probability (a fraction) in percent, as percent_text, except where rounding would claim a
// certainty the paths do not show: "> 99.9%" below 1 that rounds to 100, "< 0.1%" above 0 that
// rounds to 0 (at one place).
QString probability_text(double fraction, int places = 1);
QString probability_text(double fraction, int places, NumberConvention convention);

// Shortest form that reads back as the same number, at least one decimal ("60.0", "152.5").
QString short_text(double value);

// Shortest form that reads back as the same number, without a forced decimal ("150", "152.5").
QString shortest_text(double value);

}  // namespace velmora::ui
