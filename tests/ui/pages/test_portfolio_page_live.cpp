// SPDX-License-Identifier: GPL-3.0-or-later
// The page against velmora-tws-sim through the real socket client, time-scaled, and the window
// closing while its workers run.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include <iostream>

#include "page_fixture.h"
#include "sim_process.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/workers/ib_scan_worker.h"
#include "ui/workers/optimization_worker.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::PageTest;
using velmora::test::SimProcess;
using velmora::test::store_connection;
using velmora::test::wait_until;

namespace {

// Slower under the sanitizers: the simulator must see a request before the client's scaled wait
// for its answer runs out, or a dropped connection can pass unnoticed.
const double SCALE = velmora::test::rate_checked_scale(0.05);

// Scans near TWS's message rate (the simulator's twelve tickers) run slower: the simulator counts
// messages as it reads them, and a loaded machine that holds them back hands it a burst.
const double RATE_BOUND_SCALE = velmora::test::rate_checked_scale(0.1);

// The scan client's waits at the simulator's time scale.
tws::TwsClientOptions scaled_clock(double scale = SCALE) {
    tws::TwsClientOptions o;
    o.clock_scale = scale;
    return o;
}

}  // namespace

TEST_F(PageTest, LiveScanFillsThePageAndOptimizes) {
    SimProcess sim(SCALE, R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.3},
                                          "T": {"spot": 21.6, "volatility": 0.35},
                                          "MO": {"spot": 45.0, "volatility": 0.3}}})");
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port(), 41);
    page->set_scan_client_options(scaled_clock());
    window->show();
    test::scan_tickers(page)->setText("ko, t,mo, nope");
    QSignalSpy messages(window->statusBar(), &QStatusBar::messageChanged);
    scan();

    // While it ran, the status line followed its steps, ticker by ticker.
    QStringList shown;
    for (const auto& m : messages) shown << m[0].toString();
    for (const char* step : {"Lade Daten für KO (1/4)...", "Lade Daten für MO (3/4)..."})
        EXPECT_TRUE(shown.contains(step)) << step << " in: " << shown.join(" | ").toStdString();
    ASSERT_TRUE(state->all_portfolio());
    const auto& options = state->all_portfolio()->positions;
    ASSERT_FALSE(options.empty()) << status().toStdString();
    for (const auto& p : options) {
        EXPECT_TRUE(p->option->ticker == "KO" || p->option->ticker == "T" || p->option->ticker == "MO");
        EXPECT_TRUE(p->option->delta);
    }
    EXPECT_EQ(table_rows(), static_cast<int>(options.size()));
    EXPECT_TRUE(status().contains("Optionen gefunden")) << status().toStdString();
    EXPECT_TRUE(status().contains("KO, MO, T geladen")) << status().toStdString();
    EXPECT_TRUE(status().contains("NOPE übersprungen")) << status().toStdString();
    EXPECT_TRUE(status().contains(QString(" %1 options, ").arg(options.size()))) << status().toStdString();
    EXPECT_TRUE(status().endsWith(" on Pareto front.")) << status().toStdString();
    ASSERT_TRUE(state->last_scan_report());
    EXPECT_TRUE(state->last_scan_report()->contains("Gesamt: ")) << state->last_scan_report()->toStdString();
    EXPECT_TRUE(state->last_scan_report()->contains("Geladene Underlyings: KO, MO, T"));
    EXPECT_TRUE(state->last_scan_report()->contains("  - NOPE: "));
    EXPECT_TRUE(test::tile(page, "optionsOverviewGroup")->isVisible());

    test::add_from_table(page, 0);
    optimize();
    EXPECT_TRUE(status().startsWith("Optimization completed: ")) << status().toStdString();
    EXPECT_FALSE(state->optimized_portfolios().empty());
    EXPECT_TRUE(test::tile(page, "portfolioOverviewGroup")->isVisible());
}

// An account with live stock data but no option subscription: with "Live, else delayed" every
// option comes with delayed prices, and the table, the detail view, the status line and the
// report say so; "Live only" gets no option price and the status line says why, in German too.
TEST_F(PageTest, DelayedOptionDataAreNamedAndLiveOnlyExplainsAnEmptyResult) {
    const QByteArray market = R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.3}}})";
    {
        SimProcess sim(SCALE, market, {"--mixed-account"});
        ASSERT_NE(sim.port(), 0);
        store_connection(sim.port(), 45);
        QSettings().setValue("tws/market_data", "delayed");
        page->set_scan_client_options(scaled_clock());
        window->show();
        test::scan_tickers(page)->setText("KO");
        scan();

        ASSERT_TRUE(state->all_portfolio());
        const auto& options = state->all_portfolio()->positions;
        ASSERT_FALSE(options.empty()) << status().toStdString();
        for (const auto& p : options) EXPECT_EQ(p->option->data_source, "Verzögert");
        const int n = static_cast<int>(options.size());
        const QAbstractItemModel* model = test::options_table(page)->table_view->model();
        for (int r = 0; r < table_rows(); ++r) EXPECT_EQ(model->index(r, 9).data().toString(), "Verzögert") << r;
        EXPECT_EQ(test::option_detail(page)->value_label(SingleViewWidget::DATA_SOURCE)->text(), "Verzögert");
        EXPECT_TRUE(status().contains(QString(" %1 options (%1 delayed), ").arg(n))) << status().toStdString();
        const QString report = *state->last_scan_report();
        EXPECT_TRUE(report.contains("Marktdaten: Live, sonst verzögert (TWS-Marktdatentyp 3)\n"
                                    "Kurse der Underlyings:\n  - KO: 61.80 (Live)\n"))
            << report.toStdString();
        EXPECT_TRUE(report.contains(QString("Datenquelle (Optionen im Portfolio):\n  - Verzögert: %1\n").arg(n)));
    }
    {
        SimProcess sim(SCALE, market, {"--mixed-account"});
        ASSERT_NE(sim.port(), 0);
        store_connection(sim.port(), 46);
        QSettings().setValue("tws/market_data", "live");
        i18n::set_language("de");
        scan();
        EXPECT_TRUE(state->all_portfolio()->positions.empty());
        EXPECT_TRUE(status().startsWith("Keine Live-Optionskurse: Markt geschlossen oder kein Abonnement – siehe "
                                        "Einstellungen › TWS-Verbindung › Marktdaten. "))
            << status().toStdString();
        EXPECT_TRUE(status().endsWith(" 0 Optionen, 0 auf Pareto-Front.")) << status().toStdString();
        EXPECT_TRUE(state->last_scan_report()->contains("Hinweis: Keine Live-Optionskurse: Markt geschlossen oder kein "
                                                       "Abonnement (TWS-Fehler 10089 bei "))
            << state->last_scan_report()->toStdString();
    }
}

// The simulator's whole market, twelve tickers, holds more contracts than the cap of 500: the
// status line names the tickers that lost quotes to it, first and in the user's language, and
// the Max. contracts stepper raised to 1000 quotes them all.
TEST_F(PageTest, TwelveTickersBeyondTheCapAreNamedAndARaisedCapQuotesThemAll) {
    const QStringList twelve = {"AAPL", "MSFT", "INTC", "KO", "T", "MO", "JNJ", "PFE", "XOM", "VZ", "PG", "WMT"};
    SimProcess sim(RATE_BOUND_SCALE);
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port(), 47);
    page->set_scan_client_options(scaled_clock(RATE_BOUND_SCALE));
    window->show();
    test::scan_tickers(page)->setText(twelve.join(", "));
    for (const char* language : {"en", "de"}) {
        i18n::set_language(language);
        scan();
        ASSERT_TRUE(state->last_scan_summary()) << language << ": " << status().toStdString();
        const ScanSummary& s = *state->last_scan_summary();
        ASSERT_TRUE(s.n_beyond_cap && s.tickers_beyond_cap && s.n_qualified) << language << ": " << status().toStdString();
        EXPECT_EQ(s.n_with_market_data, 500) << language;
        EXPECT_EQ(*s.n_beyond_cap, *s.n_qualified - 500) << language;
        QStringList named;
        for (const std::string& t : *s.tickers_beyond_cap) named << QString::fromStdString(t);
        ASSERT_FALSE(named.isEmpty()) << language;
        for (const QString& t : named) EXPECT_TRUE(twelve.contains(t)) << t.toStdString();
        const QString lead =
            std::string(language) == "en"
                ? QString("%1: %2 contracts beyond the limit of 500 not quoted — raise Max. contracts. ")
                : QString("%1: %2 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen. ");
        EXPECT_TRUE(status().startsWith(lead.arg(named.join(", ")).arg(*s.n_beyond_cap)))
            << language << ": " << status().toStdString();
        EXPECT_TRUE(status().contains("Optionen gefunden")) << status().toStdString();
    }
    test::scanner_input<IntStepperInput>(page, "max_contracts")->setValue(1000);
    scan();
    ASSERT_TRUE(state->last_scan_summary());
    const ScanSummary& s = *state->last_scan_summary();
    EXPECT_FALSE(s.n_beyond_cap || s.tickers_beyond_cap);
    EXPECT_EQ(s.n_with_market_data, s.n_qualified);
    EXPECT_GT(s.n_qualified.value_or(0), 500);
    EXPECT_TRUE(status().startsWith(QString("%1 Optionen gefunden").arg(*s.n_qualified))) << status().toStdString();
}

TEST_F(PageTest, ADroppedConnectionMidScanIsReportedAndScanComesBack) {
    SimProcess sim(SCALE, R"({"tickers": {"KO": {"spot": 61.8, "volatility": 0.3},
                                          "FAIL": {"spot": 10, "fail": "close_connection"}}})");
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port(), 42);
    page->set_scan_client_options(scaled_clock());
    test::scan_tickers(page)->setText("KO, FAIL");
    scan();
    EXPECT_TRUE(status().startsWith("IB Scan failed: TWS hat die Verbindung")) << status().toStdString();
    EXPECT_TRUE(test::scan_button(page)->isEnabled());
    EXPECT_FALSE(progress_dialog());
    EXPECT_FALSE(state->all_portfolio());
    EXPECT_FALSE(test::scan_report_link(page)->isVisible());
}

// A gateway that stops answering after the connection: unstopped, the scan would wait out its
// request timeouts (real seconds here) for every contract.
const QByteArray SILENT_GATEWAY = R"({"silent_from": {"message": 9, "count": 1},
                                       "tickers": {"KO": {"spot": 61.8, "volatility": 0.3}}})";

// Cancel stops the scan of a silent gateway at once and leaves the options shown before.
TEST_F(PageTest, CancelStopsAScanOfASilentGatewayAndKeepsTheOptions) {
    SimProcess sim(1.0, SILENT_GATEWAY);
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port(), 43);
    window->show();
    scan_test_data();
    const PortfolioPtr before = state->all_portfolio();
    const int rows = table_rows();
    test::test_mode_action(window.get())->setChecked(false);
    test::scan_tickers(page)->setText("KO");

    for (const char* how : {"cancel button", "escape"}) {
        test::scan_button(page)->click();
        ASSERT_TRUE(progress_dialog()) << how;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << how << ": the window's close must get through";
        QThread* running = window->findChild<IBScanWorker*>("ibScanWorker");
        ASSERT_TRUE(wait_until([&] { return progress_dialog()->message().startsWith("Lade"); }, 10000))
            << how << ": " << progress_dialog()->message().toStdString();
        QElapsedTimer t;
        t.start();
        if (std::string(how) == "escape")
            QTest::keyClick(progress_dialog(), Qt::Key_Escape);
        else
            progress_dialog()->cancel_button()->click();
        ASSERT_TRUE(wait_until([&] { return test::scan_button(page)->isEnabled(); }, 5000)) << how;
        const qint64 ms = t.elapsed();
        std::cout << "[ cancel ] " << how << ": scan ended " << ms << " ms after Cancel" << std::endl;
        EXPECT_LT(ms, 2000) << how;
        EXPECT_FALSE(running->isRunning()) << how;
        EXPECT_FALSE(progress_dialog()) << how;
        EXPECT_EQ(status(), "IB Scan cancelled.") << how;
        EXPECT_EQ(state->all_portfolio(), before) << how;
        EXPECT_EQ(table_rows(), rows) << how;
        EXPECT_TRUE(window->centralWidget()->isEnabled()) << how;
    }
}

// Closing the window during a run stops it at once, whichever run it is and although its
// progress dialog is open; File › Exit stays reachable meanwhile.
TEST_F(PageTest, ClosingTheWindowEndsARunningScanOrOptimizationWithinMoments) {
    SimProcess sim(1.0, SILENT_GATEWAY);
    ASSERT_NE(sim.port(), 0);
    store_connection(sim.port(), 44);
    struct Case {
        const char* name;
        bool optimization;
    };
    for (const Case c : {Case{"scan", false}, Case{"optimization", true}}) {
        if (!window) {
            window = std::make_unique<MainWindow>();
            page = test::portfolio_page(window.get());
            state = window->state();
            test::sidebar(window.get())->setCurrentRow(1);
        }
        window->show();
        QThread* running = nullptr;
        if (c.optimization) {
            scan_test_data();
            test::settings_panel(page)->pop_size_spin->setValue(500);
            test::settings_panel(page)->n_gen_spin->setValue(500);
            test::settings_panel(page)->optimize_btn->click();
            running = window->findChild<OptimizationWorker*>("optimizationWorker");
        } else {
            test::test_mode_action(window.get())->setChecked(false);
            test::scan_tickers(page)->setText("KO");
            test::scan_button(page)->click();
            running = window->findChild<IBScanWorker*>("ibScanWorker");
            ASSERT_TRUE(wait_until([&] { return running->isRunning(); }, 5000)) << c.name;
            QThread::msleep(500);  // into the scan
        }
        ASSERT_TRUE(running && running->isRunning()) << c.name;
        EXPECT_FALSE(window->centralWidget()->isEnabled()) << c.name << ": no input to the page during a run";
        QAction* exit = window->file_menu()->actions().last();
        EXPECT_TRUE(exit->isEnabled()) << c.name;
        // Opening or saving a session would show or store results the run is about to replace.
        for (QAction* a : window->file_menu()->actions())
            if (a != exit && !a->isSeparator()) {
                EXPECT_FALSE(a->isEnabled()) << c.name << ": " << a->text().toStdString();
            }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.name;
        QElapsedTimer t;
        t.start();
        exit->trigger();  // File › Exit closes the window
        EXPECT_FALSE(window->isVisible()) << c.name;
        ASSERT_TRUE(running->wait(5000)) << c.name;
        const qint64 ms = t.elapsed();
        std::cout << "[ close ] " << c.name << ": run ended " << ms << " ms after the window closed" << std::endl;
        EXPECT_LT(ms, 2000) << c.name;
        window.reset();
    }
}
