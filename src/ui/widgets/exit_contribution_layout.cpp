#include "ui/widgets/exit_contribution_layout.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora::ui {

namespace {

constexpr std::array<const char*, 4> REASON_ORDER = {"stop", "buyback", "max_time", "expiry"};

// Value beside or inside the bar, whichever the room allows.
void place_value(ContributionRow& row, double chart_left, double chart_right, double row_top, double row_height) {
    const QRectF& bar = row.bar_rect;
    if (row.value >= 0.0) {
        const double bar_end = bar.right();
        if (chart_right - bar_end >= BAR_VALUE_ROOM) {
            const double x = bar_end + BAR_VALUE_GAP;
            row.value_rect = QRectF(x, row_top, chart_right - x, row_height);
            row.value_right_aligned = false;
        } else {
            row.value_rect = QRectF(bar.left(), row_top, std::max(0.0, bar.width() - BAR_VALUE_GAP), row_height);
            row.value_right_aligned = true;
        }
    } else {
        const double space = bar.left() - BAR_VALUE_GAP - chart_left;
        if (space >= BAR_VALUE_ROOM) {
            row.value_rect = QRectF(chart_left, row_top, space, row_height);
            row.value_right_aligned = true;
        } else {
            row.value_rect = QRectF(bar.left() + BAR_VALUE_GAP, row_top, std::max(0.0, bar.width() - BAR_VALUE_GAP),
                                    row_height);
            row.value_right_aligned = false;
        }
    }
}

}  // namespace

ContributionLayout layout_contributions(const ContributionMap& contributions, int width, int height) {
    ContributionLayout out;
    std::vector<std::pair<std::string, double>> present;
    for (const char* reason : REASON_ORDER)
        if (auto it = contributions.find(reason); it != contributions.end()) present.emplace_back(reason, it->second);
    if (present.empty()) return out;

    const double chart_left = BAR_CHART_LEFT;
    const double chart_right = width - BAR_MARGIN;
    const double chart_width = chart_right - chart_left;
    const int rows = static_cast<int>(present.size());
    const int row_height = std::max(BAR_MIN_ROW_HEIGHT, static_cast<int>(std::floor((height - 2 * BAR_TOP) / rows)));

    double largest = 0.0;
    for (const auto& [reason, v] : present)
        if (std::isfinite(v)) largest = std::max(largest, std::abs(v));
    const double zero_x = chart_left + chart_width / 2.0;
    const double scale = largest > 0.0 ? (chart_width / 2.0) / largest : 0.0;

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
        if (largest > 0.0 && std::isfinite(row.value)) {
            const double length = std::abs(row.value) * scale;
            const double bar_top = top + std::floor((row_height - BAR_HEIGHT) / 2.0);
            const double left = row.value >= 0.0 ? zero_x : zero_x - length;
            row.has_bar = true;
            row.bar_rect = QRectF(left, bar_top, length, BAR_HEIGHT);
            row.value_text = contribution_value_text(row.value);
            place_value(row, chart_left, chart_right, top, row_height);
        }
        out.rows.push_back(row);
    }
    return out;
}

QString contribution_value_text(double value) {
    if (value == 0.0) return QStringLiteral("$0.00");
    const QString digits = fixed_text(std::abs(value), 2, false);
    return QStringLiteral("$") + (value > 0.0 ? QStringLiteral("+") : QStringLiteral("-")) + digits;
}

QFont fitted_label_font(const QFont& font, const QString& text, double width) {
    QFont fitted = font;
    if (fitted.pointSizeF() <= 0) return fitted;  // a pixel-sized font: left as it is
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
