// SPDX-License-Identifier: GPL-3.0-or-later
// The active option and the manual portfolio ("Custom") of the portfolio page: chart, table,
// positions list, detail view and metrics kept in step.

#include <QItemSelectionModel>
#include <QStatusBar>
#include <QTableView>

#include <algorithm>
#include <variant>

#include "core/support/i18n.h"
#include "ui/charts/iv_history_chart.h"
#include "ui/charts/pareto_chart.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/sortable_portfolio_proxy.h"

namespace velmora {

namespace {

// Ticker and strike as the status messages name an option. The position must hold an option, as
// neither pointer is checked here.
QString option_text(const Position& p) {
    return QString::fromStdString(p.option->ticker) + " " + ui::short_text(p.option->strike);
}

// Tests for the very same record by comparing pointers, not contracts: a position of an optimized
// portfolio counts as not loaded even when the working set holds the same contract. Without a
// working set the answer is false.
bool is_loaded(const PortfolioPtr& working_set, const PositionPtr& position) {
    return working_set && std::find(working_set->positions.begin(), working_set->positions.end(), position) !=
                              working_set->positions.end();
}

}  // namespace

// Both positions must hold an option. Adding uses this to find a contract that is already in the
// manual portfolio, whichever record it comes from.
bool PortfolioOptimizationPage::_option_matches(const Position& a, const Position& b) {
    return same_contract(*a.option, *b.option);
}

bool PortfolioOptimizationPage::_showing_manual_portfolio() const { return state_->showing_manual_portfolio(); }

// Read from the input at each call, so the metrics follow the capital entered now rather than the
// one the last optimization run was given.
double PortfolioOptimizationPage::_max_capital() const { return optimization_settings->margin_spin->value(); }

std::vector<PositionPtr> PortfolioOptimizationPage::_get_current_displayed_positions() const {
    if (_showing_manual_portfolio()) return state_->selected_positions();
    // Reached only when the manual portfolio is not shown, so the state's selection must then hold
    // an optimized portfolio: std::get throws on the other alternative. The pointer itself may be
    // null, which gives an empty list.
    const auto& chosen = std::get<OptimizedPortfolioPtr>(*state_->selected_optimized());
    return chosen ? chosen->positions : std::vector<PositionPtr>{};
}

// Reads the displayed positions and the active option back from the state, so callers change the
// state first and call this last.
void PortfolioOptimizationPage::_refresh_chart_colors() {
    if (!state_->all_portfolio()) return;
    pareto_chart->update_portfolio(state_->all_portfolio(), _get_current_displayed_positions(), state_->active_position());
}

// Takes the manual positions whatever portfolio is chosen. Adding and removing therefore make sure
// that the manual portfolio is the one shown before they come here.
void PortfolioOptimizationPage::_update_manual_metrics() {
    portfolio_metrics->update_metrics(state_->selected_positions(), _max_capital(), _manual_return());
}

void PortfolioOptimizationPage::_show_option_detail(const PositionPtr& position) {
    single_view->set_option(position);
    // Without an option there is no ticker to look up, so the volatility figures and the history
    // chart are emptied; otherwise they would still show the previous ticker.
    if (!position || !position->option) {
        single_view->set_volatility(std::nullopt);
        iv_chart->clear_history();
        return;
    }
    const std::string& ticker = position->option->ticker;
    const TickerHistoryView view = ticker_history_.lookup(ticker, state_->test_mode(), state_->history_path(),
                                                          state_->last_scan_summary(), today_local());
    // Detail view and chart get the figures of one lookup, so the two cannot disagree.
    single_view->set_volatility(view.figures);
    iv_chart->set_history(QString::fromStdString(ticker), view.days, view.figures);
}

void PortfolioOptimizationPage::_on_option_selected(const PositionPtr& position) {
    if (!position) return;
    // Set before the chart is refreshed, because the refresh takes the active option from the
    // state.
    state_->set_active_position(position);
    _show_option_detail(position);
    portfolio_table->highlight_position(position);
    portfolio_list->highlight_position(position);
    _refresh_chart_colors();
}

void PortfolioOptimizationPage::_on_table_selection_changed() {
    const PortfolioPtr& working_set = state_->all_portfolio();
    const SortablePortfolioProxy* proxy = portfolio_table->proxy();
    QItemSelectionModel* selection = portfolio_table->table_view->selectionModel();
    if (working_set && proxy && selection) {
        const QModelIndexList rows = selection->selectedRows();
        if (!rows.isEmpty()) {
            // The table shows sorted rows while the working set keeps its own order. If the first
            // selected row is 0 on screen and the proxy maps it to source row 7, the option is
            // positions[7]; indexing with the screen row would pick another one.
            const int source_row = proxy->mapToSource(rows.first()).row();
            if (source_row >= 0 && source_row < static_cast<int>(working_set->positions.size())) {
                const PositionPtr& position = working_set->positions[source_row];
                state_->set_active_position(position);
                _show_option_detail(position);
                portfolio_list->highlight_position(position);
                _refresh_chart_colors();
                return;
            }
        }
    }
    // Reached when no row is selected, there is no working set, or the row lies outside it: no
    // option is active then, and the detail view is emptied.
    state_->set_active_position(nullptr);
    _show_option_detail(nullptr);
    _refresh_chart_colors();
}

void PortfolioOptimizationPage::_on_portfolio_item_clicked(const PositionPtr& position) {
    if (!position) return;
    // Positions of optimized portfolios are records of their own: the table keeps its row then.
    if (is_loaded(state_->all_portfolio(), position)) portfolio_table->highlight_position(position);
    state_->set_active_position(position);
    _show_option_detail(position);
    _refresh_chart_colors();
}

void PortfolioOptimizationPage::_on_add_to_portfolio(const PositionPtr& position) {
    if (position) _add_position_to_portfolio(position);
}

// The row counts in the working set's order, not in the sorted order on screen. With five
// positions, rows 0 to 4 are accepted, while -1 and 5 are ignored.
void PortfolioOptimizationPage::_on_table_add_requested(int row) {
    const PortfolioPtr& working_set = state_->all_portfolio();
    if (!working_set || row < 0 || row >= static_cast<int>(working_set->positions.size())) return;
    _add_position_to_portfolio(working_set->positions[row]);
}

void PortfolioOptimizationPage::_add_position_to_portfolio(const PositionPtr& position) {
    // Added to the manual portfolio, which is then what list, panels and chart show: the lines
    // of an optimized portfolio never mix with it, and Remove works on what is shown.
    if (!_showing_manual_portfolio()) _show_manual_portfolio();
    const auto& manual = state_->selected_positions();
    const auto match = std::find_if(manual.begin(), manual.end(),
                                    [&](const PositionPtr& p) { return _option_matches(*p, *position); });
    if (match != manual.end()) {
        // The record is shared with the working set: the raised count shows there as well.
        const PositionPtr raised = *match;
        state_->raise_selected_position(raised);
        portfolio_list->refresh_position_display(raised);
        _update_manual_metrics();
        state_->status()->show_message(i18n::tr("Option already in list: ", "Option bereits vorhanden: ") +
                                       option_text(*raised) + " " + i18n::tr("(contracts +1)", "(Kontrakte +1)"));
    } else {
        // The state takes the position before the metrics are updated, since they are computed
        // from the state's list.
        state_->add_selected_position(position);
        portfolio_list->add_position(position);
        _update_manual_metrics();
        state_->status()->show_message(i18n::tr("Option added: ", "Option hinzugefügt: ") + option_text(*position));
    }
    _refresh_chart_colors();
    _refresh_portfolio_chart();
}

void PortfolioOptimizationPage::_on_portfolio_remove_requested(const PositionPtr& position) {
    if (!position) return;
    // An optimized portfolio stays as it was computed: the request ends with a message and changes
    // nothing.
    if (!_showing_manual_portfolio()) {
        state_->status()->show_message(i18n::tr("Only in Custom Portfolio can options be removed.",
                                             "Nur im Custom Portfolio können Optionen entfernt werden."));
        return;
    }
    const auto& manual = state_->selected_positions();
    // Compared by ticker, expiry and strike, so the position passed in may be a different record
    // from the stored one. The stored record is the one removed below.
    const auto match = std::find_if(manual.begin(), manual.end(), [&](const PositionPtr& p) {
        const Option& a = *p->option;
        const Option& b = *position->option;
        return a.ticker == b.ticker && a.expiry == b.expiry && a.strike == b.strike;
    });
    if (match == manual.end()) return;
    // A copy of the pointer, because the iterator may no longer be valid once the state has
    // dropped the entry, while the list and the message still need the record.
    const PositionPtr removed = *match;
    state_->remove_selected_position(removed);
    portfolio_list->remove_position(removed);
    _update_manual_metrics();
    state_->status()->show_message(i18n::tr("Option removed: ", "Option entfernt: ") + option_text(*removed));
    _refresh_chart_colors();
    _refresh_portfolio_chart();
}

}  // namespace velmora
