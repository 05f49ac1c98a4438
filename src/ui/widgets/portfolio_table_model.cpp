// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/portfolio_table_model.h"

#include <array>
#include <cmath>

#include "core/support/i18n.h"
#include "core/support/shown_text.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/table_csv.h"

namespace velmora {

namespace {

// Turns the positions of one shared portfolio into table cells, reading them afresh on each
// request and storing no text. data() serves two readers: the window, in its current language and
// number notation, and the file role, which stays the same in both. The column enum ties the
// header texts, the stored names and the cases in data() together, so a new column needs an entry
// in each. Sorting and hiding happen outside, so row numbers here are positions in the portfolio.
struct HeaderText {
    const char* key;
    const char* english;
};

// Same order as Column; the array's size is fixed, so a forgotten entry would compile and leave
// null strings at the end.
constexpr std::array<HeaderText, PortfolioTableModel::COLUMN_COUNT> HEADERS = {{
    {"table.ticker", "Ticker"},
    {"table.type", "Type"},
    {"table.strike", "Strike"},
    {"table.expiry", "Expiry"},
    {"table.premium", "Premium"},
    {"metrics.delta", "Delta"},
    {"table.dte", "DTE"},
    {"table.ann_return", "Ann. Return"},
    {"table.pareto", "Pareto"},
    {"table.source", "Source"},
    {"table.break_even", "Break-even"},
    {"table.cushion", "Cushion %"},
    {"table.prob_otm", "P(OTM)"},
    {"table.prob_touch", "P(touch)"},
    {"table.expected_move", "Exp. move"},
    {"table.iv_rank", "IV rank"},
    {"table.iv_percentile", "IV pct."},
}};

// These names are written to the settings as the hidden columns. Renaming one makes column_of
// return -1 for the stored name, and the table widget then ignores it.
constexpr std::array<const char*, PortfolioTableModel::COLUMN_COUNT> NAMES = {{
    "ticker", "type", "strike", "expiry", "premium", "delta", "dte", "ann_return", "pareto", "source",
    "break_even", "cushion", "prob_otm", "prob_touch", "expected_move", "iv_rank", "iv_percentile",
}};

constexpr double PERCENT = 100.0;

// A missing, NaN or infinite figure leaves the cell empty, here and in the two helpers below.
QString fixed_or_empty(const std::optional<double>& v, int places, NumberConvention numbers) {
    return v && std::isfinite(*v) ? ui::fixed_text(*v, places, false, numbers) : QString();
}
// Takes a fraction: 0.052 is handed on as 5.2.
QString percent_or_empty(const std::optional<double>& fraction, int places, NumberConvention numbers) {
    return fraction && std::isfinite(*fraction) ? ui::percent_text(*fraction * PERCENT, places, numbers) : QString();
}
QString probability_or_empty(const std::optional<double>& p, NumberConvention numbers) {
    return p && std::isfinite(*p) ? ui::probability_text(*p, 1, numbers) : QString();
}

const QString PARETO_MARK = QStringLiteral("★");
const QString LIVE_SOURCE = QStringLiteral("Live");

}  // namespace

QString PortfolioTableModel::column_name(int column) {
    if (column < 0 || column >= COLUMN_COUNT) return {};
    return QString::fromLatin1(NAMES[static_cast<std::size_t>(column)]);
}

int PortfolioTableModel::column_of(const QString& name) {
    for (int c = 0; c < COLUMN_COUNT; ++c)
        if (name == QLatin1String(NAMES[static_cast<std::size_t>(c)])) return c;
    return -1;
}

QString data_source_text(const Option& option) {
    // An absent source and an empty one count the same.
    if (!option.data_source || option.data_source->empty()) return LIVE_SOURCE;
    return QString::fromStdString(*option.data_source);
}

QString shown_data_source_text(const Option& option) {
    return QString::fromStdString(source_label(data_source_text(option).toStdString(), i18n::message_language()));
}

// The portfolio member is const, so a model keeps its portfolio for life and needs no reset
// signals; new data means a new model.
PortfolioTableModel::PortfolioTableModel(PortfolioPtr portfolio_, QObject* parent)
    : QAbstractTableModel(parent), portfolio(std::move(portfolio_)) {}

int PortfolioTableModel::rowCount(const QModelIndex& parent) const {
    // Qt asks with a valid parent for the children of a cell; a flat table has none.
    if (parent.isValid() || !portfolio) return 0;
    // The size is read live from the shared portfolio. Positions must not be added or removed
    // while a view uses this model, because no row signals are sent.
    return static_cast<int>(portfolio->positions.size());
}

int PortfolioTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

PositionPtr PortfolioTableModel::position_at(int row) const {
    if (!portfolio || row < 0 || row >= static_cast<int>(portfolio->positions.size())) return nullptr;
    return portfolio->positions[static_cast<std::size_t>(row)];
}

QVariant PortfolioTableModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != ui::FILE_TEXT_ROLE) || !index.isValid()) return {};
    const PositionPtr position = position_at(index.row());
    // A position without an option keeps its row, with empty cells, so that row numbers still
    // match the portfolio.
    if (!position || !position->option) return {};
    const Option& o = *position->option;
    // The file keeps the English figures and the stored source whatever the window shows.
    const bool file = role == ui::FILE_TEXT_ROLE;
    const NumberConvention numbers = file ? NumberConvention::English : i18n::shown_numbers();
    const auto fixed = [numbers](double v, int places) { return ui::fixed_text(v, places, false, numbers); };
    switch (index.column()) {
    case TICKER: return QString::fromStdString(o.ticker);
    case TYPE: return QString::fromStdString(o.option_type);
    // Handed over as a number, not text; the table's delegate formats it when painting.
    case STRIKE: return o.strike;
    case EXPIRY: return QString::fromStdString(format_date(o.expiry));
    // A premium of exactly 0 shows as an empty cell, whereas a delta of 0 is shown and only a
    // missing one is empty.
    case PREMIUM: return o.premium == 0.0 ? QString() : fixed(o.premium, 2);
    case DELTA: return o.delta ? fixed(*o.delta, 4) : QString();
    // Both branches are wrapped because the two results of the conditional need one type; 0 days
    // is shown as 0.
    case DTE: return o.dte ? QVariant(*o.dte) : QVariant(QString());
    // The stored value is a fraction: 0.184 becomes 18.4 before it is set to two decimals.
    case ANN_RETURN: return o.annualized_return ? fixed(*o.annualized_return * 100.0, 2) + "%" : QString();
    case PARETO: return position->is_pareto ? PARETO_MARK : QString();
    case SOURCE: return file ? data_source_text(o) : shown_data_source_text(o);
    case BREAK_EVEN: return fixed_or_empty(o.break_even, 2, numbers);
    case CUSHION: return percent_or_empty(o.cushion, 1, numbers);
    case PROB_OTM: return probability_or_empty(o.prob_otm, numbers);
    case PROB_TOUCH: return probability_or_empty(o.prob_touch, numbers);
    case EXPECTED_MOVE: return fixed_or_empty(o.expected_move, 2, numbers);
    case IV_RANK: return fixed_or_empty(o.iv_rank, 1, numbers);
    case IV_PERCENTILE: return fixed_or_empty(o.iv_percentile, 1, numbers);
    default: return {};
    }
}

QString PortfolioTableModel::header_text(int column) {
    if (column < 0 || column >= COLUMN_COUNT) return {};
    const HeaderText& h = HEADERS[static_cast<std::size_t>(column)];
    return i18n::tr(h.key, h.english);
}

QVariant PortfolioTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= COLUMN_COUNT)
        return {};
    return header_text(section);
}

Qt::ItemFlags PortfolioTableModel::flags(const QModelIndex& index) const {
    // The base class supplies no editable flag, and none is added, so the cells stay read-only.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PortfolioTableModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
    // Without rows there is no last cell to name. Only the display role is announced, as the file
    // texts do not depend on the language; the rows themselves stay, and with them the view's
    // selection.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1), {Qt::DisplayRole});
}

}  // namespace velmora
