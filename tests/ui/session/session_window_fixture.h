// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows for the session tests: a day's work done through the widgets, a picture of what the
// pages show (read through the widgets and their models), and answers to the window's questions.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <ostream>

#include "../../ui/pages/page_fixture.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/portfolio_pareto_chart.h"
#include "ui/pages/capital_line_edit.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/optimized_portfolio_list_widget.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/triangle_weight_widget.h"
#include "ui/window_parts.h"

// Readable failures: texts as texts, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velmora::test {

// Two minutes as the longest wait for a scan or an optimization, so that a run that hangs ends in
// a failed assertion.
constexpr int RUN_MS = 120000;

// What a user sees of a session on page 1 and the quick page.
struct Screen {
    // Rows are laid one after another into a flat list, so both a changed sort order and a changed
    // value make two screens differ.
    QStringList table;  // every cell, in view order
    QString table_row;  // the selected row's first cells
    QStringList detail, portfolios, positions, metrics, quick_boxes, chart_labels;
    QString chosen_portfolio, report, scanner_tickers, quick_tickers, quick_capital;
    std::vector<std::pair<double, double>> option_points, portfolio_points;
    bool report_link = false, portfolio_tile = false;

    // Compares every member, the doubles exactly. A field added to this struct takes part in the
    // session comparisons without further code.
    bool operator==(const Screen&) const = default;
};

// Prints a selection only. Two screens that differ in the chart points, the detail texts or the
// report print alike, which is why the session test also compares fields one by one.
inline void PrintTo(const Screen& s, std::ostream* out) {
    *out << s.table.size() << " table cells, row \"" << s.table_row.toStdString() << "\", portfolios ["
         << s.portfolios.join(" | ").toStdString() << "], chosen \"" << s.chosen_portfolio.toStdString()
         << "\", positions [" << s.positions.join(" | ").toStdString() << "], metrics ["
         << s.metrics.join(" | ").toStdString() << "], quick [" << s.quick_boxes.join(" | ").toStdString() << "]";
}

// Searches the whole tree below the root, hidden labels included, so the result reflects the texts
// that are set and not what is visible.
inline QStringList label_texts(const QWidget* root) {
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>()) out << l->text();
    return out;
}

inline QStringList list_texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Only reads, so it can be taken before and after an action and compared. What is absent becomes
// an empty text or list instead of an error.
inline Screen screen(MainWindow& w) {
    Screen s;
    PortfolioOptimizationPage* page = test::portfolio_page(&w);
    const QAbstractItemModel* table = test::options_table(page)->table_view->model();
    // A view without a model yields no cells.
    for (int r = 0; table && r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) s.table << table->index(r, c).data().toString();
    // A view has no selection model until it has a model. The empty list used in that case also
    // keeps the code below from touching a null table.
    const QModelIndexList selected = test::options_table(page)->table_view->selectionModel()
                                         ? test::options_table(page)->table_view->selectionModel()->selectedRows()
                                         : QModelIndexList{};
    if (!selected.isEmpty())
        s.table_row = table->index(selected.first().row(), 0).data().toString() + " " +
                      table->index(selected.first().row(), 1).data().toString();
    s.detail = label_texts(test::option_detail(page));
    s.portfolios = list_texts(test::portfolio_selector(page));
    if (test::portfolio_selector(page)->currentItem()) s.chosen_portfolio = test::portfolio_selector(page)->currentItem()->text();
    s.positions = list_texts(test::positions_list(page));
    s.metrics = label_texts(test::portfolio_metrics(page));
    for (const auto& p : test::option_chart(page)->points()) s.option_points.emplace_back(p.x, p.y);
    for (const auto& p : test::portfolio_chart(page)->points()) s.portfolio_points.emplace_back(p.x, p.y);
    // The casts bring both plots to their common base so that one loop can go over them. Text
    // items that are hidden are recorded with a mark, so a change in visibility counts as a
    // difference.
    for (QCustomPlot* plot : {static_cast<QCustomPlot*>(test::option_chart(page)->plot()),
                              static_cast<QCustomPlot*>(test::portfolio_chart(page)->plot())})
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto* label = qobject_cast<QCPItemText*>(plot->item(i)))
                s.chart_labels << label->text() + (label->visible() ? "" : " (hidden)");
    s.report = w.state()->last_scan_report().value_or("");
    // Asks whether the link would show if the page were shown. Plain isVisible would be false in
    // the tests that never show their window.
    s.report_link = test::scan_report_link(page)->isVisibleTo(page);
    s.portfolio_tile = test::tile(page, "portfolioOverviewGroup")->isVisibleTo(page);
    s.scanner_tickers = test::scan_tickers(page)->text();
    // The labels of all boxes go into one list, so the borders between boxes are not recorded.
    for (QFrame* box : test::quick_page(&w)->result_boxes()) s.quick_boxes << label_texts(box);
    s.quick_tickers = test::quick_tickers(test::quick_page(&w))->text();
    s.quick_capital = test::quick_capital(test::quick_page(&w))->text();
    return s;
}

// A quick run in test mode (unless `quick_run` is false: it is the slow part), then page 1: test
// data, three manual lines (one of them twice), a small optimization, a portfolio chosen in the
// chart and an option chosen in the table. The quick page then shows results that page 1 no
// longer holds.
inline void work_a_day(MainWindow& w, bool quick_run = true) {
    // Comes first because the steps below reach for widgets on the pages.
    w.ensure_pages();
    test::test_mode_action(&w)->setChecked(true);
    if (quick_run) {
        test::quick_capital(test::quick_page(&w))->setText("$ 20000");
        test::quick_triangle(test::quick_page(&w))->set_weights(0.5, 0.2, 0.3);
        test::quick_optimize_button(test::quick_page(&w))->click();
        // A failed assertion leaves only this function, not the test that called it. Callers
        // therefore check HasFatalFailure() before they go on.
        ASSERT_TRUE(wait_until([&] { return !test::quick_page(&w)->is_optimizing(); }, RUN_MS));
        ASSERT_FALSE(test::quick_page(&w)->result_boxes().empty());
    }

    PortfolioOptimizationPage* page = test::portfolio_page(&w);
    test::sidebar(&w)->setCurrentRow(1);
    test::scan_button(page)->click();
    // The button being enabled again is the sign that the scan has ended; the rows used next exist
    // only then.
    ASSERT_TRUE(wait_until([&] { return test::scan_button(page)->isEnabled(); }, RUN_MS));
    // Row 2 is added twice and ends as one line with two contracts, so the manual portfolio has
    // three lines, not four.
    for (int row : {2, 2, 9, 30}) test::add_from_table(page, row);
    // A small population and few generations keep the run short; the tests need some results, not
    // good ones.
    test::settings_panel(page)->pop_size_spin->setValue(20);
    test::settings_panel(page)->n_gen_spin->setValue(5);
    test::settings_panel(page)->margin_spin->setValue(35000);
    test::scanner_input<IntStepperInput>(page, "min_days")->setValue(9);
    test::settings_panel(page)->optimize_btn->click();
    ASSERT_TRUE(wait_until([&] { return test::settings_panel(page)->optimize_btn->isEnabled(); }, RUN_MS));
    const auto& results = w.state()->optimized_portfolios();
    // The next line takes the second result, so that the choice to be restored is not simply the
    // first entry.
    ASSERT_GE(results.size(), 2u);
    emit test::portfolio_chart(page)->portfolio_clicked(PortfolioSelection{results[1]});
    // Takes the sixth position, so the working set must hold at least six.
    test::options_table(page)->highlight_position(w.state()->all_portfolio()->positions[5]);
}

// While it lives, answers every message box of the window with `button` and records the last.
class BoxAnswerer {
public:
    // A modal box runs its own event loop and holds up the code that opened it. The timer still
    // fires inside that loop, so the answerer has to exist before the call that opens the box.
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                // Hidden boxes can still be among the top-level widgets; counting them would raise
                // `seen` for a box that was already answered.
                if (!box || !box->isVisible()) continue;
                title = box->windowTitle();
                text = box->text();
                buttons.clear();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
                ++seen;
                // A box without the wanted button is closed with that button's code, so it cannot
                // block the test for good.
                if (QAbstractButton* chosen = box->button(button)) chosen->click();
                else box->done(button);
            }
        });
        timer_.start();
    }

    // Counts all boxes answered, while the title, text and button labels below are overwritten by
    // each one and describe the last.
    int seen = 0;
    QString title, text;
    QStringList buttons;

private:
    // Destroying the timer ends the polling and the connection that uses `this`. The scope of the
    // object thus sets which boxes it answers; with two alive at once, either could take a box.
    QTimer timer_;
};

// Clears stored settings before and after each test, since QSettings outlives a window and would
// carry values from one test into the next.
class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests close their windows and go on; by default Qt would ask the application to quit
        // once the last one is gone.
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().remove(i18n::SETTINGS_KEY);
        QSettings().remove("session");
        QSettings().remove(TWS_SETTINGS_GROUP);
        i18n::initialize(resource_path("i18n"));
    }
    void TearDown() override {
        // A test may switch to another language, which holds for the whole process. Both the
        // program's own texts and Qt's are set back.
        i18n::set_language("en");
        apply_qt_translations("en");
        QSettings().remove("session");
        QSettings().remove(TWS_SETTINGS_GROUP);
    }
};

}  // namespace velmora::test
