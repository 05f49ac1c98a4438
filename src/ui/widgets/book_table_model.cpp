// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/book_table_model.h"

#include <QColor>

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "ui/widgets/book_texts.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/tr_text.h"

namespace velmora {

namespace {

// Answers a view's questions about an account book. data() looks the row up through position_at()
// and passes texts and tooltips on to _display() and _tooltip(), while colours and alignment are
// decided on the spot. The book pointer is the one member behind these answers, so each is worked
// out when asked for. set_book() swaps the pointer inside a model reset; retranslate() only
// announces that texts must be read again. An absent figure leaves its cell empty, save for the
// advice of a short put, which shows a dash.
constexpr int PRICE_DECIMALS = 2;
constexpr int DELTA_DECIMALS = 4;
const QColor LOSS_COLOUR("#b91c1c");

// The header texts, column by column.
const ui::TrText HEADERS[BookTableModel::COLUMN_COUNT] = {
    {"positions.col.rank", "#"},
    {"positions.col.ticker", "Ticker"},
    {"positions.col.kind", "Type"},
    {"positions.col.strike", "Strike"},
    {"positions.col.expiry", "Expiry"},
    {"positions.col.dte", "DTE"},
    {"positions.col.quantity", "Qty"},
    {"positions.col.entry", "Entry"},
    {"positions.col.mid", "Mid"},
    {"positions.col.unrealized", "Unreal. P&L"},
    {"positions.col.delta", "Delta"},
    {"positions.col.advice", "Advice"},
};

QString price(const std::optional<double>& v) { return v ? ui::fixed_text(*v, PRICE_DECIMALS) : QString(); }

// Per share: the open premium of an option, the average cost of anything else.
std::optional<double> entry_price(const BookPosition& p) {
    // An open premium wins whenever it is present and is taken as it stands. Otherwise the average
    // cost is divided by the multiplier: a cost of 5000 with a multiplier of 50 gives 100.
    if (p.open_premium) return p.open_premium;
    return p.avg_cost / p.multiplier;
}

}  // namespace

BookTableModel::BookTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void BookTableModel::set_book(AccountBookPtr book) {
    // The swap must sit between these two calls, because the row count changes with the book and
    // views would otherwise keep indexes to rows that are gone.
    beginResetModel();
    book_ = std::move(book);
    endResetModel();
}

BookPositionPtr BookTableModel::position_at(int row) const {
    // Both bounds are checked before the cast to an unsigned index, where -1 would become a huge
    // number. With three positions, rows 0 to 2 pass and row 3 gives null.
    if (!book_ || row < 0 || row >= static_cast<int>(book_->positions.size())) return nullptr;
    return book_->positions[static_cast<std::size_t>(row)];
}

void BookTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
    // The guard keeps an empty book from asking for row -1. No roles are named, which tells views
    // that any of them may have changed, tooltips included; without a reset the selection
    // survives.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1));
}

int BookTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent, which would be a cell, has no rows below it.
    return parent.isValid() || !book_ ? 0 : static_cast<int>(book_->positions.size());
}

int BookTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

Qt::ItemFlags BookTableModel::flags(const QModelIndex& index) const {
    // No editable flag is added, so views offer no editor.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant BookTableModel::data(const QModelIndex& index, int role) const {
    const BookPositionPtr p = index.isValid() ? position_at(index.row()) : nullptr;
    if (!p || index.column() >= COLUMN_COUNT) return {};
    switch (role) {
        case Qt::DisplayRole: return _display(*p, index.row(), index.column());
        case Qt::ToolTipRole: return _tooltip(*p, index.column());
        case Qt::BackgroundRole:
            // The column plays no part here, so the whole row is tinted. Without advice the empty
            // value leaves the view's own background.
            if (p->advice) return ui::advice_colour(*p->advice);
            return {};
        case Qt::ForegroundRole:
            // Strictly below zero: a result of exactly 0.0 keeps the normal text colour, as an
            // absent one does.
            if (index.column() == UNREALIZED_PNL && p->unrealized_pnl && *p->unrealized_pnl < 0.0) return LOSS_COLOUR;
            return {};
        case Qt::TextAlignmentRole: {
            const int c = index.column();
            // Words and the expiry date go left, the numbers right.
            const bool text = c == TICKER || c == KIND || c == EXPIRY || c == ADVICE;
            return QVariant::fromValue(Qt::Alignment(text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        }
        default: return {};
    }
}

QVariant BookTableModel::_display(const BookPosition& p, int row, int column) const {
    switch (column) {
        // Taken from the model's own row, so a sorting proxy would carry the number along with its
        // position. It is an int, not text, and so compares as a number.
        case RANK: return row + 1;
        case TICKER: return QString::fromStdString(p.ticker);
        case KIND: return ui::position_kind_text(p);
        case STRIKE: return p.strike && p.type == "option" ? ui::shortest_text(*p.strike) : QString();
        case EXPIRY: return p.expiry ? QString::fromStdString(format_date(*p.expiry)) : QString();
        case DTE: return p.dte ? QString::number(*p.dte) : QString();
        case QUANTITY: return ui::shortest_text(p.quantity);
        case ENTRY: return price(entry_price(p));
        case MID: return price(p.mid);
        case UNREALIZED_PNL: return p.unrealized_pnl ? ui::money_text(*p.unrealized_pnl) : QString();
        case DELTA: return p.delta ? ui::fixed_text(*p.delta, DELTA_DECIMALS) : QString();
        case ADVICE:
            // advice_text() is empty for a position without advice; the dash marks a short put
            // whose advice is absent.
            if (p.is_short_put() && !p.advice) return i18n::tr("metrics.dash", "—");
            return ui::advice_text(p);
        default: return {};
    }
}

QVariant BookTableModel::_tooltip(const BookPosition& p, int column) const {
    if (column != ADVICE || !p.is_short_put()) return {};
    // The error is tested before the advice, so its text is shown even when both are set.
    if (p.ev_error) return QString::fromStdString(*p.ev_error);
    if (!p.advice) return {};
    switch (*p.advice) {
        case PositionAdvice::Close:
            return i18n::tr("positions.advice.close_tip", "Buying back now is worth more than holding to the end.");
        case PositionAdvice::Roll:
            return i18n::tr("positions.advice.roll_tip",
                            "Buying back and selling a later put is worth more than holding or closing.");
        case PositionAdvice::Hold: break;
    }
    return i18n::tr("positions.advice.hold_tip", "Neither closing nor rolling is worth more than holding.");
}

QVariant BookTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section indexes HEADERS further down, so its range must be settled first.
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
    if (role == Qt::ToolTipRole) {
        if (section == RANK)
            return i18n::tr("positions.col.rank_tip", "The book's order: short puts first, the one nearest to "
                                                      "assignment (largest |delta|) first.");
        if (section == UNREALIZED_PNL)
            return i18n::tr("positions.col.unrealized_tip", "Unrealized P&L at the mid price.");
        if (section == ENTRY)
            return i18n::tr("positions.col.entry_tip", "Per share: the premium an option was opened at, the average "
                                                       "cost of anything else.");
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    return HEADERS[section].tr();
}

}  // namespace velmora
