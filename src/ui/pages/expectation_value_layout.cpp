// How the expected-value page arranges its boxes for the width at hand: the three setting boxes
// and the four figure boxes each stand in one row where the page has room for their natural
// widths; otherwise the selection and the expert settings share a row above the settings, and the
// figure boxes go two by two.

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QGroupBox>

#include <algorithm>

#include "ui/pages/expectation_value_page.h"

namespace velmora {

namespace {

constexpr int FIGURE_COLUMNS_COMPACT = 2;

}  // namespace

int ExpectationValuePage::_available_width() const {
    const QWidget* frame = watched_parent_ ? watched_parent_.data() : this;
    const QMargins margins = layout()->contentsMargins();
    return frame->width() - margins.left() - margins.right();
}

void ExpectationValuePage::_place_settings_boxes(bool compact) {
    QWidget* boxes[] = {selection_box_, settings_box_, expert_box_};
    for (QHBoxLayout* row : settings_rows_)
        while (QLayoutItem* item = row->takeAt(0)) delete item;
    if (compact) {
        // The settings' three columns need the most width: they get a row of their own.
        settings_rows_[0]->addWidget(selection_box_);
        settings_rows_[0]->addWidget(expert_box_);
        settings_rows_[1]->addWidget(settings_box_);
        settings_rows_[1]->addStretch(1);
    } else {
        for (QWidget* box : boxes) settings_rows_[0]->addWidget(box);
    }
    settings_compact_ = compact;
    _sync_settings_box_heights();
}

void ExpectationValuePage::_place_figure_boxes(bool compact) {
    for (QHBoxLayout* row : figure_rows_)
        while (QLayoutItem* item = row->takeAt(0)) delete item;
    for (std::size_t i = 0; i < figure_boxes_.size(); ++i)
        figure_rows_[compact ? i / FIGURE_COLUMNS_COMPACT : 0]->addWidget(figure_boxes_[i], 1);
    figures_compact_ = compact;
}

void ExpectationValuePage::_arrange_for_width() {
    if (!settings_rows_[0] || !figure_rows_[0]) return;  // still being built
    const int available = _available_width();
    if (available <= 0) return;

    const int settings_row = selection_box_->sizeHint().width() + settings_box_->sizeHint().width() +
                             expert_box_->sizeHint().width() + 2 * settings_rows_[0]->spacing();
    const bool settings_compact = settings_row > available;
    if (settings_compact != settings_compact_) _place_settings_boxes(settings_compact);

    int figures_row = figure_rows_[0]->spacing() * (int(figure_boxes_.size()) - 1);
    for (const QGroupBox* box : figure_boxes_) figures_row += box->sizeHint().width();
    const bool figures_compact = figures_row > available;
    if (figures_compact != figures_compact_) _place_figure_boxes(figures_compact);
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
