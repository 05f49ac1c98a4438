// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/sortable_portfolio_proxy.h"

#include <cmath>
#include <compare>
#include <optional>

#include "ui/widgets/portfolio_table_model.h"

namespace velmora {

namespace {

// A value that is not a number sorts like an absent one, as 0, so that the order stays total.
double key(double v) { return std::isnan(v) ? 0.0 : v; }
double key(const std::optional<double>& v) { return v ? key(*v) : 0.0; }

// Unordered for a column the table does not have.
std::partial_ordering compare_column(int column, const Position& a, const Position& b) {
    const Option& x = *a.option;
    const Option& y = *b.option;
    switch (column) {
    case PortfolioTableModel::TICKER: return x.ticker <=> y.ticker;
    case PortfolioTableModel::TYPE: return x.option_type <=> y.option_type;
    case PortfolioTableModel::STRIKE: return key(x.strike) <=> key(y.strike);
    case PortfolioTableModel::EXPIRY: return x.expiry <=> y.expiry;
    case PortfolioTableModel::PREMIUM: return key(x.premium) <=> key(y.premium);
    case PortfolioTableModel::DELTA: return key(x.delta) <=> key(y.delta);
    case PortfolioTableModel::DTE: return x.dte.value_or(0) <=> y.dte.value_or(0);
    case PortfolioTableModel::ANN_RETURN: return key(x.annualized_return) <=> key(y.annualized_return);
    case PortfolioTableModel::PARETO: return int(a.is_pareto) <=> int(b.is_pareto);
    case PortfolioTableModel::SOURCE:
        return data_source_text(x).compare(data_source_text(y), Qt::CaseSensitive) <=> 0;
    case PortfolioTableModel::BREAK_EVEN: return key(x.break_even) <=> key(y.break_even);
    case PortfolioTableModel::CUSHION: return key(x.cushion) <=> key(y.cushion);
    case PortfolioTableModel::PROB_OTM: return key(x.prob_otm) <=> key(y.prob_otm);
    case PortfolioTableModel::PROB_TOUCH: return key(x.prob_touch) <=> key(y.prob_touch);
    case PortfolioTableModel::EXPECTED_MOVE: return key(x.expected_move) <=> key(y.expected_move);
    case PortfolioTableModel::IV_RANK: return key(x.iv_rank) <=> key(y.iv_rank);
    case PortfolioTableModel::IV_PERCENTILE: return key(x.iv_percentile) <=> key(y.iv_percentile);
    default: return std::partial_ordering::unordered;
    }
}

}  // namespace

bool SortablePortfolioProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* model = qobject_cast<const PortfolioTableModel*>(sourceModel());
    if (!model) return QSortFilterProxyModel::lessThan(left, right);
    const PositionPtr a = model->position_at(left.row());
    const PositionPtr b = model->position_at(right.row());
    if (!a || !b || !a->option || !b->option) return false;
    const std::partial_ordering c = compare_column(left.column(), *a, *b);
    if (c == std::partial_ordering::unordered) return false;
    if (c != 0) return c < 0;
    // Equal keys: the portfolio order decides. A descending sort asks lessThan(right, left), so
    // the tie-break flips with the order to keep the portfolio order there as well.
    return sortOrder() == Qt::AscendingOrder ? left.row() < right.row() : left.row() > right.row();
}

}  // namespace velmora
