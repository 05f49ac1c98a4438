// SPDX-License-Identifier: GPL-3.0-or-later
// The optimization run of the portfolio page: the worker behind the progress dialog, the
// recommendation, and the choice of a portfolio in the list or the chart.

#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <utility>
#include <variant>

#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/topsis.h"
#include "core/support/i18n.h"
#include "core/support/shown_text.h"
#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "ui/pages/custom_portfolio.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/workers/optimization_worker.h"
#include "ui/pages/run_controller.h"

namespace velmora {

// Starts the optimizer on the working set and turns its outcome into what the page shows. The run
// controller drives the worker and calls back with either portfolios or an error, and the callback
// puts the results and the recommendation into the shared state. The list, the portfolio chart and
// the positions are drawn from that state, so a new choice has to be stored there before anything
// is redrawn. When a rebuilt list no longer holds the chosen portfolio, the page falls back to the
// manual one.
void PortfolioOptimizationPage::_run_optimization() {
    const PortfolioPtr& working_set = state_->all_portfolio();
    if (!working_set || working_set->positions.empty()) {
        // Names the Scan button as it reads.
        state_->status()->show_message(
            i18n::one_language()
                ? i18n::language_text("status.load_options_first", "Please load options first (Scan IB).",
                                      "Bitte zuerst Optionen laden (IB scannen).")
                : i18n::tr("Please load options first (Scan IB).", "Bitte zuerst Optionen laden (Scan IB)."));
        return;
    }
    state_->status()->show_message(i18n::tr("Optimizing portfolios…", "Optimiere Portfolios …"));
    // Both inputs are kept on the page as well, because _empty_result_diagnosis explains an empty
    // result from what this run was given, not from what the inputs hold later.
    run_options_ = working_set;
    run_settings_ = optimization_settings->get_settings();
    auto* worker = new OptimizationWorker(working_set, *run_settings_);
    worker->setObjectName("optimizationWorker");
    optimization_run_->start(
        worker, &OptimizationWorker::finished,
        [this](const std::vector<OptimizedPortfolioPtr>& portfolios, const std::optional<Message>& error) {
            _on_optimization_finished(portfolios, error);
        },
        i18n::tr("progress.portfolio_running", "Portfolio optimization running..."),
        i18n::tr("progress.portfolio_starting", "Starting portfolio optimization..."));
}

void PortfolioOptimizationPage::_on_optimization_finished(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                                          const std::optional<Message>& error) {
    // Returning here leaves the shared results and the choice as they were, so a failed run does
    // not wipe the portfolios of an earlier one.
    if (error) {
        state_->status()->show_message(i18n::tr("Optimization failed: ", "Optimierung fehlgeschlagen: ") +
                                       i18n::shown_message(*error));
        return;
    }

    // Indexed by the rank itself, so slot 0 stays unused. Ranks outside 1 to 3 are left out here
    // but still count in the total: ranks 2, 2, 3 and 5 give 4 portfolios with Front 1: 0, Front
    // 2: 2, Front 3: 1.
    int per_front[4] = {0, 0, 0, 0};
    for (const auto& p : portfolios)
        if (p->pareto_rank >= 1 && p->pareto_rank <= 3) ++per_front[p->pareto_rank];
    const QString count = QString::number(portfolios.size());
    // The weights are read from the inputs at this moment; they are not part of the settings
    // stored for the run.
    const auto best = recommend_front_one(portfolios, optimization_settings->get_topsis_weights());
    if (best)
        state_->status()->show_message(i18n::tr("Optimization completed: ", "Optimierung abgeschlossen: ") + count + " " +
                                       i18n::tr("Portfolios.", "Portfolios.") + " " +
                                       i18n::tr("TOPSIS recommendation: ", "TOPSIS-Empfehlung: ") +
                                       QString::fromStdString(best->portfolio->name) + " (Score: " +
                                       ui::fixed_text(best->score, 3, false) + ")");
    // Has to come before set_results: _keep_selection_after_rebuild reads the stored choice, and a
    // portfolio chosen from the former run would be marked again if the new results hold an equal
    // one.
    state_->set_selected_optimized(PortfolioSelection{CustomPortfolioChoice{}});
    // The list, the chart and the portfolio tile follow through the shared results.
    state_->set_results(portfolios, best ? best->portfolio : nullptr);
    // Without a recommendation the counts per front take its place, and only a result with no
    // portfolios at all adds the diagnosis.
    if (!best)
        state_->status()->show_message(i18n::tr("Optimization completed: ", "Optimierung abgeschlossen: ") + count + " " +
                                       i18n::tr("Portfolios", "Portfolios") +
                                       QString(" (Front 1: %1, Front 2: %2, Front 3: %3)")
                                           .arg(per_front[1])
                                           .arg(per_front[2])
                                           .arg(per_front[3]) +
                                       (portfolios.empty() ? ' ' + _empty_result_diagnosis() : QString()));
}

// Hands the stored inputs to empty_result_problems and falls back to a general hint when that
// names no cause. If no run has been stored, an empty portfolio and the present settings stand in.
QString PortfolioOptimizationPage::_empty_result_diagnosis() const {
    // The inputs of the run that just ended; the window took no input meanwhile.
    const Portfolio options = run_options_ ? *run_options_ : Portfolio{};
    const OptimizationSettings settings = run_settings_.value_or(optimization_settings->get_settings());
    const std::optional<Message> problems = empty_result_problems(options, settings);
    return i18n::tr("No portfolios found.", "Keine Portfolios gefunden.") + ' ' +
           (problems ? i18n::shown_message(*problems)
                     : i18n::tr("status.no_portfolio_hint",
                                "No portfolio meets every setting (capital range, contracts, tickers, delta range)."));
}

// The list is refilled before the selection is restored, since select_portfolio has to find its
// entry in the new list.
void PortfolioOptimizationPage::_show_shared_results() {
    portfolio_selector->set_optimized_portfolios(state_->optimized_portfolios(), state_->recommended_portfolio());
    _portfolio_overview_group->setVisible(true);
    _keep_selection_after_rebuild();
}

void PortfolioOptimizationPage::_keep_selection_after_rebuild() {
    // A rebuilt list marks "Custom Portfolio": the chosen portfolio is marked again while the
    // results still hold it; otherwise the manual portfolio becomes the chosen one everywhere.
    const auto& chosen = state_->selected_optimized();
    if (chosen && std::holds_alternative<OptimizedPortfolioPtr>(*chosen)) {
        const OptimizedPortfolioPtr& p = std::get<OptimizedPortfolioPtr>(*chosen);
        const auto& listed = state_->optimized_portfolios();
        // Compared by value, because an equal portfolio may be another object than the chosen one;
        // null entries on either side do not match. On a match only the chart is redrawn, and the
        // positions and metrics stay as they are.
        if (p && std::any_of(listed.begin(), listed.end(), [&](const auto& q) { return q && *q == *p; })) {
            portfolio_selector->select_portfolio(*chosen);
            _refresh_portfolio_chart();
            return;
        }
    }
    _show_manual_portfolio();
}

// The choice is stored first because _refresh_portfolio_chart reads it from the state.
void PortfolioOptimizationPage::_show_manual_portfolio() {
    state_->set_selected_optimized(PortfolioSelection{CustomPortfolioChoice{}});
    portfolio_selector->select_portfolio(CustomPortfolioChoice{});
    _show_positions(state_->selected_positions(), _max_capital(), _manual_return());
    _refresh_chart_colors();
    _refresh_portfolio_chart();
}

// Builds the custom portfolio anew from the manual positions and the current settings just to read
// its return. When none can be built the result is empty rather than 0, so the metrics can tell
// the two apart.
std::optional<double> PortfolioOptimizationPage::_manual_return() const {
    const OptimizedPortfolioPtr custom = _build_custom_portfolio();
    return custom ? std::optional<double>(custom->annualized_return_on_capital) : std::nullopt;
}

OptimizedPortfolioPtr PortfolioOptimizationPage::_build_custom_portfolio() const {
    return build_custom_portfolio(state_->selected_positions(), optimization_settings->get_settings());
}

// Takes everything but the custom portfolio from the shared state, so a caller with a new choice
// or new results must store them first.
void PortfolioOptimizationPage::_refresh_portfolio_chart() {
    portfolio_pareto_chart->update_portfolios(state_->optimized_portfolios(), state_->selected_optimized(),
                                              _build_custom_portfolio(), state_->recommended_portfolio());
}

void PortfolioOptimizationPage::_show_positions(const std::vector<PositionPtr>& positions,
                                                std::optional<double> max_margin, std::optional<double> net_return) {
    portfolio_metrics->update_metrics(positions, max_margin, net_return);
    // add_position appends, so without clearing first the positions of the portfolio shown before
    // would stay in the list.
    portfolio_list->clear_positions();
    for (const auto& p : positions) portfolio_list->add_position(p);
}

// The common path of a choice, used by a click in the chart and by a restored session too. The
// three calls below read the state, which is why it is written first.
void PortfolioOptimizationPage::_on_optimized_portfolio_selected(const std::optional<PortfolioSelection>& value) {
    state_->set_selected_optimized(value);
    _refresh_portfolio_chart();
    _refresh_chart_colors();
    _show_chosen_positions();
}

void PortfolioOptimizationPage::_show_chosen_positions() {
    // The manual case is settled first because std::get throws when the choice holds the custom
    // alternative. A choice with a null portfolio ends in the last branch, which empties the list
    // and passes no figures.
    if (_showing_manual_portfolio()) {
        _show_positions(state_->selected_positions(), _max_capital(), _manual_return());
    } else if (const auto& chosen = std::get<OptimizedPortfolioPtr>(*state_->selected_optimized())) {
        _show_positions(chosen->positions, chosen->max_margin, chosen->annualized_return_on_capital);
    } else {
        _show_positions({}, std::nullopt, std::nullopt);
    }
}

// Marks the clicked portfolio in the list and then takes the same path as any other choice, so
// that list, chart and positions agree.
void PortfolioOptimizationPage::_on_portfolio_chart_clicked(const PortfolioSelection& value) {
    portfolio_selector->select_portfolio(value);
    _on_optimized_portfolio_selected(value);
}

}  // namespace velmora
