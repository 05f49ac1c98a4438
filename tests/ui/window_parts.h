// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's parts as tests reach them: each found by its object name under a root (the window,
// a page or a dialog), the way a user finds them by what they read.

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVariant>

#include <vector>

#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "ui/main_window.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/positions_page.h"
#include "ui/pages/quick_optimization_flow.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/ui_lookup.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/optimization_settings_widget.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/triangle_weight_widget.h"

namespace velmora::test {

// --- The frame.
inline QListWidget* sidebar(const QObject* w) { return find_named<QListWidget>(w, "sidebar"); }
// The runs in window_runs.h change pages by setting the sidebar's row, not this stack's index, so
// the window's own reaction to the choice is part of the test.
inline QStackedWidget* stacked_pages(const QObject* w) { return find_named<QStackedWidget>(w, "pages"); }
// An action is a QObject but not a QWidget, one reason why these helpers take a plain QObject as
// root.
inline QAction* test_mode_action(const QObject* w) { return find_named<QAction>(w, "testModeAction"); }
// The pages; the portfolio and expected-value pages are null until built.
inline QuickOptimizationPage* quick_page(const QObject* w) {
    return find_named<QuickOptimizationPage>(w, "quickOptimizationPage");
}
// Choose the page in the sidebar before asking for it: scan_and_optimize() sets PORTFOLIO_ROW
// first and then uses this pointer without a null check.
inline PortfolioOptimizationPage* portfolio_page(const QObject* w) {
    return w->findChild<PortfolioOptimizationPage*>("portfolioOptimizationPage");
}
// Uses findChild directly, so a missing page is a plain null that a test can check for.
// calculate_expected_value() dereferences it right after selecting EV_ROW.
inline ExpectationValuePage* ev_page(const QObject* w) {
    return w->findChild<ExpectationValuePage*>("expectationValuePage");
}
// Also null if there is no such child; load_test_book() selects POSITIONS_ROW before it passes the
// result on as a root.
inline PositionsPage* positions_page(const QObject* w) { return w->findChild<PositionsPage*>("positionsPage"); }
inline QuickOptimizationFlow* quick_flow(const QObject* w) {
    return find_named<QuickOptimizationFlow>(w, "quickOptimizationFlow");
}

// --- The portfolio page.
inline QPushButton* scan_button(const QObject* root) { return find_named<QPushButton>(root, "scanIbButton"); }
inline QLineEdit* scan_tickers(const QObject* root) { return find_named<QLineEdit>(root, "tickersEdit"); }
inline ClickableLabel* scan_report_link(const QObject* root) { return find_named<ClickableLabel>(root, "scanReportLabel"); }
// A scanner stepper by the ScanParameters field it sets ("min_days", "min_return", ...).
template <typename Stepper>
Stepper* scanner_input(const QObject* root, const char* field) {
    // Searches all descendants of the given stepper type, so Stepper must match the field's
    // widget: an integer field is not found among the double steppers. A stepper without the
    // property yields an empty string and is passed over.
    for (auto* s : root->findChildren<Stepper*>())
        if (s->property("scanParam").toString() == field) return s;
    // Records the failure without ending the test, so a caller that uses the null pointer
    // unchecked still crashes after this message.
    ADD_FAILURE() << "no scanner input for " << field;
    return nullptr;
}
// Looked up by type alone, without an object name, so the root should hold just one such panel.
inline OptimizationSettingsWidget* settings_panel(const QObject* root) {
    auto* panel = root->findChild<OptimizationSettingsWidget*>();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a pointer. The null still reaches the caller.
    EXPECT_NE(panel, nullptr) << "no optimization settings";
    return panel;
}
// scan_and_optimize() does not go through this name; it takes the button from settings_panel()'s
// optimize_btn member.
inline QPushButton* optimize_button(const QObject* root) { return find_named<QPushButton>(root, "optimizeButton"); }
// Takes the object name from the caller, since one helper serves several group boxes.
inline QGroupBox* tile(const QObject* root, const char* name) { return find_named<QGroupBox>(root, name); }
inline ParetoChart* option_chart(const QObject* root) { return find_named<ParetoChart>(root, "optionParetoChart"); }
// add_from_table() emits position_add_requested on this widget itself, which runs whatever is
// connected to the signal without opening the context menu.
inline PortfolioTableWidget* options_table(const QObject* root) {
    return find_named<PortfolioTableWidget>(root, "portfolioTable");
}
inline SingleViewWidget* option_detail(const QObject* root) { return find_named<SingleViewWidget>(root, "singleViewWidget"); }
inline PortfolioParetoChart* portfolio_chart(const QObject* root) {
    return find_named<PortfolioParetoChart>(root, "portfolioParetoChart");
}
inline OptimizedPortfolioListWidget* portfolio_selector(const QObject* root) {
    return find_named<OptimizedPortfolioListWidget>(root, "portfolioSelectorList");
}
inline PortfolioMetricsWidget* portfolio_metrics(const QObject* root) {
    return find_named<PortfolioMetricsWidget>(root, "portfolioMetrics");
}
// Despite the helper's name this belongs to the portfolio page; the table on the positions page is
// positions_table().
inline PortfolioListWidget* positions_list(const QObject* root) {
    return find_named<PortfolioListWidget>(root, "portfolioOptionsList");
}
inline QPushButton* risk_button(const QObject* root) { return find_named<QPushButton>(root, "portfolioRiskButton"); }
// The table's context menu "Hinzufügen" on the option at this row of the working set.
inline void add_from_table(const QObject* root, int row) { emit options_table(root)->position_add_requested(row); }

// --- The quick page.
inline QLineEdit* quick_tickers(const QObject* root) { return find_named<QLineEdit>(root, "quickTickersEdit"); }
inline CapitalLineEdit* quick_capital(const QObject* root) { return find_named<CapitalLineEdit>(root, "quickCapitalEdit"); }
inline QPushButton* quick_optimize_button(const QObject* root) {
    return find_named<QPushButton>(root, "quickOptimizeButton");
}
inline TriangleWeightWidget* quick_triangle(const QObject* root) {
    return find_named<TriangleWeightWidget>(root, "quickWeightTriangle");
}

// --- The positions page.
inline QPushButton* load_positions_button(const QObject* root) {
    return find_named<QPushButton>(root, "positionsLoadButton");
}
// This table and the one for rolls share the type QTableView, so only the object name tells them
// apart.
inline QTableView* positions_table(const QObject* root) { return find_named<QTableView>(root, "positionsTable"); }
inline QTableView* rolls_table(const QObject* root) { return find_named<QTableView>(root, "positionsRollsTable"); }
// The value label of an account figure by its member in the command line's "account".
inline QLabel* account_figure(const QObject* root, const char* id) {
    // The id becomes the end of the object name: "cash" would look for "positionsFigure_cash".
    return find_named<QLabel>(root, QString("positionsFigure_%1").arg(id));
}
inline QPushButton* use_free_cash_button(const QObject* root) {
    return find_named<QPushButton>(root, "quickUseFreeCashButton");
}
}  // namespace velmora::test
