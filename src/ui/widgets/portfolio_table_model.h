// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read-only table over the positions of one scanned portfolio: one row per position, the ten
// columns of the options table and behind them the figures a put seller screens by. A new scan
// gets a new model; the model shares the portfolio and never copies it.

#include <QAbstractTableModel>

#include "core/model/models.h"

namespace velmora {

class PortfolioTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TICKER, TYPE, STRIKE, EXPIRY, PREMIUM, DELTA, DTE, ANN_RETURN, PARETO, SOURCE,
        BREAK_EVEN, CUSHION, PROB_OTM, PROB_TOUCH, EXPECTED_MOVE, IV_RANK, IV_PERCENTILE, COLUMN_COUNT
    };
    // The header text of a column in the current language.
    static QString header_text(int column);
    // A name per column that stays when columns are added or moved (stored settings use it).
    static QString column_name(int column);
    static int column_of(const QString& name);  // -1 for no column

    // A null portfolio counts as empty.
    explicit PortfolioTableModel(PortfolioPtr portfolio, QObject* parent = nullptr);

    const PortfolioPtr portfolio;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The position of a source row; null outside the positions.
    PositionPtr position_at(int row) const;
    // After a language switch: the view re-reads the header texts and the cells (numbers and
    // sources follow the one-language option).
    void retranslate();
};

// "Live" when the scanner gave no data source; the stored German label ("Geschätzt").
QString data_source_text(const Option& option);
// The same as the window shows it: in English with the one-language option ("Estimated").
QString shown_data_source_text(const Option& option);

}  // namespace velmora
