// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/compact_sort_header.h"

#include <QStyle>
#include <QStyleOptionHeader>

namespace velmora {

CompactSortHeader::CompactSortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize CompactSortHeader::sectionSizeFromContents(int logicalIndex) const {
    if (!isSortIndicatorShown() || !model()) return QHeaderView::sectionSizeFromContents(logicalIndex);
    // The title as the style (and the sheet's padding) measures it without an arrow, then the
    // arrow's own room.
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.fontMetrics = fontMetrics();
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    option.sortIndicator = QStyleOptionHeader::None;
    QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    size.rwidth() += ARROW_ROOM;
    return size;
}

}  // namespace velmora
