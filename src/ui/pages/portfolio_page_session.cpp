// SPDX-License-Identifier: GPL-3.0-or-later
// The portfolio page in session files: what it shows is taken from the shared state and its
// inputs, and shown again the way a scan and an optimization run show it.

#include <algorithm>

#include "ui/charts/pareto_chart.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/scanner_settings_tile.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_table_widget.h"

namespace velmora {

namespace {

// Compares the pointers, not the positions behind them: a separate object with equal values does
// not count as contained. A restored session must therefore share its position objects between the
// working set, the manual choice and the active position.
bool contains(const std::vector<PositionPtr>& list, const PositionPtr& p) {
    return std::find(list.begin(), list.end(), p) != list.end();
}

}  // namespace

void PortfolioOptimizationPage::collect_session(Session& s) const {
    s.scanner = _config_group->session_part();
    s.optimization = SessionOptimization{optimization_settings->get_settings(), optimization_settings->get_topsis_weights()};

    s.scan_time = state_->scan_time();
    s.working_set = state_->all_portfolio() ? state_->all_portfolio() : std::make_shared<Portfolio>();
    s.manual_portfolio = state_->selected_positions();
    s.active_position = state_->active_position();
    s.portfolios = state_->optimized_portfolios();
    s.recommended = state_->recommended_portfolio();
    s.selected = state_->selected_optimized();
    s.scan_summary = state_->last_scan_summary();
    if (state_->last_scan_report()) s.scan_report = state_->last_scan_report()->toStdString();
}

void PortfolioOptimizationPage::restore_session(const Session& s) {
    if (s.scanner) _config_group->restore_session(*s.scanner);
    if (const auto& o = s.optimization) optimization_settings->set_settings(o->settings, o->weights);

    // The results first: applying the working set redraws the portfolio chart from them.
    state_->set_results(s.portfolios, s.recommended);
    state_->set_working_set(s.working_set, s.scan_time);
    const bool has_options = state_->has_options();
    _options_overview_group->setVisible(has_options);
    _optimization_settings_group->setVisible(has_options);
    pareto_chart->setVisible(has_options);

    std::vector<PositionPtr> manual;
    for (const auto& p : s.manual_portfolio)
        if (contains(state_->all_portfolio()->positions, p)) manual.push_back(p);
    state_->set_selected_positions(std::move(manual));

    portfolio_selector->set_optimized_portfolios(state_->optimized_portfolios(), state_->recommended_portfolio());
    _portfolio_overview_group->setVisible(!s.portfolios.empty());
    const std::optional<PortfolioSelection> selected = s.selected;
    if (selected) portfolio_selector->select_portfolio(*selected);
    // Shows the chosen portfolio's positions and metrics and redraws both charts.
    _on_optimized_portfolio_selected(selected);

    if (s.active_position && contains(state_->all_portfolio()->positions, s.active_position))
        portfolio_table->highlight_position(s.active_position);

    state_->restore_scan_report(
        s.scan_report ? std::optional<QString>(QString::fromStdString(*s.scan_report)) : std::nullopt, s.scan_summary);
}

}  // namespace velmora
