// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's sessions in the window: a scan saved by `velmora-cli scan --session` against
// velmora-tws-sim opens as the window's own scan would show it, and `quick --options` on a saved
// scan finds the portfolios that the window's quick run finds over the same options.

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "session_window_fixture.h"
#include "sim_process.h"
#include "ui/widgets/clickable_label.h"
#include "ui/window_parts.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr double SIM_SCALE = 0.05;
const char* const MARKET = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.28},
                                          "T": {"spot": 22.4, "volatility": 0.3}}})";

}  // namespace

TEST_F(SessionWindowTest, ACommandLineScanOpensInTheWindow) {
    SimProcess sim(SIM_SCALE, MARKET);
    ASSERT_GT(sim.port(), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("morning.velmora.json");
    const CliResult scan =
        cli({"scan", "--tickers", "KO,T", "--port", QString::number(sim.port()), "--session", path});
    ASSERT_EQ(scan.code, 0) << scan.err.toStdString();
    int with_delta = 0;
    for (const auto& o : scan.json().value("options").toArray()) with_delta += !o.toObject().value("delta").isNull();
    ASSERT_GT(with_delta, 0);

    MainWindow w;
    ASSERT_TRUE(w.open_session_file(path));
    PortfolioOptimizationPage* page = test::portfolio_page(&w);
    test::sidebar(&w)->setCurrentRow(1);
    EXPECT_EQ(test::options_table(page)->table_view->model()->rowCount(), with_delta);
    EXPECT_EQ(test::scan_tickers(page)->text(), "KO,T");
    EXPECT_TRUE(test::tile(page, "optionsOverviewGroup")->isVisibleTo(page));
    EXPECT_FALSE(test::tile(page, "portfolioOverviewGroup")->isVisibleTo(page));
    EXPECT_TRUE(test::scan_report_link(page)->isVisibleTo(page));
    const QString report = w.state()->last_scan_report().value_or("");
    EXPECT_TRUE(report.startsWith("Ergebnis-Protokoll – IB Scan")) << report.toStdString();
    EXPECT_TRUE(report.contains("Geladene Underlyings: KO, T")) << report.toStdString();
    EXPECT_EQ(w.state()->last_scan_summary()->n_after_filter, scan.json().value("summary").toObject().value("n_after_filter").toInt());
    int marked = 0;
    for (const auto& p : w.state()->all_portfolio()->positions) marked += p->is_pareto;
    EXPECT_GT(marked, 0);

    // Optimizing the saved scan finds what optimizing everything the scan received finds (the
    // window's quick run hands the optimizer the scan's options, also those without a delta).
    QFile all(dir.filePath("scan-output.json"));
    ASSERT_TRUE(all.open(QIODevice::WriteOnly));
    all.write(scan.out);
    all.close();
    const CliResult from_session = cli({"quick", "--options", path, "--capital", "20000"});
    const CliResult from_output = cli({"quick", "--options", all.fileName(), "--capital", "20000"});
    ASSERT_EQ(from_session.code, 0) << from_session.err.toStdString();
    EXPECT_FALSE(from_session.json().value("portfolios").toArray().isEmpty());
    EXPECT_EQ(from_session.json().value("portfolios"), from_output.json().value("portfolios"));
    EXPECT_EQ(from_session.json().value("recommendation"), from_output.json().value("recommendation"));
    w.close_without_asking();
}

// The window's quick run (test mode: the synthetic set) and `quick --options` on the window's
// saved scan of that set find the same portfolios and recommend the same one.
TEST_F(SessionWindowTest, QuickOnAWindowsSavedScanMatchesTheWindowsQuickRun) {
    QTemporaryDir dir;
    const QString path = dir.filePath("test-set.velmora.json");
    MainWindow w;
    w.ensure_pages();
    test::test_mode_action(&w)->setChecked(true);
    test::scan_button(test::portfolio_page(&w))->click();
    ASSERT_TRUE(wait_until([&] { return test::scan_button(test::portfolio_page(&w))->isEnabled(); }, RUN_MS));
    ASSERT_EQ(w.save_session_to(path), QString());

    test::quick_triangle(test::quick_page(&w))->set_weights(0.5, 0.2, 0.3);
    test::quick_capital(test::quick_page(&w))->setText("$ 15000");
    test::quick_optimize_button(test::quick_page(&w))->click();
    ASSERT_TRUE(wait_until([&] { return !test::quick_page(&w)->is_optimizing(); }, RUN_MS));
    const QString quick_path = dir.filePath("quick.velmora.json");
    const CliResult quick = cli({"quick", "--options", path, "--capital", "15000", "--weights", "0.5,0.2,0.3",
                                 "--session", quick_path});
    ASSERT_EQ(quick.code, 0) << quick.err.toStdString();

    const auto& window_results = w.state()->optimized_portfolios();
    const QJsonArray cli_results = quick.json().value("portfolios").toArray();
    ASSERT_FALSE(window_results.empty());
    ASSERT_EQ(window_results.size(), std::size_t(cli_results.size()));
    for (std::size_t i = 0; i < window_results.size(); ++i) {
        const OptimizedPortfolio& p = *window_results[i];
        const QJsonObject c = cli_results[int(i)].toObject();
        EXPECT_EQ(QString::fromStdString(p.name), c.value("name").toString()) << i;
        EXPECT_EQ(p.total_capital, c.value("total_capital").toDouble()) << i;
        EXPECT_EQ(p.annualized_return_on_capital, c.value("annualized_return_on_capital").toDouble()) << i;
        const QJsonArray positions = c.value("positions").toArray();
        ASSERT_EQ(p.positions.size(), std::size_t(positions.size())) << i;
        for (std::size_t k = 0; k < p.positions.size(); ++k) {
            const QJsonObject pos = positions[int(k)].toObject();
            EXPECT_EQ(QString::fromStdString(p.positions[k]->option->ticker), pos.value("ticker").toString());
            EXPECT_EQ(p.positions[k]->option->strike, pos.value("strike").toDouble());
            EXPECT_EQ(p.positions[k]->contracts, pos.value("contracts").toInt());
        }
    }
    ASSERT_TRUE(w.state()->recommended_portfolio());
    EXPECT_EQ(QString::fromStdString(w.state()->recommended_portfolio()->name),
              quick.json().value("recommendation").toObject().value("name").toString());

    // The command line's quick session shows in another window what this window shows after its run.
    MainWindow v;
    ASSERT_TRUE(v.open_session_file(quick_path));
    const Screen mine = screen(w), theirs = screen(v);
    EXPECT_FALSE(theirs.quick_boxes.isEmpty());
    EXPECT_EQ(theirs.quick_boxes, mine.quick_boxes);
    EXPECT_EQ(theirs.portfolios, mine.portfolios);
    EXPECT_EQ(theirs.table, mine.table);
    EXPECT_EQ(theirs.quick_capital, "$ 15000");
    w.close_without_asking();
}
