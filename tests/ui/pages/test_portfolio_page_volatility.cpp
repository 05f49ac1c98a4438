// SPDX-License-Identifier: GPL-3.0-or-later
// The volatility context on the portfolio page: the table's columns, the detail's figures and its
// chart of the ticker's implied volatility, in test mode and from a live scan against
// velmora-tws-sim with a history database of the test's own.

#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/model/test_history.h"
#include "core/model/volatility.h"
#include "page_fixture.h"
#include "sim_process.h"
#include "ui/charts/iv_history_chart.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/number_text.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::PageTest;
using velmora::test::SimProcess;
using velmora::test::store_connection;
using Row = SingleViewWidget::Row;
using Col = PortfolioTableModel::Column;

namespace {

// A sanitized build on a loaded machine needs more real time, or a ticker's stock price comes too late.
const double SCALE = velmora::test::rate_checked_scale(0.05);
const QString DASH = QStringLiteral("—");

IvHistoryChart* iv_chart(const QObject* root) { return test::find_named<IvHistoryChart>(root, "ivHistoryChart"); }

DoubleStepperInput* min_iv_rank(const QObject* root) {
    return test::scanner_input<DoubleStepperInput>(root, "min_iv_rank");
}

// Selects the table's view row and returns the option it shows.
PositionPtr select_row(PortfolioOptimizationPage* page, int view_row) {
    PortfolioTableWidget* table = test::options_table(page);
    table->table_view->selectRow(view_row);
    QCoreApplication::processEvents();
    return test::option_detail(page)->position();
}

}  // namespace

// Test mode: every new column is filled, the detail shows the ticker's figures as the test history
// gives them, and the chart draws that year with today's point and its rank, in both languages.
TEST_F(PageTest, TestModeShowsTheVolatilityContextInTableDetailAndChart) {
    window->resize(1400, 800);
    window->show();
    scan_test_data();
    PortfolioTableWidget* table = test::options_table(page);
    ASSERT_GT(table->proxy()->rowCount(), 0);
    for (int r = 0; r < table->proxy()->rowCount(); ++r)
        for (int c = Col::BREAK_EVEN; c < Col::COLUMN_COUNT; ++c)
            ASSERT_FALSE(table->proxy()->index(r, c).data().toString().isEmpty()) << "row " << r << " column " << c;

    // One row per test ticker: the detail and the chart follow the selection.
    std::map<std::string, int> first_row;
    for (int r = 0; r < table->proxy()->rowCount(); ++r)
        first_row.emplace(table->proxy()->index(r, Col::TICKER).data().toString().toStdString(), r);
    ASSERT_GE(first_row.size(), 2u);
    const Date today = today_local();
    for (const char* lang : {"en", "de"}) {
        QAction* language = test::language_action(*window, lang == std::string("de") ? "Deutsch" : "English");
        ASSERT_TRUE(language);
        language->trigger();
        for (const auto& [ticker, row] : first_row) {
            const PositionPtr shown = select_row(page, row);
            ASSERT_TRUE(shown);
            ASSERT_EQ(shown->option->ticker, ticker);
            const TickerVolatility want = test_ticker_volatility(ticker, today);
            SingleViewWidget* detail = test::option_detail(page);
            EXPECT_EQ(detail->value_label(Row::IV_NOW)->text(), ui::percent_text(*want.iv_now * 100.0, 1)) << ticker;
            EXPECT_EQ(detail->value_label(Row::IV_RANK)->text(), ui::fixed_text(*want.iv_rank, 1)) << ticker;
            EXPECT_NE(detail->value_label(Row::HV30)->text(), DASH) << ticker;
            EXPECT_NE(detail->value_label(Row::IV_RANGE)->text(), DASH) << ticker;

            IvHistoryChart* chart = iv_chart(page);
            ASSERT_TRUE(chart);
            ASSERT_TRUE(chart->iv_graph()) << ticker;
            EXPECT_EQ(chart->iv_graph()->dataCount(), static_cast<int>(test_history(ticker, today).size())) << ticker;
            ASSERT_TRUE(chart->hv_graph()) << ticker;
            ASSERT_TRUE(chart->today_marker());
            EXPECT_DOUBLE_EQ(chart->today_marker()->data()->at(0)->value, *want.iv_now * 100.0) << ticker;
            EXPECT_EQ(chart->today_label()->text(), IvHistoryChart::today_text(want)) << ticker;
            EXPECT_TRUE(chart->today_label()->text().startsWith(lang == std::string("de") ? "Heute: IV " : "Today: IV "));
            EXPECT_TRUE(chart->low_line() && chart->high_line()) << ticker;
            EXPECT_FALSE(chart->empty_label()->visible());
        }
        EXPECT_EQ(test::option_detail(page)->chart_title_label()->text(),
                  lang == std::string("de") ? "Implizite Volatilität, 52 Wochen" : "Implied volatility, 52 weeks");
    }
    // The result log lists every test ticker's figures.
    ASSERT_TRUE(state->last_scan_report());
    for (const auto& [ticker, row] : first_row)
        EXPECT_TRUE(state->last_scan_report()->contains(QString::fromStdString(ticker) + ": IV ")) << ticker;
    EXPECT_TRUE(state->last_scan_report()->contains("Volatilität der Underlyings:"));
    EXPECT_EQ(state->last_scan_report()->count(QString("%1 Tage Verlauf").arg(IV_HISTORY_DAYS)),
              static_cast<qsizetype>(PARETO_TEST_TICKERS.size()))
        << state->last_scan_report()->toStdString();
}

// At the opening size the table shows its first eight columns, Ticker to Ann. Return, without
// scrolling sideways, in both languages, beside or above the detail with its chart.
TEST_F(PageTest, TheFirstEightColumnsAreInSightAtTheOpeningSize) {
    window->resize(1400, 800);
    window->show();
    scan_test_data();
    PortfolioTableWidget* table = test::options_table(page);
    for (const char* lang : {"en", "de"}) {
        QAction* language = test::language_action(*window, lang == std::string("de") ? "Deutsch" : "English");
        ASSERT_TRUE(language);
        language->trigger();
        QCoreApplication::processEvents();
        QTest::qWait(50);
        QTableView* view = table->table_view;
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0) << lang;
        const QHeaderView* header = view->horizontalHeader();
        const int right = header->sectionViewportPosition(Col::ANN_RETURN) + header->sectionSize(Col::ANN_RETURN);
        EXPECT_LE(right, view->viewport()->width()) << lang << ": Ann. Return ends outside the table";
        for (int c = 0; c <= Col::ANN_RETURN; ++c) EXPECT_FALSE(header->isSectionHidden(c)) << c;
    }
}

// A live scan through the window: the table gets each ticker's rank, the detail its figures and
// the chart the days the scan stored; a minimum IV rank drops the options below it and names the
// reason in the result log; the second scan of the day reads the history from the database.
TEST_F(PageTest, ALiveScanRanksItsOptionsAndTheMinimumRankFiltersThem) {
    QTemporaryDir data;
    state->set_history_path(data.filePath("history.sqlite"));
    SimProcess sim(SCALE, R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.3},
                                          "T": {"spot": 21.6, "volatility": 0.35},
                                          "MO": {"spot": 45.0, "volatility": 0.3}}})");
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port(), 43);
    tws::TwsClientOptions scaled;
    scaled.clock_scale = SCALE;
    page->set_scan_client_options(scaled);
    window->resize(1400, 800);
    window->show();
    EXPECT_EQ(min_iv_rank(page)->value(), 0.0);
    EXPECT_EQ(min_iv_rank(page)->line_edit()->text(), "0");
    test::scan_tickers(page)->setText("KO, T, MO");
    scan();
    ASSERT_TRUE(state->all_portfolio());
    const auto& options = state->all_portfolio()->positions;
    ASSERT_FALSE(options.empty()) << status().toStdString();
    std::map<std::string, double> rank;
    for (const auto& p : options) {
        ASSERT_TRUE(p->option->iv_rank) << p->option->ticker;
        rank[p->option->ticker] = *p->option->iv_rank;
    }
    ASSERT_TRUE(state->last_scan_summary() && state->last_scan_summary()->volatility);
    EXPECT_EQ(state->last_scan_summary()->volatility->size(), 3u);

    const PositionPtr shown = select_row(page, 0);
    ASSERT_TRUE(shown);
    EXPECT_NE(test::option_detail(page)->value_label(Row::IV_NOW)->text(), DASH);
    ASSERT_TRUE(iv_chart(page)->iv_graph());
    EXPECT_GE(iv_chart(page)->iv_graph()->dataCount(), MIN_IV_HISTORY_DAYS);

    // A minimum between the lowest and the highest rank keeps only the tickers at or above it.
    const auto [low, high] = std::minmax_element(rank.begin(), rank.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_LT(low->second, high->second) << "the simulator's tickers should differ in rank";
    const double threshold = std::floor(high->second);
    min_iv_rank(page)->setValue(threshold);
    scan();
    ASSERT_TRUE(state->all_portfolio());
    ASSERT_FALSE(state->all_portfolio()->positions.empty()) << status().toStdString();
    for (const auto& p : state->all_portfolio()->positions) EXPECT_GE(*p->option->iv_rank, threshold);
    const std::string second = sim.session_summary(2);
    EXPECT_NE(second.find(" 0 historical requests"), std::string::npos) << "the second scan asked for history: " << second;
    ASSERT_TRUE(state->last_scan_report());
    EXPECT_TRUE(state->last_scan_report()->contains("IV-Rank zu niedrig")) << state->last_scan_report()->toStdString();
}
