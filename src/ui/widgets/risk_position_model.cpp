// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/risk_position_model.h"

#include <QColor>

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Serves the positions of a risk run and their figures to a view as a flat, read-only table. Two
// parallel vectors hold the data, and one row number reads both, so their order must agree.
// set_rows swaps them in together; afterwards the view pulls cells through data and captions
// through headerData. Captions are translated at each request, so a language change needs only the
// signal from retranslate.
constexpr int PREMIUM_DECIMALS = 2;
const QColor LOSS_COLOUR("#b91c1c");

QString position_text(const Option& o) {
    return QString("%1 %2 %3")
        .arg(QString::fromStdString(o.ticker), ui::short_text(o.strike), QString::fromStdString(format_date(o.expiry)));
}

}  // namespace

RiskPositionModel::RiskPositionModel(QObject* parent) : QAbstractTableModel(parent) {}

// Both vectors change inside one model reset, so a view never reads new positions beside old
// figures, and it drops the indexes it held.
void RiskPositionModel::set_rows(std::vector<ev::RiskPosition> positions, std::vector<ev::PositionRiskFigures> figures) {
    beginResetModel();
    positions_ = std::move(positions);
    figures_ = std::move(figures);
    endResetModel();
}

// The last section is inclusive, hence COLUMN_COUNT - 1.
void RiskPositionModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1); }

int RiskPositionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(positions_.size());
}

int RiskPositionModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant RiskPositionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const ev::RiskPosition& p = positions_[row];
    // Stays null for a row beyond the figures; such a row still shows its position, contracts and
    // premium, with dashes in the other columns.
    const ev::PositionRiskFigures* f = row < figures_.size() ? &figures_[row] : nullptr;
    if (role == Qt::TextAlignmentRole)
        return index.column() == POSITION ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                          : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && f) {
        // Only the two P&L columns can turn red. The other columns take 0.0 here, which is not
        // below zero, so they keep the view's default colour.
        const double v = index.column() == EXPECTED_PNL ? f->ev_mean : index.column() == TAIL_PNL ? f->tail_mean_pnl : 0.0;
        if (v < 0.0) return LOSS_COLOUR;
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    const QString dash = i18n::tr("metrics.dash", "—");
    switch (index.column()) {
        case POSITION: return position_text(p.option);
        case CONTRACTS: return p.contracts;
        case PREMIUM: return ui::money_text(p.option.premium, PREMIUM_DECIMALS);
        case EXPECTED_PNL: return f ? ui::money_text(f->ev_mean) : dash;
        // The fraction is scaled before formatting: 0.125 is passed on as 12.5.
        case PROB_STOP: return f ? ui::percent_text(f->prob_stop * 100.0, 1) : dash;
        case TAIL_PNL: return f ? ui::money_text(f->tail_mean_pnl) : dash;
        default: return {};
    }
}

QVariant RiskPositionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    // Must come before the DisplayRole check below, which returns nothing for a tooltip.
    if (role == Qt::ToolTipRole && section == TAIL_PNL)
        return i18n::tr("risk.col_tail_tooltip",
                        "Mean P&L of the position over the portfolio's worst 5% of paths; the column adds up to "
                        "the portfolio's CVaR 95%.");
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case POSITION: return i18n::tr("risk.col_position", "Position");
        case CONTRACTS: return i18n::tr("risk.col_contracts", "Contracts");
        case PREMIUM: return i18n::tr("risk.col_premium", "Premium");
        case EXPECTED_PNL: return i18n::tr("risk.col_ev", "Expected P&L");
        case PROB_STOP: return i18n::tr("risk.col_prob_stop", "P(stop)");
        case TAIL_PNL: return i18n::tr("risk.col_tail", "Ø P&L, worst 5%");
        default: return {};
    }
}

}  // namespace velmora
