// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/item_background_delegate.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

// Fills a rounded shape with the item's own brush, then lets the base delegate draw the item on
// top. An item without a brush gets the base painting alone.
void ItemBackgroundDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QBrush>()) {
        const QBrush brush = background.value<QBrush>();
        if (brush.style() != Qt::NoBrush) {
            // Keeps the antialiasing hint from reaching the base delegate's painting.
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            QPainterPath shape;
            // The margin applies at top and bottom: an item 30 high gets a shape 26 high.
            shape.addRoundedRect(QRectF(option.rect.adjusted(0, VERTICAL_MARGIN, 0, -VERTICAL_MARGIN)), CORNER_RADIUS,
                                 CORNER_RADIUS);
            painter->fillPath(shape, brush);
            painter->restore();
        }
    }
    // Selection and hover of the sheet are drawn over the colour, as without a sheet.
    QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace velmora
