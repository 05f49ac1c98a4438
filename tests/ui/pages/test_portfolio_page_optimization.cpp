// SPDX-License-Identifier: GPL-3.0-or-later
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include <iostream>

#include <algorithm>
#include <variant>

#include "core/portfolio/topsis.h"
#include "page_fixture.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/window_menus.h"
#include "ui/workers/optimization_worker.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::PageTest;

namespace {

// An empty optional counts as not custom, so a missing selection fails the expectations that use
// this.
bool is_custom(const std::optional<PortfolioSelection>& s) {
    return s && std::holds_alternative<CustomPortfolioChoice>(*s);
}

QString metric(PortfolioOptimizationPage* page, PortfolioMetricsWidget::Row row) {
    return test::portfolio_metrics(page)->value_label(row)->text();
}

// A result without error as the optimization worker delivers it to the page.
void deliver_optimization(PortfolioOptimizationPage* page, const std::vector<OptimizedPortfolioPtr>& portfolios) {
    // Calls the slot by name, so its name and the fully qualified argument types must match the
    // page's declaration or the call returns false. DirectConnection runs it before the call
    // returns, so callers can check the page at once. A failed ASSERT here leaves just this
    // helper; the calling test goes on.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "_on_optimization_finished", Qt::DirectConnection,
                                          Q_ARG(std::vector<velmora::OptimizedPortfolioPtr>, portfolios),
                                          Q_ARG(std::optional<velmora::Message>, std::nullopt)));
}

}  // namespace

TEST_F(PageTest, OptimizeBeforeAnyScanStartsNothing) {
    test::settings_panel(page)->optimize_btn->click();
    EXPECT_EQ(status(), "Please load options first (Scan IB).");
    // Searches by type without an object name, so a worker under any name would be found.
    EXPECT_EQ(window->findChild<OptimizationWorker*>(), nullptr);
    EXPECT_TRUE(test::settings_panel(page)->optimize_btn->isEnabled());
    EXPECT_FALSE(progress_dialog());
}

TEST_F(PageTest, ARunShowsTheFrontsAndTheRecommendation) {
    // A child of a hidden window reports itself as not visible, so the isVisible() check further
    // down needs the window shown.
    window->show();
    scan_test_data();
    test::add_from_table(page, 0);
    optimize();

    ASSERT_FALSE(state->optimized_portfolios().empty());
    // The list offers the shared results of fronts 1 to 3, each once.
    std::vector<OptimizedPortfolioPtr> listed, on_fronts;
    // The list also has rows that stand for no optimized portfolio, such as the custom entry and
    // the front headers. They yield no selection or another alternative of the variant and are
    // skipped.
    for (int i = 0; i < test::portfolio_selector(page)->count(); ++i)
        if (const auto choice = OptimizedPortfolioListWidget::item_selection(test::portfolio_selector(page)->item(i));
            choice && std::holds_alternative<OptimizedPortfolioPtr>(*choice))
            listed.push_back(std::get<OptimizedPortfolioPtr>(*choice));
    // Portfolios with rank 0 or a rank above 3 stay in the shared results but are not expected in
    // the list.
    for (const auto& p : state->optimized_portfolios())
        if (p->pareto_rank >= 1 && p->pareto_rank <= 3) on_fronts.push_back(p);
    EXPECT_EQ(listed.size(), on_fronts.size());
    // Compares pointers, so the list has to offer the shared objects themselves and not equal
    // copies.
    for (const auto& p : listed) EXPECT_NE(std::find(on_fronts.begin(), on_fronts.end(), p), on_fronts.end());
    ASSERT_TRUE(state->recommended_portfolio());
    EXPECT_EQ(state->recommended_portfolio()->pareto_rank, 1);
    EXPECT_TRUE(is_custom(state->selected_optimized()));
    EXPECT_TRUE(test::tile(page, "portfolioOverviewGroup")->isVisible());
    EXPECT_FALSE(progress_dialog());

    // The recommendation is TOPSIS's pick among front 1 with the panel's weights.
    std::vector<OptimizedPortfolioPtr> front1;
    for (const auto& p : state->optimized_portfolios())
        if (p->pareto_rank == 1) front1.push_back(p);
    // The panel has not been touched since the run, so these are the weights the page had for its
    // own recommendation.
    TopsisWeights weights = test::settings_panel(page)->get_topsis_weights();
    const auto expected = recommend_portfolio(front1, weights);
    ASSERT_TRUE(expected);
    // front1 holds the state's own pointers, so picking the same portfolio means returning the
    // same object.
    EXPECT_EQ(state->recommended_portfolio(), expected->portfolio);
    // Anchored at both ends, so nothing may stand before or after the message. The score needs one
    // digit and three decimals, as in 0.812. The name is escaped so that special characters in it
    // match literally.
    const QRegularExpression message(
        QString("^Optimization completed: %1 Portfolios\\. TOPSIS recommendation: %2 \\(Score: \\d\\.\\d{3}\\)$")
            .arg(state->optimized_portfolios().size())
            .arg(QRegularExpression::escape(QString::fromStdString(expected->portfolio->name))));
    EXPECT_TRUE(message.match(status()).hasMatch()) << status().toStdString();

    // The list starts with the custom entry, which is current; the positions list keeps the manual portfolio.
    ASSERT_GT(test::portfolio_selector(page)->count(), 1);
    // A finished run does not move the selection to the recommendation: the custom entry stays
    // current and the one manual option stays listed.
    EXPECT_TRUE(is_custom(test::portfolio_selector(page)->get_selected_portfolio()));
    EXPECT_EQ(test::positions_list(page)->count(), 1);
}

TEST_F(PageTest, ChartAndListChooseTheSamePortfolio) {
    scan_test_data();
    test::add_from_table(page, 0);
    test::add_from_table(page, 1);
    optimize();
    OptimizedPortfolioPtr chosen;
    // Takes the last portfolio of front 1 that is not the recommendation, so a page that just
    // shows its recommendation would fail. The test needs a second portfolio on that front and
    // stops if there is none.
    for (const auto& p : state->optimized_portfolios())
        if (p->pareto_rank == 1 && p != state->recommended_portfolio()) chosen = p;
    ASSERT_TRUE(chosen);

    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{chosen});
    ASSERT_TRUE(state->selected_optimized());
    EXPECT_EQ(std::get<OptimizedPortfolioPtr>(*state->selected_optimized()), chosen);
    const auto in_list = test::portfolio_selector(page)->get_selected_portfolio();
    ASSERT_TRUE(in_list && std::holds_alternative<OptimizedPortfolioPtr>(*in_list));
    // Compares the contents of the two portfolios, not their addresses.
    EXPECT_EQ(*std::get<OptimizedPortfolioPtr>(*in_list), *chosen);
    EXPECT_EQ(test::positions_list(page)->get_positions(), chosen->positions);
    EXPECT_EQ(metric(page, PortfolioMetricsWidget::CONTRACTS), QString::number(chosen->num_contracts));
    // Its own maximum margin, not the panel's current one.
    test::settings_panel(page)->margin_spin->setValue(100000);
    // Chosen again after the panel's margin changed, so the metrics are filled anew and would pick
    // up the panel's value if they used it.
    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{chosen});
    const double capital = chosen->total_capital;
    // With a capital of 15000 and an own maximum of 50000 this is 30 percent; measured against the
    // panel's 100000 it would be 15.
    EXPECT_EQ(metric(page, PortfolioMetricsWidget::MARGIN_UTIL), ui::percent_text(capital / chosen->max_margin * 100.0, 1));

    // The custom point: the manual portfolio with the maximum capital now set in the panel.
    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{CustomPortfolioChoice{}});
    EXPECT_TRUE(is_custom(state->selected_optimized()));
    EXPECT_TRUE(is_custom(test::portfolio_selector(page)->get_selected_portfolio()));
    EXPECT_EQ(test::positions_list(page)->get_positions(), state->selected_positions());
    double manual_capital = 0;
    // Capital is strike times 100 times contracts: a strike of 60 with 2 contracts binds 12000,
    // which is 12 percent of the 100000 set in the panel.
    for (const auto& p : state->selected_positions()) manual_capital += p->option->strike * 100 * p->contracts;
    EXPECT_EQ(metric(page, PortfolioMetricsWidget::MARGIN_UTIL), ui::percent_text(manual_capital / 100000 * 100.0, 1));

    // Choosing in the list shows the same as choosing in the chart.
    for (int i = 0; i < test::portfolio_selector(page)->count(); ++i) {
        const auto choice = OptimizedPortfolioListWidget::item_selection(test::portfolio_selector(page)->item(i));
        // Skips the custom entry and the header rows. The first real portfolio is enough, and the
        // loop ends after it.
        if (!choice || !std::holds_alternative<OptimizedPortfolioPtr>(*choice)) continue;
        emit test::portfolio_selector(page)->portfolio_selected(choice);
        EXPECT_EQ(test::positions_list(page)->get_positions(), std::get<OptimizedPortfolioPtr>(*choice)->positions);
        break;
    }
}

TEST_F(PageTest, AFailingRunLeavesThePreviousResults) {
    scan_test_data();
    optimize();
    // Copies the list of pointers, so the comparison after the failing run is against a snapshot
    // and not against the state itself.
    const auto results = state->optimized_portfolios();
    const auto recommended = state->recommended_portfolio();
    const int list_rows = test::portfolio_selector(page)->count();
    ASSERT_FALSE(results.empty());

    // No test option has a delta this close to zero.
    test::settings_panel(page)->delta_min_spin->setValue(-0.002);
    // Leaves a range from -0.002 to -0.001 that no option falls into, so the run ends with an
    // error instead of a result.
    test::settings_panel(page)->delta_max_spin->setValue(-0.001);
    optimize();
    EXPECT_TRUE(status().startsWith("Optimization failed: Keine Optionen im Delta-Bereich")) << status().toStdString();
    EXPECT_EQ(state->optimized_portfolios(), results);
    EXPECT_EQ(state->recommended_portfolio(), recommended);
    EXPECT_EQ(test::portfolio_selector(page)->count(), list_rows);
    // The button must come back after a failure too, or no further run could be started.
    EXPECT_TRUE(test::settings_panel(page)->optimize_btn->isEnabled());
}

TEST_F(PageTest, AResultWithoutFrontOneShowsTheFrontCounts) {
    scan_test_data();
    // An empty list without an error counts as a completed run, not a failed one: the message
    // reports zero for each front and then says that nothing was found.
    deliver_optimization(page, {});
    EXPECT_TRUE(status().startsWith("Optimization completed: 0 Portfolios (Front 1: 0, Front 2: 0, Front 3: 0) "
                                    "No portfolios found. "))
        << status().toStdString();
    EXPECT_EQ(test::portfolio_selector(page)->count(), 1) << "only the custom entry";
    EXPECT_EQ(state->recommended_portfolio(), nullptr);

    // Builds a bare portfolio with no positions; the rank is what the front counts depend on.
    auto rank = [](int r) {
        auto p = std::make_shared<OptimizedPortfolio>();
        p->pareto_rank = r;
        p->max_margin = 50000;
        p->name = "P" + std::to_string(r);
        return p;
    };
    // Four portfolios with ranks 2, 3, 2 and 0 give two on front 2 and one on front 3. Rank 0
    // counts in the total of 4 but on no front. As the list is not empty, the message ends after
    // the counts.
    deliver_optimization(page, {rank(2), rank(3), rank(2), rank(0)});
    EXPECT_EQ(status(), "Optimization completed: 4 Portfolios (Front 1: 0, Front 2: 2, Front 3: 1)");
}

TEST_F(PageTest, SwitchingToThePageShowsResultsSharedByAnotherRun) {
    scan_test_data();
    // Leaves the page first, so the results arrive while another page is current and going back to
    // row 1 is a real page change.
    test::sidebar(window.get())->setCurrentRow(0);
    auto shared = std::make_shared<OptimizedPortfolio>();
    shared->pareto_rank = 1;
    shared->max_margin = 20000;
    shared->name = "Front 1 - 1";
    shared->positions = {state->all_portfolio()->positions[0]};
    // Writes to the shared state directly, with the same portfolio as sole result and as
    // recommendation. No worker of this page is involved, so the list can fill just from the
    // state.
    state->set_results({shared}, shared);
    test::sidebar(window.get())->setCurrentRow(1);
    EXPECT_EQ(state->optimized_portfolios(), (std::vector<OptimizedPortfolioPtr>{shared}));
    // Custom entry, front 1 header, the one portfolio.
    EXPECT_EQ(test::portfolio_selector(page)->count(), 3);
    EXPECT_TRUE(is_custom(test::portfolio_selector(page)->get_selected_portfolio()));
}

// A run that ends without a portfolio says which setting no portfolio can meet, as the command
// line does.
TEST_F(PageTest, AnEmptyResultNamesTheSettingNoPortfolioMeets) {
    scan_test_data();
    OptimizationSettingsWidget* settings = test::settings_panel(page);
    settings->margin_spin->setValue(40000);
    // Demands at least 45000 of capital while the margin allows 40000, so no portfolio can meet
    // both. The small population and few generations keep the run short.
    settings->min_capital_spin->setValue(45000);
    settings->min_contracts_spin->setValue(2);
    settings->pop_size_spin->setValue(30);
    settings->n_gen_spin->setValue(10);
    optimize();
    EXPECT_TRUE(state->optimized_portfolios().empty());
    // Checks just the end of the message, since the front counts stand before it.
    EXPECT_TRUE(status().endsWith("No portfolios found. Mögliche Probleme: min_capital (45000.0) > margin (40000.0)"))
        << status().toStdString();
}

// Cancel (button, Escape or the dialog's close) stops the run; the results shown before stay.
TEST_F(PageTest, CancelStopsTheOptimizationAndKeepsThePreviousResults) {
    window->show();
    scan_test_data();
    // A short run whose results serve as the ones that must survive both cancels below.
    test::settings_panel(page)->pop_size_spin->setValue(30);
    test::settings_panel(page)->n_gen_spin->setValue(5);
    optimize();
    const auto results = state->optimized_portfolios();
    const auto recommended = state->recommended_portfolio();
    const int rows = test::portfolio_selector(page)->count();
    ASSERT_FALSE(results.empty());

    // Large enough to run for a good while unstopped.
    test::settings_panel(page)->pop_size_spin->setValue(500);
    test::settings_panel(page)->n_gen_spin->setValue(500);
    // Clicks the button itself, so the test regains control while the run is still going and can
    // cancel it.
    test::settings_panel(page)->optimize_btn->click();
    ASSERT_TRUE(progress_dialog());
    // The progress dialog must not be modal, or it would block input to the window, including its
    // close.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The click creates the worker, but its thread may start a little later. Waiting for it makes
    // sure that Cancel meets a running optimization.
    ASSERT_TRUE(velmora::test::wait_until([&] { return window->findChild<OptimizationWorker*>("optimizationWorker")->isRunning(); }, 5000));
    QElapsedTimer t;
    t.start();
    progress_dialog()->cancel_button()->click();
    // Read right after the click with no event processing between, so the dialog has to change its
    // text at once and stay open until the worker has ended.
    EXPECT_EQ(progress_dialog()->message(), "Stopping...");
    // The button being enabled again marks the end of the run. The 10 seconds only keep the test
    // from hanging; the limit that counts is the 2000 ms checked below.
    ASSERT_TRUE(velmora::test::wait_until([&] { return test::settings_panel(page)->optimize_btn->isEnabled(); }, 10000));
    const qint64 ms = t.elapsed();
    std::cout << "[ cancel ] optimization ended " << ms << " ms after Cancel" << std::endl;
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(status(), "Optimization cancelled.");
    EXPECT_EQ(state->optimized_portfolios(), results);
    EXPECT_EQ(state->recommended_portfolio(), recommended);
    EXPECT_EQ(test::portfolio_selector(page)->count(), rows);
    EXPECT_FALSE(progress_dialog());

    test::language_action(*window, "Deutsch")->trigger();
    // The panel still holds 500 and 500, so this run is as long as the one before. Escape follows
    // without waiting for the thread, so the cancel may also come right at its start.
    test::settings_panel(page)->optimize_btn->click();
    QTest::keyClick(progress_dialog(), Qt::Key_Escape);
    ASSERT_TRUE(velmora::test::wait_until([&] { return test::settings_panel(page)->optimize_btn->isEnabled(); }, 10000));
    // The language was switched before this run, so its message has to be in German.
    EXPECT_EQ(status(), "Optimierung abgebrochen.");
    EXPECT_EQ(state->optimized_portfolios(), results);
}
