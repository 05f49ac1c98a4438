// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints the options table's two-tone hover (the cell under the mouse darker, the rest of its
// row light) and the light colour of a selected row, keeping the text in its normal colour.

#include <QColor>
#include <QStyledItemDelegate>

namespace velmora {

class PortfolioTableWidget;

inline const QColor HOVER_CELL_BG{89, 131, 146};   // #598392
inline const QColor HOVER_ROW_BG{197, 217, 226};   // #c5d9e2

class PortfolioTableHoverDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Reads the hover index of `table` at paint time; the table outlives the delegate.
    PortfolioTableHoverDelegate(const PortfolioTableWidget* table, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Numbers without the user's locale: "152.5" whatever the desktop's decimal sign.
    QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
    const PortfolioTableWidget* table_;
};

}  // namespace velmora
