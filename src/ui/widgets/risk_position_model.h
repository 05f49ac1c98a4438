// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The positions of a portfolio risk run as a table: each position with what it is expected to
// earn, how often its stop fires and what it loses on average in the portfolio's worst paths.

#include <QAbstractTableModel>

#include <vector>

#include "option_ev/portfolio_risk.h"

namespace velmora {

class RiskPositionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { POSITION, CONTRACTS, PREMIUM, EXPECTED_PNL, PROB_STOP, TAIL_PNL, COLUMN_COUNT };

    explicit RiskPositionModel(QObject* parent = nullptr);

    // Positions and their figures, in the same order; figures may be empty (no run yet).
    void set_rows(std::vector<ev::RiskPosition> positions, std::vector<ev::PositionRiskFigures> figures);
    // Headers are re-read through the translation.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<ev::RiskPosition> positions_;
    std::vector<ev::PositionRiskFigures> figures_;
};

}  // namespace velmora
