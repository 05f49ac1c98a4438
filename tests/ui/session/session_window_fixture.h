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

// Readable failures: texts as texts, not as bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace velmora::test {

constexpr int RUN_MS = 120000;

// What a user sees of a session on page 1 and the quick page.
struct Screen {
    QStringList table;  // every cell, in view order
    QString table_row;  // the selected row's first cells
    QStringList detail, portfolios, positions, metrics, quick_boxes, chart_labels;
    QString chosen_portfolio, report, scanner_tickers, quick_tickers, quick_capital;
    std::vector<std::pair<double, double>> option_points, portfolio_points;
    bool report_link = false, portfolio_tile = false;

    bool operator==(const Screen&) const = default;
};

inline void PrintTo(const Screen& s, std::ostream* out) {
    *out << s.table.size() << " table cells, row \"" << s.table_row.toStdString() << "\", portfolios ["
         << s.portfolios.join(" | ").toStdString() << "], chosen \"" << s.chosen_portfolio.toStdString()
         << "\", positions [" << s.positions.join(" | ").toStdString() << "], metrics ["
         << s.metrics.join(" | ").toStdString() << "], quick [" << s.quick_boxes.join(" | ").toStdString() << "]";
}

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

inline Screen screen(MainWindow& w) {
    Screen s;
    PortfolioOptimizationPage* page = w.portfolio_page;
    const QAbstractItemModel* table = page->portfolio_table->table_view->model();
    for (int r = 0; table && r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) s.table << table->index(r, c).data().toString();
    const QModelIndexList selected = page->portfolio_table->table_view->selectionModel()
                                         ? page->portfolio_table->table_view->selectionModel()->selectedRows()
                                         : QModelIndexList{};
    if (!selected.isEmpty())
        s.table_row = table->index(selected.first().row(), 0).data().toString() + " " +
                      table->index(selected.first().row(), 1).data().toString();
    s.detail = label_texts(page->single_view);
    s.portfolios = list_texts(page->portfolio_selector);
    if (page->portfolio_selector->currentItem()) s.chosen_portfolio = page->portfolio_selector->currentItem()->text();
    s.positions = list_texts(page->portfolio_list);
    s.metrics = label_texts(page->portfolio_metrics);
    for (const auto& p : page->pareto_chart->points()) s.option_points.emplace_back(p.x, p.y);
    for (const auto& p : page->portfolio_pareto_chart->points()) s.portfolio_points.emplace_back(p.x, p.y);
    for (QCustomPlot* plot : {static_cast<QCustomPlot*>(page->pareto_chart->plot()),
                              static_cast<QCustomPlot*>(page->portfolio_pareto_chart->plot())})
        for (int i = 0; i < plot->itemCount(); ++i)
            if (auto* label = qobject_cast<QCPItemText*>(plot->item(i)))
                s.chart_labels << label->text() + (label->visible() ? "" : " (hidden)");
    s.report = w.state()->last_scan_report().value_or("");
    s.report_link = page->scan_report_label->isVisibleTo(page);
    s.portfolio_tile = page->_portfolio_overview_group->isVisibleTo(page);
    s.scanner_tickers = page->tickers_edit->text();
    for (QFrame* box : w.quick_optimization_page->portfolio_boxes) s.quick_boxes << label_texts(box);
    s.quick_tickers = w.quick_optimization_page->tickers_edit->text();
    s.quick_capital = w.quick_optimization_page->max_capital_edit->text();
    return s;
}

// A quick run in test mode (unless `quick_run` is false: it is the slow part), then page 1: test
// data, three manual lines (one of them twice), a small optimization, a portfolio chosen in the
// chart and an option chosen in the table. The quick page then shows results that page 1 no
// longer holds.
inline void work_a_day(MainWindow& w, bool quick_run = true) {
    w._ensure_pages();
    w.testmode_action->setChecked(true);
    if (quick_run) {
        w.quick_optimization_page->max_capital_edit->setText("$ 20000");
        w.quick_optimization_page->topsis_triangle->set_weights(0.5, 0.2, 0.3);
        w.quick_optimization_page->optimize_btn->click();
        ASSERT_TRUE(wait_until([&] { return !w.quick_optimization_page->is_optimizing(); }, RUN_MS));
        ASSERT_FALSE(w.quick_optimization_page->portfolio_boxes.empty());
    }

    PortfolioOptimizationPage* page = w.portfolio_page;
    w._sidebar->setCurrentRow(1);
    page->scan_ib_btn->click();
    ASSERT_TRUE(wait_until([&] { return page->scan_ib_btn->isEnabled(); }, RUN_MS));
    for (int row : {2, 2, 9, 30}) page->_on_table_add_requested(row);
    page->optimization_settings->pop_size_spin->setValue(20);
    page->optimization_settings->n_gen_spin->setValue(5);
    page->optimization_settings->margin_spin->setValue(35000);
    page->min_days_spin->setValue(9);
    page->optimization_settings->optimize_btn->click();
    ASSERT_TRUE(wait_until([&] { return page->optimization_settings->optimize_btn->isEnabled(); }, RUN_MS));
    const auto& results = w.state()->optimized_portfolios();
    ASSERT_GE(results.size(), 2u);
    page->_on_portfolio_chart_clicked(PortfolioSelection{results[1]});
    page->portfolio_table->highlight_position(w.state()->all_portfolio()->positions[5]);
}

// While it lives, answers every message box of the window with `button` and records the last.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (!box || !box->isVisible()) continue;
                title = box->windowTitle();
                text = box->text();
                buttons.clear();
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
                ++seen;
                if (QAbstractButton* chosen = box->button(button)) chosen->click();
                else box->done(button);
            }
        });
        timer_.start();
    }

    int seen = 0;
    QString title, text;
    QStringList buttons;

private:
    QTimer timer_;
};

class SessionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::setQuitOnLastWindowClosed(false);
        QSettings().remove(i18n::SETTINGS_KEY);
        QSettings().remove("session");
        QSettings().remove(TWS_SETTINGS_GROUP);
        i18n::initialize(resource_path("i18n"));
    }
    void TearDown() override {
        i18n::set_language("en");
        apply_qt_translations("en");
        QSettings().remove("session");
        QSettings().remove(TWS_SETTINGS_GROUP);
    }
};

}  // namespace velmora::test
