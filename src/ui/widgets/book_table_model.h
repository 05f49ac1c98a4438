// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positions of the account's book as a read-only table, one row per position in the book's
// order (short puts first, the one nearest to assignment first). A short put's row is coloured
// by its advice: hold, close or roll. A new book resets the model; the view and its header stay.

#include <QAbstractTableModel>

#include "core/positions/account_book.h"

namespace velmora {

class BookTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        RANK, TICKER, KIND, STRIKE, EXPIRY, DTE, QUANTITY, ENTRY, MID, UNREALIZED_PNL, DELTA, ADVICE, COLUMN_COUNT
    };

    explicit BookTableModel(QObject* parent = nullptr);

    // A null book counts as empty.
    void set_book(AccountBookPtr book);
    const AccountBookPtr& book() const { return book_; }
    // The position of a source row; null outside the book.
    BookPositionPtr position_at(int row) const;
    // After a language switch: the view re-reads headers and texts.
    void retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant _display(const BookPosition& p, int row, int column) const;
    QVariant _tooltip(const BookPosition& p, int column) const;

    AccountBookPtr book_;
};

}  // namespace velmora
