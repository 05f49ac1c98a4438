// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sorts the options table by the options' values, not by the texts shown: percentages sort as
// numbers, an empty cell sorts as 0. Rows with equal keys keep their portfolio order in both
// directions.

#include <QSortFilterProxyModel>

namespace velmora {

class SortablePortfolioProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

}  // namespace velmora
