// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The puts a short put may be rolled into, best first as the book lists them: each with its
// expiry, strike, bid, the credit of the roll, its expected value and what it gains over holding.

#include <QAbstractTableModel>

#include "core/positions/account_book.h"

namespace velmora {

class RollTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EXPIRY, STRIKE, DTE, BID, CREDIT, EV_ROLL, EV_GAIN, COLUMN_COUNT };

    explicit RollTableModel(QObject* parent = nullptr);

    // The rolls of `position` (none for null).
    void set_position(BookPositionPtr position);
    void retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    BookPositionPtr position_;
};

}  // namespace velmora
