// SPDX-License-Identifier: GPL-3.0-or-later
// How the expected-value page arranges its boxes for the width at hand: the three setting boxes
// and the four figure boxes each stand in one row where the page has room for their minimum
// widths. Narrower, the selection and the expert settings share a row above the settings and the
// figure boxes go two by two; narrower still, every box has a row of its own.

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QGroupBox>

#include <algorithm>
#include <array>

#include "ui/pages/expectation_value_page.h"

namespace velmora {

namespace {

// The figure boxes' columns, from the widest arrangement to the narrowest.
constexpr std::array<int, 3> FIGURE_COLUMNS = {4, 2, 1};

}  // namespace

int ExpectationValuePage::_available_width() const {
    const QWidget* frame = watched_parent_ ? watched_parent_.data() : this;
    const QMargins margins = layout()->contentsMargins();
    return frame->width() - margins.left() - margins.right();
}

void ExpectationValuePage::_place_settings_boxes(int rows) {
    QWidget* boxes[] = {selection_box_, settings_box_, expert_box_};
    for (QHBoxLayout* row : settings_rows_)
        while (QLayoutItem* item = row->takeAt(0)) delete item;
    if (rows == 1) {
        for (QWidget* box : boxes) settings_rows_[0]->addWidget(box);
    } else if (rows == 2) {
        // The settings' three columns need the most width: they get a row of their own.
        settings_rows_[0]->addWidget(selection_box_);
        settings_rows_[0]->addWidget(expert_box_);
        settings_rows_[1]->addWidget(settings_box_);
        settings_rows_[1]->addStretch(1);
    } else {
        int row = 0;
        for (QWidget* box : {selection_box_, expert_box_, settings_box_}) {
            settings_rows_[row]->addWidget(box);
            settings_rows_[row++]->addStretch(1);
        }
    }
    settings_rows_used_ = rows;
    _sync_settings_box_heights();
}

void ExpectationValuePage::_place_figure_boxes(int columns) {
    for (QHBoxLayout* row : figure_rows_)
        while (QLayoutItem* item = row->takeAt(0)) delete item;
    for (std::size_t i = 0; i < figure_boxes_.size(); ++i)
        figure_rows_[i / std::size_t(columns)]->addWidget(figure_boxes_[i], 1);
    figure_columns_ = columns;
}

void ExpectationValuePage::_arrange_for_width() {
    if (!settings_rows_[0] || !figure_rows_[0]) return;  // still being built
    const int available = _available_width();
    if (available <= 0) return;

    const int spacing = settings_rows_[0]->spacing();
    // What the boxes need at least: a row holds them where their minimum widths fit, so the
    // run button stays in sight as long as the page allows.
    const int selection = selection_box_->minimumSizeHint().width();
    const int settings = settings_box_->minimumSizeHint().width();
    const int expert = expert_box_->minimumSizeHint().width();
    int rows = 3;
    if (selection + settings + expert + 2 * spacing <= available)
        rows = 1;
    else if (std::max(selection + expert + spacing, settings) <= available)
        rows = 2;
    if (rows != settings_rows_used_) _place_settings_boxes(rows);

    int columns = FIGURE_COLUMNS.back();
    for (int candidate : FIGURE_COLUMNS) {
        int widest_row = 0;
        for (std::size_t first = 0; first < figure_boxes_.size(); first += std::size_t(candidate)) {
            int row = figure_rows_[0]->spacing() * (candidate - 1);
            for (std::size_t i = first; i < std::min(figure_boxes_.size(), first + std::size_t(candidate)); ++i)
                row += figure_boxes_[i]->minimumSizeHint().width();
            widest_row = std::max(widest_row, row);
        }
        if (widest_row <= available) {
            columns = candidate;
            break;
        }
    }
    if (columns != figure_columns_) _place_figure_boxes(columns);
}

bool ExpectationValuePage::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        // Inside a scroll area the page is as wide as its content needs; the view's width is what counts.
        if (watched_parent_) watched_parent_->removeEventFilter(this);
        watched_parent_ = parentWidget();
        if (watched_parent_) watched_parent_->installEventFilter(this);
    }
    const bool handled = QWidget::event(event);
    // Texts, fonts and results change the boxes' natural widths.
    if (event->type() == QEvent::LayoutRequest) _arrange_for_width();
    return handled;
}

bool ExpectationValuePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_parent_ && event->type() == QEvent::Resize) _arrange_for_width();
    if (watched == selection_box_ && event->type() == QEvent::Resize) _sync_settings_box_heights();
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmora
