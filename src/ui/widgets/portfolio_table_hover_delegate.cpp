// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/portfolio_table_hover_delegate.h"

#include <QPainter>

#include "ui/widgets/number_text.h"
#include "ui/widgets/portfolio_table_widget.h"

namespace velmora {

// Fills the background of selected and hovered rows itself, then leaves the rest of the cell to
// QStyledItemDelegate. The hover index is asked from the table at each paint and not kept here, so
// the table must repaint the affected rows whenever it changes.
PortfolioTableHoverDelegate::PortfolioTableHoverDelegate(const PortfolioTableWidget* table, QObject* parent)
    : QStyledItemDelegate(parent), table_(table) {}

void PortfolioTableHoverDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    std::optional<QColor> fill;
    // Selection is tested first, so the cell under the mouse gets no darker tone in a selected
    // row.
    if (option.state & QStyle::State_Selected) {
        fill = HOVER_ROW_BG;
    } else if (table_) {
        const QModelIndex hover = table_->hover_index();
        // The model is compared too, since an index of another model could have the same row
        // number.
        if (hover.isValid() && hover.model() == index.model() && hover.row() == index.row())
            fill = hover.column() == index.column() ? HOVER_CELL_BG : HOVER_ROW_BG;
    }
    if (!fill) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->fillRect(option.rect, *fill);
    QStyleOptionViewItem plain(option);
    // With these states left set, the style would draw its own highlight over the fill and could
    // change the text colour.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
    // The alternate-row colour would paint over the fill.
    plain.features &= ~QStyleOptionViewItem::Alternate;
    QStyledItemDelegate::paint(painter, plain, index);
}

QString PortfolioTableHoverDelegate::displayText(const QVariant& value, const QLocale& locale) const {
    // The table model returns strike and days to expiry as numbers; its other cells arrive as
    // finished text.
    switch (value.typeId()) {
    case QMetaType::Double: return ui::shortest_text(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    default: return QStyledItemDelegate::displayText(value, locale);
    }
}

}  // namespace velmora
