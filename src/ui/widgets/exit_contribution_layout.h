// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where ExitContributionBarWidget puts its labels, bars and values: plain geometry, so that the
// placement rules can be checked without painting.

#include <QFont>
#include <QRectF>
#include <QString>

#include <map>
#include <string>
#include <vector>

namespace velmora::ui {

// Contribution to the expected value per exit reason text ("stop", "buyback", "max_time",
// "expiry"), currency per contract.
using ContributionMap = std::map<std::string, double>;

inline constexpr double BAR_MARGIN = 8.0;
inline constexpr double BAR_LABEL_WIDTH = 72.0;
inline constexpr double BAR_LABEL_GAP = 20.0;
inline constexpr double BAR_LABEL_TEXT_WIDTH = 68.0;
inline constexpr double BAR_CHART_LEFT = BAR_MARGIN + BAR_LABEL_WIDTH + BAR_LABEL_GAP;  // 100
inline constexpr double BAR_TOP = 12.0;
inline constexpr int BAR_MIN_ROW_HEIGHT = 20;
inline constexpr double BAR_HEIGHT = 10.0;
inline constexpr double BAR_VALUE_GAP = 4.0;
// Bars are scaled so that the longest still leaves room for its value beside it; where that
// would leave bars shorter than this, they take the whole half and values go inside them.
inline constexpr double BAR_MIN_LENGTH = 16.0;
inline constexpr double BAR_TEXT_PADDING = 1.0;  // above and below a value drawn inside its bar

struct ContributionRow {
    std::string reason;
    double value = 0.0;
    QRectF label_rect;  // label right-aligned in it
    bool has_bar = false;  // false when every contribution is 0 (or the value is not a number)
    QRectF bar_rect;
    QRectF value_rect;
    bool value_right_aligned = false;
    bool value_inside = false;  // drawn on the bar, in a light colour
    QString value_text;

    bool operator==(const ContributionRow&) const = default;
};

struct ContributionLayout {
    bool has_zero_line = false;
    double zero_line_x = 0.0;  // whole pixels
    double zero_line_top = 0.0;
    double zero_line_bottom = 0.0;
    std::vector<ContributionRow> rows;  // reasons in the fixed order, only those in the map
};

// The widest value text and the height of a line of text, in pixels.
struct ValueTextExtent {
    double width = 0.0;
    double height = 0.0;
};

// The widest of the map's value texts in `font`.
ValueTextExtent measure_value_texts(const ContributionMap& contributions, const QFont& font);

ContributionLayout layout_contributions(const ContributionMap& contributions, int width, int height,
                                        const ValueTextExtent& text);

// The narrowest chart whose bars all leave room for their values beside them.
double contribution_chart_min_width(const ValueTextExtent& text);

// "$+12.34", "$-5.67", and "$0.00" for exactly 0.
QString contribution_value_text(double value);

// The font for a label that must fit `width`: `font` itself when the text fits, else smaller in
// half points, down to BAR_LABEL_MIN_POINT_SIZE ("Max. Zeit" does not fit the label column at
// the normal size and would spill out to the left).
inline constexpr double BAR_LABEL_MIN_POINT_SIZE = 7.0;
QFont fitted_label_font(const QFont& font, const QString& text, double width);

// The translated label of an exit reason text; an unknown text is looked up as itself.
QString exit_reason_label(const std::string& reason);

}  // namespace velmora::ui
