// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/exit_contribution_bar_widget.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Draws a bar chart of contributions by exit reason around a dashed zero line. set_contributions()
// keeps a copy, fits the minimum width and asks for a repaint; paintEvent() lets
// layout_contributions() place everything for the present size and paints the rows it returns.
// Width and layout both rest on value texts measured in the widget's font, so changeEvent() must
// fit the width again when the font changes.
const QColor TEXT_COLOR("#212529");
const QColor ZERO_LINE_COLOR("#9e9e9e");
const QColor GAIN_COLOR("#0d9488");
const QColor LOSS_COLOR("#b91c1c");
const QColor VALUE_ON_BAR_COLOR("#ffffff");
constexpr double BAR_RADIUS = 2.0;

}  // namespace

ExitContributionBarWidget::ExitContributionBarWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
}

void ExitContributionBarWidget::set_contributions(const ui::ContributionMap& contributions) {
    contributions_ = contributions;
    _fit_to_values();
    update();
}

void ExitContributionBarWidget::_fit_to_values() {
    // Wide enough that every value stands beside its bar, readable on the white ground.
    const double needed = ui::contribution_chart_min_width(ui::measure_value_texts(contributions_, font()));
    // Rounded up, as a cut-off fraction would leave too little room: a need of 300.2 asks for 301,
    // unless MIN_WIDTH is larger.
    setMinimumWidth(std::max(MIN_WIDTH, int(std::ceil(needed))));
}

void ExitContributionBarWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) _fit_to_values();
}

// Labels are fetched while painting, so a repaint is enough to show the new language.
void ExitContributionBarWidget::retranslate_ui() { update(); }

void ExitContributionBarWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (contributions_.empty()) return;
    const ui::ContributionLayout layout =
        ui::layout_contributions(contributions_, width(), height(), ui::measure_value_texts(contributions_, font()));
    if (!layout.has_zero_line) return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    QPen zero_pen(ZERO_LINE_COLOR, 1.0, Qt::DashLine);
    p.setPen(zero_pen);
    p.drawLine(QPointF(layout.zero_line_x, layout.zero_line_top), QPointF(layout.zero_line_x, layout.zero_line_bottom));

    // Kept because each label may get a font of its own; the value texts need this one back, as
    // they were measured with the widget's font.
    const QFont text_font = p.font();
    for (const ui::ContributionRow& row : layout.rows) {
        p.setPen(TEXT_COLOR);
        const QString label = ui::exit_reason_label(row.reason);
        p.setFont(ui::fitted_label_font(text_font, label, row.label_rect.width()));
        p.drawText(row.label_rect, Qt::AlignRight | Qt::AlignVCenter, label);
        p.setFont(text_font);
        if (!row.has_bar) continue;

        p.setPen(Qt::NoPen);
        // Zero counts as a gain.
        p.setBrush(row.value >= 0.0 ? GAIN_COLOR : LOSS_COLOR);
        p.drawRoundedRect(row.bar_rect, BAR_RADIUS, BAR_RADIUS);
        p.setBrush(Qt::NoBrush);

        p.setPen(row.value_inside ? VALUE_ON_BAR_COLOR : TEXT_COLOR);
        const Qt::Alignment align = (row.value_right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        p.drawText(row.value_rect, static_cast<int>(align), row.value_text);
    }
}

}  // namespace velmora
