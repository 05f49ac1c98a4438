// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QListWidget>

#include <variant>

#include "page_fixture.h"
#include "ui/pages/custom_portfolio.h"
#include "ui/charts/pareto_chart.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::PageTest;

namespace {

// The source row of the table's selected row.
int selected_source_row(PortfolioOptimizationPage* page) {
    // The view shows a proxy model, so its row numbers follow the current sorting and filtering.
    // Mapping back gives the row in the source model, which the tests use as an index into the
    // working set's positions. No selection gives -1, which matches no position.
    const auto rows = test::options_table(page)->table_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : test::options_table(page)->proxy()->mapToSource(rows.first()).row();
}

}  // namespace

// Adds go through the table's signal with row 4 each time, so the page has to recognise the
// repeated option itself. The first add leaves the record's count at 1, and the second and third
// raise it to 3.
TEST_F(PageTest, AddingTheSameOptionThreeTimesGivesOneLineOfThreeContracts) {
    scan_test_data();
    const PositionPtr first = state->all_portfolio()->positions[4];
    QStringList messages;
    for (int i = 0; i < 3; ++i) {
        emit test::options_table(page)->position_add_requested(4);
        // Read inside the loop, because the status line holds just the latest message and the next
        // add replaces it.
        messages << status();
    }

    ASSERT_EQ(state->selected_positions().size(), 1u);
    // Compares pointers, not contents: the manual portfolio shares the record with the working
    // set. That is why the raised count can be read through first, which was taken before the
    // adds.
    EXPECT_EQ(state->selected_positions()[0], first) << "the working set's own record";
    EXPECT_EQ(first->contracts, 3);
    ASSERT_EQ(test::positions_list(page)->count(), 1);
    EXPECT_TRUE(test::positions_list(page)->item(0)->text().endsWith(" × 3")) << test::positions_list(page)->item(0)->text().toStdString();
    const QString option = QString::fromStdString(first->option->ticker) + " " + ui::short_text(first->option->strike);
    EXPECT_EQ(messages, (QStringList{"Option added: " + option, "Option already in list: " + option + " (contracts +1)",
                                     "Option already in list: " + option + " (contracts +1)"}));
    // The metric counts contracts, not lines: one line with three contracts shows 3.
    EXPECT_EQ(test::portfolio_metrics(page)->value_label(PortfolioMetricsWidget::CONTRACTS)->text(), "3");
}

TEST_F(PageTest, TableAddOutsideTheWorkingSetDoesNothing) {
    // No working set exists yet, so even row 0 has no record behind it.
    test::add_from_table(page, 0);  // before any scan
    EXPECT_TRUE(state->selected_positions().empty());
    scan_test_data();
    // Valid rows run from 0 to TEST_DATA_COUNT - 1. The loop tries the value below the range, the
    // first one past its end and one further out.
    for (int row : {-1, TEST_DATA_COUNT, TEST_DATA_COUNT + 5}) test::add_from_table(page, row);
    EXPECT_TRUE(state->selected_positions().empty());
    EXPECT_EQ(test::positions_list(page)->count(), 0);
}

TEST_F(PageTest, ChartAddAndRemoveKeepListMetricsAndChartInStep) {
    scan_test_data();
    // A reference into the working set, which stays valid because no new scan replaces that set
    // during the test. Removing an option from the manual portfolio leaves its record here, so
    // all[0] can still be read for the status text.
    const auto& all = state->all_portfolio()->positions;
    emit test::option_chart(page)->position_add_requested(all[0]);
    emit test::option_chart(page)->position_add_requested(all[1]);
    ASSERT_EQ(state->selected_positions().size(), 2u);
    EXPECT_EQ(test::portfolio_metrics(page)->value_label(PortfolioMetricsWidget::OPTION_COUNT)->text(), "2");
    // Builds the custom portfolio anew on each call from the current manual positions and panel
    // settings, so the checks after each removal see the state of that moment.
    const auto custom = [&] { return build_custom_portfolio(state->selected_positions(), test::settings_panel(page)->get_settings()); };
    ASSERT_TRUE(custom());
    EXPECT_EQ(custom()->num_contracts, 2);

    emit test::positions_list(page)->position_remove_requested(all[0]);
    ASSERT_EQ(state->selected_positions().size(), 1u);
    EXPECT_EQ(state->selected_positions()[0], all[1]);
    EXPECT_EQ(test::positions_list(page)->count(), 1);
    EXPECT_EQ(status(), "Option removed: " + QString::fromStdString(all[0]->option->ticker) + " " +
                            ui::short_text(all[0]->option->strike));
    EXPECT_EQ(test::portfolio_metrics(page)->value_label(PortfolioMetricsWidget::OPTION_COUNT)->text(), "1");

    // Removing what is not in the manual portfolio changes nothing.
    emit test::positions_list(page)->position_remove_requested(all[7]);
    EXPECT_EQ(state->selected_positions().size(), 1u);

    // Takes out the last option, the edge case where the builder has nothing to work with and
    // returns null.
    emit test::positions_list(page)->position_remove_requested(all[1]);
    EXPECT_TRUE(state->selected_positions().empty());
    EXPECT_EQ(custom(), nullptr) << "no custom point for an empty manual portfolio";
}

TEST_F(PageTest, RemovingWhileAnOptimizedPortfolioIsShownOnlyExplains) {
    scan_test_data();
    test::add_from_table(page, 0);
    optimize();
    ASSERT_FALSE(state->optimized_portfolios().empty());
    const OptimizedPortfolioPtr shown = state->optimized_portfolios().front();
    // From here the positions list shows the optimized portfolio's lines, while
    // selected_positions() still holds the one manual option.
    emit test::portfolio_selector(page)->portfolio_selected(PortfolioSelection{shown});

    // Asks to remove an option that really is in the manual portfolio, so the refusal must come
    // from what is shown and not from a missing record.
    emit test::positions_list(page)->position_remove_requested(state->selected_positions()[0]);
    EXPECT_EQ(status(), "Only in Custom Portfolio can options be removed.");
    EXPECT_EQ(state->selected_positions().size(), 1u);
    // The list still has the optimized portfolio's lines; a fallback to the manual portfolio would
    // show one.
    EXPECT_EQ(test::positions_list(page)->count(), static_cast<int>(shown->positions.size()));
}

TEST_F(PageTest, ChartClickSelectsTheTableRowAndTheDetailView) {
    scan_test_data();
    const PositionPtr target = state->all_portfolio()->positions[42];
    emit test::option_chart(page)->position_clicked(target);
    EXPECT_EQ(state->active_position(), target);
    EXPECT_EQ(test::option_detail(page)->position(), target);
    // The position's index in the working set is also its source row, so 42 is expected however
    // the table is sorted.
    EXPECT_EQ(selected_source_row(page), 42);
}

TEST_F(PageTest, TableSelectionFollowsIntoDetailViewAndActiveOption) {
    scan_test_data();
    // selectRow counts rows of the view. Row 10 there may be another source row, so the position
    // is looked up through the mapped row below.
    test::options_table(page)->table_view->selectRow(10);
    const int row = selected_source_row(page);
    // Ends the test on -1, which must not be used as an index in the next line.
    ASSERT_GE(row, 0);
    EXPECT_EQ(state->active_position(), state->all_portfolio()->positions[row]);
    EXPECT_EQ(test::option_detail(page)->position(), state->active_position());
}

TEST_F(PageTest, ClickingALineOfAnOptimizedPortfolioLeavesTheTableSelection) {
    scan_test_data();
    optimize();
    const OptimizedPortfolioPtr shown = state->optimized_portfolios().front();
    emit test::portfolio_selector(page)->portfolio_selected(PortfolioSelection{shown});
    // Gives the table a known selection after the portfolio was chosen, so that a change caused by
    // the click on the line would show.
    test::options_table(page)->table_view->selectRow(3);
    const int row_before = selected_source_row(page);

    emit test::positions_list(page)->position_selected(shown->positions.front());
    EXPECT_EQ(state->active_position(), shown->positions.front());
    EXPECT_EQ(test::option_detail(page)->position(), shown->positions.front());
    // The active option and the detail view moved to the clicked line, yet the table keeps its
    // row.
    EXPECT_EQ(selected_source_row(page), row_before);

    // A line of the manual portfolio is the working set's own record: the table follows.
    emit test::portfolio_selector(page)->portfolio_selected(PortfolioSelection{CustomPortfolioChoice{}});
    test::add_from_table(page, 60);
    emit test::positions_list(page)->position_selected(state->all_portfolio()->positions[60]);
    EXPECT_EQ(selected_source_row(page), 60);
}

TEST_F(PageTest, ANewScanEmptiesTheManualPortfolioButKeepsRaisedCounts) {
    scan_test_data();
    // Holding the old set keeps it alive through the scan. The comparison below is then between
    // two existing objects, and a new set can't pass for the old one by reusing its address.
    const PortfolioPtr first_set = state->all_portfolio();
    test::add_from_table(page, 2);
    test::add_from_table(page, 2);
    // The raised count has to be in place before the scan; otherwise finding 1 afterwards would
    // say nothing about new records.
    ASSERT_EQ(first_set->positions[2]->contracts, 2);
    scan();
    EXPECT_NE(state->all_portfolio(), first_set);
    EXPECT_TRUE(state->selected_positions().empty());
    EXPECT_EQ(test::positions_list(page)->count(), 0);
    EXPECT_EQ(test::portfolio_metrics(page)->value_label(PortfolioMetricsWidget::OPTION_COUNT)->text(), "0");
    EXPECT_EQ(state->all_portfolio()->positions[2]->contracts, 1) << "a new scan brings new records";
}
