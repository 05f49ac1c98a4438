// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sorts the book's table by the positions' values, not by the texts shown: amounts and deltas as
// numbers, dates as dates; an absent value sorts below every value. Rows with equal keys keep the
// book's order in both directions; the "#" column is that order.

#include <QSortFilterProxyModel>

namespace velmora {

class BookSortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace velmora
