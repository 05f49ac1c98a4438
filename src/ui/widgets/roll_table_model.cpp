// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/roll_table_model.h"

#include "core/model/date.h"
#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/tr_text.h"

namespace velmora {

namespace {

// Presents the roll candidates of one book position as a flat, read-only table, in the order the
// position holds them. The model keeps the position pointer and reads its rolls on demand, so
// set_position is the one place where the rows change. Cells are formatted in data; captions and
// tooltips are translated when headerData is asked for them.
constexpr int PRICE_DECIMALS = 2;

// The header texts, column by column.
const ui::TrText HEADERS[RollTableModel::COLUMN_COUNT] = {
    {"positions.roll.expiry", "Expiry"}, {"positions.roll.strike", "Strike"},
    {"positions.roll.dte", "DTE"},       {"positions.roll.bid", "Bid"},
    {"positions.roll.credit", "Credit"}, {"positions.roll.ev", "EV roll"},
    {"positions.roll.gain", "Gain vs. hold"},
};

}  // namespace

RollTableModel::RollTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RollTableModel::set_position(BookPositionPtr position) {
    // The pointer is replaced within a reset because the row count depends on it.
    beginResetModel();
    position_ = std::move(position);
    endResetModel();
}

void RollTableModel::retranslate() { emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1); }

int RollTableModel::rowCount(const QModelIndex& parent) const {
    // Zero rows for a null position is also what protects data, which dereferences position_ only
    // after checking the row against this count.
    return parent.isValid() || !position_ ? 0 : static_cast<int>(position_->rolls.size());
}

int RollTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant RollTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const RollCandidate& r = position_->rolls[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(index.column() == EXPIRY ? Qt::AlignLeft : Qt::AlignRight) |
                                   Qt::AlignVCenter);
    // A candidate without an option keeps its row and alignment, but its cells stay blank.
    if (role != Qt::DisplayRole || !r.option) return {};
    const Option& o = *r.option;
    switch (index.column()) {
        case EXPIRY: return QString::fromStdString(format_date(o.expiry));
        case STRIKE: return ui::shortest_text(o.strike);
        // An absent DTE or bid gives an empty cell, which keeps it apart from a real 0.
        case DTE: return o.dte ? QString::number(*o.dte) : QString();
        case BID: return o.bid ? ui::fixed_text(*o.bid, PRICE_DECIMALS) : QString();
        case CREDIT: return ui::fixed_text(r.credit, PRICE_DECIMALS);
        case EV_ROLL: return ui::money_text(r.ev_roll);
        case EV_GAIN: return "+" + ui::money_text(r.ev_gain);
        default: return {};
    }
}

QVariant RollTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range check guards the lookup in HEADERS at the end.
    if (orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT) return {};
    if (role == Qt::ToolTipRole) {
        if (section == CREDIT)
            return i18n::tr("positions.roll.credit_tip", "Per share: the new put's bid less the current put's ask.");
        if (section == EV_GAIN)
            return i18n::tr("positions.roll.gain_tip", "Closing now plus the new put's expected value, less the "
                                                       "expected value of holding.");
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    return HEADERS[section].tr();
}

}  // namespace velmora
