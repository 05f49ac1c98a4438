// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints an item's own background colour (Qt::BackgroundRole) under the style sheet's item look.
// Once an application sheet styles `QListWidget::item` (corners, padding), Qt draws items from
// that rule alone and drops their background colours; lists whose colours carry meaning (fronts,
// the recommendation) put this delegate on to keep them.

#include <QStyledItemDelegate>

namespace velmora {

class ItemBackgroundDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Corner radius and vertical margin of the sheet's list items, so the colour fills their shape.
    static constexpr int CORNER_RADIUS = 8;
    static constexpr int VERTICAL_MARGIN = 2;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace velmora
