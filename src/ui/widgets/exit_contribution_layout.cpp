// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/exit_contribution_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora::ui {

namespace {

// Turns a map of contributions per exit reason into rectangles, texts and flags that a painter can
// draw as they are. The caller first measures the value texts in the font they are painted in,
// then passes that extent to layout_contributions, because both the bar scale and the place of
// each value depend on it. layout_contributions takes the reasons in the fixed order below, finds
// one scale for both sides of the zero line and hands each row with a bar to place_value. A reason
// outside this order gets no row. No state is kept between calls.
constexpr std::array<const char*, 4> REASON_ORDER = {"stop", "buyback", "max_time", "expiry"};
constexpr double ROUNDING_SLACK = 1e-6;

// Beside the bar where the room allows (dark on the white chart), else on the bar itself when it
// is long enough (light on the colour), else beside it anyway.
void place_value(ContributionRow& row, double chart_left, double chart_right, double row_top, double row_height,
                 const ValueTextExtent& text) {
    const QRectF& bar = row.bar_rect;
    const double room = text.width + BAR_VALUE_GAP;
    const bool gain = row.value >= 0.0;
    // Free space between the bar's outer end and the edge of the chart on that side.
    const double beside = gain ? chart_right - bar.right() : bar.left() - chart_left;
    // The longest bar leaves exactly the room: rounding must not take the value onto it.
    const bool inside = beside < room - ROUNDING_SLACK && bar.width() >= text.width + 2.0 * BAR_VALUE_GAP;
    row.value_inside = inside;
    if (inside) {
        row.value_rect = QRectF(bar.left() + BAR_VALUE_GAP, row_top, bar.width() - 2.0 * BAR_VALUE_GAP, row_height);
        // Inside the bar the text is pushed to the outer end: right for a gain, left for a loss.
        row.value_right_aligned = gain;
    } else if (gain) {
        const double x = bar.right() + BAR_VALUE_GAP;
        // At least as wide as the text, even where that runs past the chart edge, so a value that
        // fits neither inside nor beside is still not cut.
        row.value_rect = QRectF(x, row_top, std::max(text.width, chart_right - x), row_height);
        row.value_right_aligned = false;
    } else {
        const double right = bar.left() - BAR_VALUE_GAP;
        const double w = std::max(text.width, right - chart_left);
        row.value_rect = QRectF(right - w, row_top, w, row_height);
        row.value_right_aligned = true;
    }
}

}  // namespace

ContributionLayout layout_contributions(const ContributionMap& contributions, int width, int height,
                                        const ValueTextExtent& text) {
    ContributionLayout out;
    std::vector<std::pair<std::string, double>> present;
    for (const char* reason : REASON_ORDER)
        if (auto it = contributions.find(reason); it != contributions.end()) present.emplace_back(reason, it->second);
    // Without a known reason there are neither rows nor a zero line.
    if (present.empty()) return out;

    const double chart_left = BAR_CHART_LEFT;
    const double chart_right = width - BAR_MARGIN;
    const double chart_width = chart_right - chart_left;
    const int rows = static_cast<int>(present.size());
    // Rows share the height between the margins in whole pixels: four rows in 180 give (180 - 24)
    // / 4 = 39. In a height of 60 they would get 9, so the minimum of 20 applies and the rows
    // reach below the given height.
    const int row_height = std::max(BAR_MIN_ROW_HEIGHT, static_cast<int>(std::floor((height - 2 * BAR_TOP) / rows)));

    // One NaN or infinite value must not spoil the scale of the other rows, so only finite values
    // count.
    double largest = 0.0;
    for (const auto& [reason, v] : present)
        if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    const double zero_x = chart_left + chart_width / 2.0;
    // The longest bar leaves room for its value beside it, so no value has to sit on a bar.
    const double half = chart_width / 2.0;
    // Width 400 gives a chart from 100 to 392 and a half of 146. A text 50 wide leaves 146 - 50 -
    // 4 = 92 for the longest bar, so with a largest value of 20 the scale is 4.6 pixels per unit
    // and -10 gets a bar of 46.
    const double beside_length = half - text.width - BAR_VALUE_GAP;
    const bool values_beside = beside_length >= BAR_MIN_LENGTH;
    const double longest = values_beside ? beside_length : half;
    const double scale = largest > 0.0 ? longest / largest : 0.0;
    // A value on its bar needs the bar as tall as the text.
    const double bar_height = values_beside ? BAR_HEIGHT : std::max(BAR_HEIGHT, text.height + 2.0 * BAR_TEXT_PADDING);

    out.has_zero_line = true;
    out.zero_line_x = std::trunc(zero_x);
    out.zero_line_top = BAR_TOP;
    out.zero_line_bottom = height - BAR_TOP;

    for (int i = 0; i < rows; ++i) {
        ContributionRow row;
        row.reason = present[i].first;
        row.value = present[i].second;
        const double top = BAR_TOP + static_cast<double>(i) * row_height;
        row.label_rect = QRectF(BAR_MARGIN, top, BAR_LABEL_TEXT_WIDTH, row_height);
        // A row that fails this keeps its label but has no value text either. A 0 next to other
        // non-zero values passes and gets a bar of zero length with its text.
        if (largest > 0.0 && std::isfinite(row.value)) {
            const double length = std::abs(row.value) * scale;
            const double bar_top = top + std::floor((row_height - bar_height) / 2.0);
            // Gains start at the zero line and losses end there, so the rectangle's width is never
            // negative.
            const double left = row.value >= 0.0 ? zero_x : zero_x - length;
            row.has_bar = true;
            row.bar_rect = QRectF(left, bar_top, length, bar_height);
            row.value_text = contribution_value_text(row.value);
            place_value(row, chart_left, chart_right, top, row_height, text);
        }
        out.rows.push_back(row);
    }
    return out;
}

ValueTextExtent measure_value_texts(const ContributionMap& contributions, const QFont& font) {
    const QFontMetricsF metrics(font);
    ValueTextExtent text{0.0, metrics.height()};
    // Covers every entry of the map, also reasons that get no row, so the width can be larger than
    // the rows need but not smaller.
    for (const auto& [reason, value] : contributions)
        text.width = std::max(text.width, metrics.horizontalAdvance(contribution_value_text(value)));
    return text;
}

// Solves the values_beside condition of layout_contributions for the width; the two must change
// together. A text 50 wide gives 100 + 8 + 2 * (50 + 4 + 16) = 248, where the longest bar is
// exactly 16.
double contribution_chart_min_width(const ValueTextExtent& text) {
    return BAR_CHART_LEFT + BAR_MARGIN + 2.0 * (text.width + BAR_VALUE_GAP + BAR_MIN_LENGTH);
}

QString contribution_value_text(double value) {
    if (value == 0.0) return QStringLiteral("$") + fixed_text(0.0, 2, false);
    // The sign is written separately between the dollar sign and the digits, so only the absolute
    // value is formatted.
    const QString digits = fixed_text(std::abs(value), 2, false);
    return QStringLiteral("$") + (value > 0.0 ? QStringLiteral("+") : QStringLiteral("-")) + digits;
}

QFont fitted_label_font(const QFont& font, const QString& text, double width) {
    QFont fitted = font;
    if (fitted.pointSizeF() <= 0) return fitted;  // a pixel-sized font: left as it is
    // The next size is tested before it is set, so the font never drops below the minimum: 8 goes
    // to 7.5 and 7, while 7.2 stays as it is. At the smallest size the text may still be wider
    // than the column.
    while (QFontMetricsF(fitted).horizontalAdvance(text) > width &&
           fitted.pointSizeF() - 0.5 >= BAR_LABEL_MIN_POINT_SIZE)
        fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
    return fitted;
}

QString exit_reason_label(const std::string& reason) {
    if (reason == "stop") return i18n::tr("ev.exit.stop", "Stop");
    if (reason == "buyback") return i18n::tr("ev.exit.buyback", "Buyback");
    if (reason == "max_time") return i18n::tr("ev.exit.max_time", "Max time");
    if (reason == "expiry") return i18n::tr("ev.exit.expiry", "Expiry");
    const QString text = QString::fromStdString(reason);
    return i18n::tr(text, text);
}

}  // namespace velmora::ui
