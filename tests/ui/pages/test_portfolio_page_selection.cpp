// SPDX-License-Identifier: GPL-3.0-or-later
// One selection, one state: the highlighted entry of the portfolio list, the metrics panel, the
// positions list and the chart marker always show the same portfolio, through page switches,
// language switches, additions and a quick optimization.

#include <QAction>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <initializer_list>
#include <variant>

#include "page_fixture.h"
#include "ui/pages/custom_portfolio.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::PageTest;
using velmora::test::wait_until;

namespace {

bool is_custom(const std::optional<PortfolioSelection>& s) {
    return !s || std::holds_alternative<CustomPortfolioChoice>(*s);
}

OptimizedPortfolioPtr portfolio_of(const std::optional<PortfolioSelection>& s) {
    return is_custom(s) ? nullptr : std::get<OptimizedPortfolioPtr>(*s);
}

QString metric(PortfolioOptimizationPage* page, PortfolioMetricsWidget::Row row) {
    return test::portfolio_metrics(page)->value_label(row)->text();
}

// Everything the page shows names the portfolio the window holds as chosen.
void expect_one_portfolio_shown(PortfolioOptimizationPage* page, WindowState* state, const std::string& where) {
    const auto chosen = state->selected_optimized();
    const auto listed = test::portfolio_selector(page)->get_selected_portfolio();
    const auto marked = test::portfolio_chart(page)->selection();
    if (is_custom(chosen)) {
        EXPECT_TRUE(is_custom(listed)) << where << ": the list marks another portfolio";
        EXPECT_TRUE(marked && std::holds_alternative<CustomPortfolioChoice>(*marked)) << where << ": chart marker";
        EXPECT_EQ(test::positions_list(page)->get_positions(), state->selected_positions()) << where << ": positions";
        EXPECT_EQ(metric(page, PortfolioMetricsWidget::OPTION_COUNT), QString::number(state->selected_positions().size()))
            << where << ": metrics";
        return;
    }
    const OptimizedPortfolioPtr p = portfolio_of(chosen);
    ASSERT_TRUE(p) << where;
    ASSERT_FALSE(is_custom(listed)) << where << ": the list marks Custom Portfolio";
    EXPECT_EQ(*portfolio_of(listed), *p) << where;
    ASSERT_TRUE(marked && !std::holds_alternative<CustomPortfolioChoice>(*marked)) << where << ": chart marker";
    EXPECT_EQ(*std::get<OptimizedPortfolioPtr>(*marked), *p) << where;
    EXPECT_EQ(test::positions_list(page)->get_positions(), p->positions) << where << ": positions";
    EXPECT_EQ(metric(page, PortfolioMetricsWidget::CONTRACTS), QString::number(p->num_contracts)) << where << ": metrics";
}

// The first listed portfolio of front 1 that is not the recommendation.
OptimizedPortfolioPtr another_front_one(WindowState* state) {
    for (const auto& p : state->optimized_portfolios())
        if (p->pareto_rank == 1 && !(state->recommended_portfolio() && *p == *state->recommended_portfolio())) return p;
    return nullptr;
}

void choose_in_list(PortfolioOptimizationPage* page, const OptimizedPortfolioPtr& p) {
    for (int i = 0; i < test::portfolio_selector(page)->count(); ++i) {
        const auto s = OptimizedPortfolioListWidget::item_selection(test::portfolio_selector(page)->item(i));
        if (s && !is_custom(s) && *std::get<OptimizedPortfolioPtr>(*s) == *p) {
            test::portfolio_selector(page)->setCurrentRow(i);
            emit test::portfolio_selector(page)->portfolio_selected(s);
            return;
        }
    }
    ADD_FAILURE() << "not listed: " << p->name;
}

// Answers the next question box with the button of this text.
void answer_next_box_with(const QString& button_text, QString* seen_text) {
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            if (seen_text) *seen_text = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == button_text) b->click();
        }
    });
}

class SelectionTest : public PageTest {
protected:
    // Test data, the table's rows in the manual portfolio, an optimization, and a front-1
    // portfolio other than the recommendation chosen in the list; that portfolio, or null.
    OptimizedPortfolioPtr optimize_and_choose(std::initializer_list<int> manual_rows) {
        scan_test_data();
        for (int row : manual_rows) test::add_from_table(page, row);
        optimize();
        const OptimizedPortfolioPtr chosen = another_front_one(state);
        if (chosen) choose_in_list(page, chosen);
        return chosen;
    }
};

}  // namespace

TEST_F(SelectionTest, TheChosenPortfolioStaysChosenAcrossPageAndLanguageSwitches) {
    window->show();
    const OptimizedPortfolioPtr chosen = optimize_and_choose({0, 3});
    ASSERT_TRUE(chosen);
    expect_one_portfolio_shown(page, state, "chosen in the list");

    test::sidebar(window.get())->setCurrentRow(0);
    test::sidebar(window.get())->setCurrentRow(1);
    expect_one_portfolio_shown(page, state, "after a page switch");
    EXPECT_EQ(*portfolio_of(state->selected_optimized()), *chosen);

    test::language_action(*window, "Deutsch")->trigger();
    expect_one_portfolio_shown(page, state, "after a language switch");
    test::language_action(*window, "English")->trigger();

    // The manual portfolio shown: removing works.
    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{CustomPortfolioChoice{}});
    expect_one_portfolio_shown(page, state, "custom chosen in the chart");
    test::sidebar(window.get())->setCurrentRow(2);
    test::sidebar(window.get())->setCurrentRow(1);
    expect_one_portfolio_shown(page, state, "custom after a page switch");
    emit test::positions_list(page)->position_remove_requested(state->selected_positions()[0]);
    EXPECT_TRUE(status().startsWith("Option removed: ")) << status().toStdString();
    EXPECT_EQ(state->selected_positions().size(), 1u);
}

// Adding while an optimized portfolio is shown adds to the manual portfolio and shows it, so its
// lines never mix with the optimized one's and Remove takes them out again.
TEST_F(SelectionTest, AddingWhileAnOptimizedPortfolioIsShownShowsTheManualPortfolio) {
    ASSERT_TRUE(optimize_and_choose({0}));
    expect_one_portfolio_shown(page, state, "optimized chosen");

    test::add_from_table(page, 5);
    EXPECT_TRUE(is_custom(state->selected_optimized()));
    expect_one_portfolio_shown(page, state, "after adding");
    ASSERT_EQ(state->selected_positions().size(), 2u);
    emit test::positions_list(page)->position_remove_requested(state->selected_positions()[1]);
    EXPECT_TRUE(status().startsWith("Option removed: ")) << status().toStdString();
    expect_one_portfolio_shown(page, state, "after removing");
}

// A quick run replaces the results; the page then shows the manual portfolio everywhere. With
// a manual portfolio it asks first, and Cancel leaves everything as it was.
TEST_F(SelectionTest, AQuickRunAsksBeforeReplacingTheManualPortfolioAndLeavesOneSelection) {
    window->show();
    ASSERT_TRUE(optimize_and_choose({0, 1}));
    const auto results = state->optimized_portfolios();
    const auto manual = state->selected_positions();

    test::sidebar(window.get())->setCurrentRow(0);
    QuickOptimizationPage* quick = test::quick_page(window.get());
    QString question;
    answer_next_box_with("Cancel", &question);
    test::quick_optimize_button(&*quick)->click();
    EXPECT_TRUE(question.contains("manual portfolio (2 position(s))")) << question.toStdString();
    EXPECT_FALSE(quick->is_optimizing());
    EXPECT_EQ(state->selected_positions(), manual);
    EXPECT_EQ(state->optimized_portfolios(), results);

    answer_next_box_with("Replace", nullptr);
    test::quick_optimize_button(&*quick)->click();
    ASSERT_TRUE(wait_until([&] { return !quick->is_optimizing(); }, 120000));
    EXPECT_TRUE(state->selected_positions().empty());
    EXPECT_NE(state->optimized_portfolios(), results);
    test::sidebar(window.get())->setCurrentRow(1);
    expect_one_portfolio_shown(page, state, "after the quick run");
    EXPECT_TRUE(is_custom(state->selected_optimized()));
}

// One return figure for one portfolio: the metrics panel shows the return after fees that the
// list and the chart show.
TEST_F(SelectionTest, MetricsListAndChartShowTheSameReturn) {
    const OptimizedPortfolioPtr chosen = optimize_and_choose({0, 2});
    ASSERT_TRUE(chosen);
    const QString net = ui::percent_text(chosen->annualized_return_on_capital * 100.0, 2);
    EXPECT_EQ(metric(page, PortfolioMetricsWidget::RETURN_CAPITAL), net);
    EXPECT_TRUE(test::portfolio_selector(page)->currentItem()->text().contains(
        ui::fixed_text(chosen->annualized_return_on_capital * 100.0, 1) + "%"));
    EXPECT_EQ(test::portfolio_metrics(page)->caption_label(PortfolioMetricsWidget::RETURN_CAPITAL)->text(),
              "Net return:");

    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{CustomPortfolioChoice{}});
    const OptimizedPortfolioPtr custom =
        build_custom_portfolio(state->selected_positions(), test::settings_panel(page)->get_settings());
    ASSERT_TRUE(custom);
    EXPECT_EQ(metric(page, PortfolioMetricsWidget::RETURN_CAPITAL),
              ui::percent_text(custom->annualized_return_on_capital * 100.0, 2));
    bool custom_point = false;
    for (const auto& point : test::portfolio_chart(page)->points())
        if (std::holds_alternative<CustomPortfolioChoice>(point.portfolio)) {
            custom_point = true;
            EXPECT_DOUBLE_EQ(point.y, custom->annualized_return_on_capital * 100.0);
        }
    EXPECT_TRUE(custom_point);
}
