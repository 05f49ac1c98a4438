// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/fitted_list_widget.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

// Caches the width of the widest entry and reports it, together with the space around the entries,
// as the minimum width. The model signals connected here and the font and style events all lead to
// _lines_changed(), which drops the cached width and tells the layout to ask again. The measuring
// itself waits until lines_width() is next called.
FittedListWidget::FittedListWidget(QWidget* parent) : QListWidget(parent) {
    QAbstractItemModel* items = model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &FittedListWidget::_lines_changed);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &FittedListWidget::_lines_changed);
    connect(items, &QAbstractItemModel::dataChanged, this, &FittedListWidget::_lines_changed);
    connect(items, &QAbstractItemModel::modelReset, this, &FittedListWidget::_lines_changed);
    connect(items, &QAbstractItemModel::layoutChanged, this, &FittedListWidget::_lines_changed);
}

FittedListWidget::~FittedListWidget() {
    // The list's own destructor clears the model, which would call back into this part of the
    // object after it is gone.
    disconnect(model(), nullptr, this, nullptr);
}

int FittedListWidget::lines_width() const {
    // A negative width means not measured yet; the clamp keeps a negative hint from being stored
    // as that mark.
    if (lines_width_ < 0) lines_width_ = std::max(0, sizeHintForColumn(0));
    return lines_width_;
}

int FittedListWidget::chrome_width() const {
    // The style sheet's frame and padding count only once the widget is polished.
    ensurePolished();
    const QMargins viewport = viewportMargins();
    // The scroll bar is included even while hidden, so that its appearing does not cut the lines.
    return width() - contentsRect().width() + viewport.left() + viewport.right() +
           verticalScrollBar()->sizeHint().width();
}

QSize FittedListWidget::minimumSizeHint() const {
    QSize hint = QListWidget::minimumSizeHint();
    hint.setWidth(std::max(hint.width(), lines_width() + chrome_width()));
    return hint;
}

void FittedListWidget::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) _lines_changed();
}

void FittedListWidget::_lines_changed() {
    lines_width_ = -1;
    updateGeometry();
}

}  // namespace velmora
