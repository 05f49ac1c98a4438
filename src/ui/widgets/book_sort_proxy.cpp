// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/book_sort_proxy.h"

#include <cmath>
#include <compare>
#include <optional>
#include <tuple>

#include "ui/widgets/book_table_model.h"
#include "ui/widgets/book_texts.h"

namespace velmora {

namespace {

// Not a number counts as absent, so that the order stays total.
std::optional<double> key(const std::optional<double>& v) {
    return v && !std::isnan(*v) ? v : std::nullopt;
}

// Widened to double so that whole numbers share the comparison of the other optional keys; an int
// fits exactly.
std::optional<double> key(const std::optional<int>& v) {
    return v ? std::optional<double>(*v) : std::nullopt;
}

// Kinds first (hold, close, roll), then what the alternative gains.
std::tuple<int, std::optional<double>> advice_key(const BookPosition& p) {
    // No advice becomes -1, below the kinds as long as they count from 0. Within one kind a
    // missing gain comes before any number, then 12 before 30.
    return {p.advice ? static_cast<int>(*p.advice) : -1, key(ui::advice_gain(p))};
}

// Compares one column's values. An empty optional orders below a filled one, which puts absent
// values first when ascending.
std::partial_ordering compare_column(int column, const BookPosition& a, const BookPosition& b) {
    switch (column) {
        case BookTableModel::TICKER: return a.ticker <=> b.ticker;
        case BookTableModel::KIND: return ui::position_kind_text(a).compare(ui::position_kind_text(b)) <=> 0;
        case BookTableModel::STRIKE: return key(a.strike) <=> key(b.strike);
        case BookTableModel::EXPIRY: return a.expiry <=> b.expiry;
        case BookTableModel::DTE: return key(a.dte) <=> key(b.dte);
        case BookTableModel::QUANTITY: return a.quantity <=> b.quantity;
        case BookTableModel::ENTRY:
            // Without an opening premium the average cost is divided by the multiplier to bring it
            // to the same scale: 250 at a multiplier of 100 compares as 2.5.
            return key(a.open_premium ? a.open_premium : a.avg_cost / a.multiplier) <=>
                   key(b.open_premium ? b.open_premium : b.avg_cost / b.multiplier);
        case BookTableModel::MID: return key(a.mid) <=> key(b.mid);
        case BookTableModel::UNREALIZED_PNL: return key(a.unrealized_pnl) <=> key(b.unrealized_pnl);
        case BookTableModel::DELTA: return key(a.delta) <=> key(b.delta);
        case BookTableModel::ADVICE: return advice_key(a) <=> advice_key(b);
        // Columns without a case count as equal, which leaves the rows in the book's order.
        default: return std::partial_ordering::equivalent;
    }
}

}  // namespace

bool BookSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto* model = qobject_cast<const BookTableModel*>(sourceModel());
    if (!model) return QSortFilterProxyModel::lessThan(left, right);
    const BookPositionPtr a = model->position_at(left.row());
    const BookPositionPtr b = model->position_at(right.row());
    // False in both directions means equal, so such a pair is not reordered.
    if (!a || !b) return false;
    if (left.column() == BookTableModel::RANK) return left.row() < right.row();
    // Equal keys must give false: Qt's sort is stable and then keeps the source order.
    return compare_column(left.column(), *a, *b) == std::partial_ordering::less;
}

}  // namespace velmora
