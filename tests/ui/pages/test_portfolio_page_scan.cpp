// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "core/model/data_provider.h"
#include "core/scanner/scan_report.h"
#include "page_fixture.h"
#include "ui/menu_mnemonics.h"
#include "ui/widgets/portfolio_table_model.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "sim_process.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/tws_connection_dialog.h"
#include "ui/workers/ib_scan_worker.h"
#include "ui/window_menus.h"
#include "ui/window_parts.h"

using namespace velmora;
using velmora::test::PageTest;
using velmora::test::SimProcess;
using velmora::test::wait_until;

namespace {

// Tests the scan half of the portfolio page: the scanner inputs and their limits, what a scan's
// outcome does to the status line, result log, table and tiles, the CSV export, and the layout and
// focus around it. Results reach the page in two ways: scan() and scan_test_data() go through the
// page's own scan, while deliver_scan hands a hand-built portfolio straight to the page's slot,
// which makes exact figures and status texts possible. Assertions then compare the widgets with
// the shared window state. Visibility and focus checks need the window shown first, and a handler
// for a modal dialog has to be queued before the action that opens it.
PositionPtr put(const std::string& ticker, double strike, std::optional<double> delta, bool pareto = false) {
    auto o = make_option(ticker, strike, *parse_date("2026-03-20"), "put", 1.0);
    o->delta = delta;
    o->annualized_return = 0.2;
    o->dte = 30;
    return make_position(o, 1, pareto);
}

// A scan result as the scan worker delivers it to the page.
void deliver_scan(PortfolioOptimizationPage* page, const PortfolioPtr& portfolio, const std::optional<QString>& status,
                  const std::optional<ScanSummary>& summary = std::nullopt) {
    // The slot is called by name, so a renamed slot or a changed argument list shows up here at
    // run time as a false result, not as a compile error. The direct connection runs it before
    // this returns, so callers can check the page at once. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_TRUE(QMetaObject::invokeMethod(page, "_on_ib_scanned", Qt::DirectConnection, Q_ARG(velmora::PortfolioPtr, portfolio),
                                          Q_ARG(std::optional<velmora::Message>, std::nullopt),
                                          Q_ARG(std::optional<QString>, status),
                                          Q_ARG(std::optional<velmora::ScanSummary>, summary)));
}

// Gives a port for scans that are meant to fail to connect. Taking it from a simulator that is
// then stopped avoids a fixed number that some other program might be listening on. The simulator
// ends with this function, so callers hold nothing but the number.
int closed_port() {
    SimProcess sim(1.0);
    const int port = sim.port();
    sim.stop_after_sessions(0);
    return port;
}

// Runs `check` on the next modal dialog that opens, then closes it.
void on_next_modal(const std::function<void(QWidget*)>& check) {
    // The zero timer fires once an event loop runs, which is the loop of the dialog itself. So
    // this must be called before the action that opens the dialog, because that action blocks
    // until the dialog closes. The check is copied into the timer, but whatever it captures by
    // reference must live until then.
    QTimer::singleShot(0, [check] {
        QWidget* modal = QApplication::activeModalWidget();
        // The check runs even when no modal dialog is open and then gets null, so a caller has to
        // handle null or assert against it.
        check(modal);
        // Closing the dialog ends its event loop; without this the action that opened it would not
        // return and the test would hang.
        if (modal) modal->close();
    });
}

}  // namespace

TEST_F(PageTest, AfterConstructionOnlyTheScannerTileShows) {
    // isVisible() is false for every child of a window that is not shown, so without this the
    // checks for hidden tiles would pass for the wrong reason.
    window->show();
    EXPECT_TRUE(test::tile(page, "scannerSettingsGroup")->isVisible());
    EXPECT_FALSE(test::tile(page, "optimizationSettingsGroup")->isVisible());
    EXPECT_FALSE(test::tile(page, "optionsOverviewGroup")->isVisible());
    EXPECT_FALSE(test::tile(page, "portfolioOverviewGroup")->isVisible());
    EXPECT_FALSE(test::scan_report_link(page)->isVisible());
    EXPECT_FALSE(test::scan_report_link(page)->isEnabled());
    EXPECT_EQ(test::scan_tickers(page)->text(), "");
    EXPECT_EQ(test::scan_tickers(page)->placeholderText(), "INTC, T, AAPL, KO");
    // The scanner's start values are the scan's defaults; the return is shown in percent.
    EXPECT_EQ(test::scanner_input<IntStepperInput>(page, "min_days")->value(), 14);
    EXPECT_EQ(test::scanner_input<IntStepperInput>(page, "max_days")->value(), 50);
    EXPECT_DOUBLE_EQ(test::scanner_input<DoubleStepperInput>(page, "lower_moneyness")->value(), 0.7);
    EXPECT_DOUBLE_EQ(test::scanner_input<DoubleStepperInput>(page, "upper_moneyness")->value(), 1.0);
    EXPECT_DOUBLE_EQ(test::scanner_input<DoubleStepperInput>(page, "min_return")->value(), 10.0);
    EXPECT_EQ(test::scanner_input<DoubleStepperInput>(page, "min_return")->line_edit()->text(), "10.00 %");
    EXPECT_EQ(test::scanner_input<IntStepperInput>(page, "min_open_interest")->value(), 100);
    EXPECT_DOUBLE_EQ(test::scanner_input<DoubleStepperInput>(page, "min_premium")->value(), 0.2);
    // Decimals are set after the start value, so the strikes show one decimal from their first change on.
    EXPECT_EQ(test::scanner_input<DoubleStepperInput>(page, "min_strike")->line_edit()->text(), "10.00");
    EXPECT_EQ(test::scanner_input<DoubleStepperInput>(page, "max_strike")->decimals(), 1);
    EXPECT_DOUBLE_EQ(test::scanner_input<DoubleStepperInput>(page, "max_bid_ask_spread")->value(), 0.1);
}

// Both pages' cap on quoted contracts starts at the scan's 500 and keeps to 50 to 5,000, whatever
// is typed or stepped; its caption follows the language.
TEST_F(PageTest, TheCapOnQuotedContractsStartsAt500AndKeepsTo50To5000OnBothPages) {
    // Finds the caption as the first label inside the stepper's parent widget. It relies on the
    // stepper sharing a small container with its caption; without a label it returns an empty
    // text, which fails the comparison instead of crashing.
    const auto caption_of = [](IntStepperInput* s) -> QString {
        const auto labels = s->parentWidget()->findChildren<QLabel*>();
        return labels.isEmpty() ? QString() : labels.front()->text();
    };
    struct Typed {
        const char* text;
        int want;
    };
    // Each typed over 1250; an emptied field takes the least, a text that is no whole number
    // keeps the value.
    const Typed typed[] = {{"6000", 5000}, {"10", 50}, {"2500", 2500}, {"", 50}, {"700.5", 1250}};
    // The same checks run on both steppers, so the two pages cannot drift apart in start value,
    // range or step.
    for (IntStepperInput* s : {test::scanner_input<IntStepperInput>(page, "max_contracts"),
                               test::quick_max_contracts(window.get())}) {
        ASSERT_TRUE(s);
        const std::string where = s->objectName() == "quickMaxContractsInput" ? "quick page" : "scanner tile";
        EXPECT_EQ(s->value(), 500) << where;
        EXPECT_EQ(s->line_edit()->text(), "500") << where;
        EXPECT_EQ(caption_of(s), "Max. contracts") << where;
        for (const Typed& t : typed) {
            // Starting each case from 1250 tells a kept value from a clamped one: "700.5" has to
            // end at 1250, while "10" ends at the lower bound 50 and "6000" at the upper bound
            // 5000.
            s->setValue(1250);
            s->line_edit()->setText(t.text);
            // setText() does not emit editingFinished, so the signal is sent by hand to make the
            // stepper take over the typed text as it would on Enter or on leaving the field.
            emit s->line_edit()->editingFinished();
            EXPECT_EQ(s->value(), t.want) << where << ": typed \"" << t.text << "\"";
        }
        // At the upper bound a click on plus must change nothing. The click from 50 below then
        // shows the step size, because 50 + 50 = 100 lies well inside the range.
        s->setValue(5000);
        QTest::mouseClick(s->findChild<QPushButton*>("stepperPlus"), Qt::LeftButton);
        EXPECT_EQ(s->value(), 5000) << where;
        s->setValue(50);
        QTest::mouseClick(s->findChild<QPushButton*>("stepperPlus"), Qt::LeftButton);
        EXPECT_EQ(s->value(), 100) << where << ": one step is 50";
    }
    test::language_action(*window, "Deutsch")->trigger();
    EXPECT_EQ(caption_of(test::scanner_input<IntStepperInput>(page, "max_contracts")), "Max. Kontrakte");
    EXPECT_EQ(caption_of(test::quick_max_contracts(window.get())), "Max. Kontrakte");
    EXPECT_TRUE(test::quick_max_contracts(window.get())->toolTip().startsWith("Höchstzahl der Kontrakte"));
}

// Contracts the cap kept from quotes: the status line names the tickers first, in the user's
// language, and keeps the scan's own line after it; the result log says it in its German.
TEST_F(PageTest, TheStatusLineNamesTheTickersBeyondTheCapFirst) {
    // The figures fit together: 732 qualified contracts less the 500 quoted leave the 232 beyond
    // the cap. P10 is both loaded and cut, since the cap can fall in the middle of a ticker's
    // contracts.
    ScanSummary s;
    s.loaded = std::vector<std::string>{"P01", "P10"};
    s.n_qualified = 732;
    s.n_with_market_data = 500;
    s.n_after_filter = 2;
    s.n_beyond_cap = 232;
    s.tickers_beyond_cap = std::vector<std::string>{"P10", "P11", "P12"};
    auto received = std::make_shared<Portfolio>();
    received->positions = {put("P01", 50, -0.2), put("P10", 55, -0.3)};
    const struct {
        const char* language;
        QString lead;
        const char* options;
    } cases[] = {
        {"en", "P10, P11, P12: 232 contracts beyond the limit of 500 not quoted — raise Max. contracts. ", "2 options"},
        {"de", "P10, P11, P12: 232 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen. ",
         "2 Optionen"},
    };
    for (const auto& c : cases) {
        // The language has to be set before the status is formatted and delivered, since the
        // expected lead and the option count are in the language in use at that moment.
        i18n::set_language(c.language);
        deliver_scan(page, received, _format_ib_scan_status(s), s);
        // The expected line has three parts: the lead on the cap in the user's language, the
        // scan's own line, which stays German in both cases, and the page's count. Neither
        // position is on the Pareto front, hence the 0.
        EXPECT_EQ(status(), c.lead + "732 Optionen gefunden, 2 nach Filter. P01, P10 geladen " + c.options +
                                ", 0 " + i18n::tr("on Pareto front.", "auf Pareto-Front."))
            << c.language;
        ASSERT_TRUE(state->last_scan_report());
        // The German text is expected in the log in the English pass too, because the log does not
        // follow the user's language.
        EXPECT_TRUE(state->last_scan_report()->contains(
            "P10, P11, P12: 232 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen."))
            << state->last_scan_report()->toStdString();
    }
    // A scan that the cap did not cut says nothing of it.
    s.n_beyond_cap.reset();
    // Both cap fields are cleared, so the same summary now describes a scan that was not cut. The
    // status then begins directly with the scan's own line.
    s.tickers_beyond_cap.reset();
    deliver_scan(page, received, _format_ib_scan_status(s), s);
    EXPECT_TRUE(status().startsWith("732 Optionen gefunden")) << status().toStdString();
    EXPECT_FALSE(state->last_scan_report()->contains("Limit")) << state->last_scan_report()->toStdString();
}

TEST_F(PageTest, TestModeSwitchSetsTheTickerFieldAndLeavesItWhenSwitchedOff) {
    // Some text of the user's own is put in first, to show that switching test mode on replaces
    // it. Switching off does not bring it back, and switching on again after typing "KO" sets the
    // list once more.
    test::scan_tickers(page)->setText("aapl");
    test::test_mode_action(window.get())->setChecked(true);
    EXPECT_EQ(test::scan_tickers(page)->text(), "INTC, MSFT, KO, T, MO, JNJ");
    test::test_mode_action(window.get())->setChecked(false);
    EXPECT_EQ(test::scan_tickers(page)->text(), "INTC, MSFT, KO, T, MO, JNJ");
    test::scan_tickers(page)->setText("KO");
    test::test_mode_action(window.get())->setChecked(true);
    EXPECT_EQ(test::scan_tickers(page)->text(), "INTC, MSFT, KO, T, MO, JNJ");
}

TEST_F(PageTest, TestModeScanShowsTheSyntheticSetWhateverTheTickerField) {
    window->show();
    test::test_mode_action(window.get())->setChecked(true);
    // Switching test mode on fills the ticker field, so it has to be emptied after the switch. An
    // empty field would stop a normal scan, as the test for a scan without tickers shows.
    test::scan_tickers(page)->setText("");
    scan();

    ASSERT_TRUE(state->all_portfolio());
    ASSERT_EQ(state->all_portfolio()->positions.size(), std::size_t(TEST_DATA_COUNT));
    // The Pareto count is taken from the delivered positions, so the status is checked against the
    // data rather than a fixed number. The option count in the text is written out as 100, so it
    // has to be changed along with TEST_DATA_COUNT.
    int pareto = 0;
    for (const auto& p : state->all_portfolio()->positions) pareto += p->is_pareto;
    EXPECT_EQ(status(), QString("IB Scan completed. 100 options, %1 on Pareto front.").arg(pareto));
    EXPECT_EQ(table_rows(), TEST_DATA_COUNT);
    EXPECT_TRUE(test::tile(page, "optionsOverviewGroup")->isVisible());
    EXPECT_TRUE(test::tile(page, "optimizationSettingsGroup")->isVisible());
    EXPECT_FALSE(test::tile(page, "portfolioOverviewGroup")->isVisible());
    EXPECT_TRUE(test::scan_report_link(page)->isVisible());
    EXPECT_TRUE(test::scan_report_link(page)->isEnabled());
    EXPECT_FALSE(progress_dialog());
    // The table's first row is the active option, shown in the detail view.
    ASSERT_TRUE(state->active_position());
    EXPECT_EQ(test::option_detail(page)->position(), state->active_position());
    ASSERT_TRUE(state->last_scan_report());
    EXPECT_TRUE(state->last_scan_report()->startsWith("Ergebnis-Protokoll – IB Scan\n"));
    EXPECT_TRUE(state->last_scan_report()->contains("Aktive Optionen nach Filter: 100"));
}

TEST_F(PageTest, AScanWithoutTickersStartsNothing) {
    // Not empty, but nothing is left once the text is split at the comma and trimmed, so it must
    // count as no ticker at all.
    test::scan_tickers(page)->setText(" , ");
    test::scan_button(page)->click();
    EXPECT_EQ(status(), "Please enter at least one ticker.");
    // Workers are found as children of the window, so a null result means that no scan was even
    // created, not just that one ended early.
    EXPECT_EQ(window->findChild<IBScanWorker*>(), nullptr);
    EXPECT_TRUE(test::scan_button(page)->isEnabled());
    EXPECT_FALSE(progress_dialog());
}

TEST_F(PageTest, TheScanTakesItsInputsFromTheSteppersAndTheStoredConnection) {
    // No connection is needed here: the parameters are read from the worker after its scan has
    // failed, and a closed port makes every case end in the same connection error.
    const int port = closed_port();
    struct Case {
        const char* name;
        QVariant stored_client_id;
        std::optional<int> want_client_id;
    };
    const Case cases[] = {
        {"client id 0: a random one per scan", 0, std::nullopt},
        {"nothing stored: a random one per scan", QVariant(), std::nullopt},
        {"a fixed client id", 17, 17},
    };
    for (const auto& c : cases) {
        QSettings s;
        // Clearing the group keeps one case's client id from reaching the next. Without it,
        // "nothing stored" would still find the 0 of the case before and test the same thing
        // twice.
        s.remove(TWS_SETTINGS_GROUP);
        s.setValue("tws/host", " 127.0.0.1 ");
        s.setValue("tws/port", port);
        // An invalid QVariant stands for a key that was never written, which is a different case
        // from a stored 0 even though both must lead to no fixed id.
        if (c.stored_client_id.isValid()) s.setValue("tws/client_id", c.stored_client_id);
        s.sync();
        test::scan_tickers(page)->setText("ko, t");
        test::scanner_input<IntStepperInput>(page, "min_days")->setValue(7);
        test::scanner_input<DoubleStepperInput>(page, "min_return")->setValue(12.5);
        test::scanner_input<DoubleStepperInput>(page, "min_strike")->setValue(25);
        test::scanner_input<IntStepperInput>(page, "max_contracts")->setValue(1500);
        scan();
        // The worker is still a child of the window after its scan ended, so its parameters can be
        // read here. A worker left over from an earlier case would be noticed at the fixed client
        // id, where 17 is expected instead of none.
        auto* worker = window->findChild<IBScanWorker*>("ibScanWorker");
        ASSERT_TRUE(worker) << c.name;
        const ScanParameters& p = worker->parameters();
        EXPECT_EQ(p.tickers, (std::vector<std::string>{"KO", "T"})) << c.name;
        EXPECT_EQ(p.host, "127.0.0.1") << c.name;
        EXPECT_EQ(p.port, port) << c.name;
        EXPECT_EQ(p.client_id, c.want_client_id) << c.name;
        EXPECT_EQ(p.min_days, 7) << c.name;
        // The stepper holds percent and the scan takes a fraction: 12.5 becomes 12.5 / 100 =
        // 0.125.
        EXPECT_DOUBLE_EQ(p.min_return, 0.125) << c.name;
        EXPECT_DOUBLE_EQ(p.min_strike, 25.0) << c.name;
        // This test sets no input for the strikes per expiry, so 100 is what the scan gets when
        // nothing else is given. Likewise Live below is the market data setting used when none is
        // stored.
        EXPECT_EQ(p.max_strikes_per_exp, 100) << c.name;
        EXPECT_EQ(p.max_contracts, 1500) << c.name;
        EXPECT_EQ(p.market_data, MarketDataSetting::Live) << c.name;
        EXPECT_TRUE(status().startsWith("IB Scan failed: Verbindung zu TWS/IB Gateway fehlgeschlagen")) << c.name;
    }
    // Host, port and client id remain from the last case, so only the market data setting differs
    // in this scan.
    QSettings().setValue("tws/market_data", "delayed-frozen");
    scan();
    ASSERT_TRUE(window->findChild<IBScanWorker*>("ibScanWorker"));
    EXPECT_EQ(window->findChild<IBScanWorker*>("ibScanWorker")->parameters().market_data,
              MarketDataSetting::DelayedFrozen);
}

TEST_F(PageTest, AFailedScanAfterAGoodOneKeepsTheOptionsAndTheReport) {
    scan_test_data();
    const PortfolioPtr before = state->all_portfolio();
    const QString report = *state->last_scan_report();

    QSettings().setValue("tws/port", closed_port());
    // Test mode has to be off, or the scan would deliver the synthetic set instead of trying to
    // connect. Switching it off leaves the test tickers in the field, so the field is set to a
    // ticker of its own.
    test::test_mode_action(window.get())->setChecked(false);
    test::scan_tickers(page)->setText("KO");
    scan();
    EXPECT_TRUE(status().startsWith("IB Scan failed: Verbindung zu TWS/IB Gateway fehlgeschlagen")) << status().toStdString();
    // This compares pointers, so it holds only if the state still has the very same portfolio
    // object, not an equal one built again.
    EXPECT_EQ(state->all_portfolio(), before);
    EXPECT_EQ(*state->last_scan_report(), report);
    EXPECT_EQ(table_rows(), TEST_DATA_COUNT);
    // The window is not shown in this test, so isVisible() would be false either way; isHidden()
    // tells whether the link itself was hidden.
    EXPECT_FALSE(test::scan_report_link(page)->isHidden());
    EXPECT_TRUE(test::scan_button(page)->isEnabled());
    EXPECT_FALSE(progress_dialog());
}

TEST_F(PageTest, OptionsWithoutDeltaCountInTheReportButAreNotShown) {
    auto received = std::make_shared<Portfolio>();
    // The middle position has no delta and the first is on the Pareto front. Two options are
    // therefore left for the table and one for the Pareto count, while the report still counts
    // three: two for KO and one for T.
    received->positions = {put("KO", 55, -0.2, true), put("KO", 57.5, std::nullopt), put("T", 20, -0.3)};
    deliver_scan(page, received, QString("3 Optionen gefunden,\n3 nach Filter"));

    ASSERT_EQ(state->all_portfolio()->positions.size(), 2u);
    EXPECT_EQ(state->all_portfolio()->positions[0], received->positions[0]) << "the same records, not copies";
    EXPECT_EQ(state->all_portfolio()->positions[1], received->positions[2]);
    EXPECT_EQ(table_rows(), 2);
    // The line break in the delivered status has become a space, as the status is a single line.
    // The scan's own part keeps its 3 options next to the page's 2, because the option without a
    // delta is dropped only by the page.
    EXPECT_EQ(status(), "3 Optionen gefunden, 3 nach Filter 2 options, 1 on Pareto front.");
    EXPECT_TRUE(state->last_scan_report()->contains("Aktive Optionen nach Filter: 3\n  KO: 2 Kontrakte\n  T: 1 Kontrakte"));
}

TEST_F(PageTest, AScanWithoutOptionsShowsTheChartButNotTheTiles) {
    window->show();
    // Without a status text from the scan the page uses its own opening, "IB Scan completed.". An
    // empty portfolio is still a result, so the report link appears although the two tiles stay
    // hidden.
    deliver_scan(page, std::make_shared<Portfolio>(), std::nullopt);
    EXPECT_EQ(status(), "IB Scan completed. 0 options, 0 on Pareto front.");
    EXPECT_FALSE(test::tile(page, "optionsOverviewGroup")->isVisible());
    EXPECT_FALSE(test::tile(page, "optimizationSettingsGroup")->isVisible());
    EXPECT_FALSE(test::option_chart(page)->isHidden());
    EXPECT_TRUE(test::scan_report_link(page)->isVisible());
}

TEST_F(PageTest, TheReportLinkOpensTheResultLog) {
    scan_test_data();
    QString shown, title;
    // Queued before the link is clicked, since the click returns only after the dialog has closed.
    // For the same reason the captured locals are filled by the time they are compared below.
    on_next_modal([&](QWidget* modal) {
        ASSERT_TRUE(modal);
        title = modal->windowTitle();
        if (auto* text = modal->findChild<QPlainTextEdit*>()) shown = text->toPlainText();
        EXPECT_TRUE(modal->findChild<QPlainTextEdit*>()->isReadOnly());
    });
    emit test::scan_report_link(page)->clicked();
    EXPECT_EQ(title, "Result Log");
    EXPECT_EQ(shown, *state->last_scan_report());
}

TEST_F(PageTest, SettingsMenuOpensTheConnectionDialog) {
    QAction* tws = nullptr;
    // Menu texts can carry a mnemonic marker, so the actions are compared without it; otherwise a
    // change of the shortcut letter would break the lookup.
    for (QAction* a : window->settings_menu()->actions())
        if (without_mnemonic(a->text()) == "TWS Connection") tws = a;
    ASSERT_TRUE(tws);
    bool opened = false;
    on_next_modal([&](QWidget* modal) { opened = qobject_cast<TWSConnectionDialog*>(modal) != nullptr; });
    tws->trigger();
    EXPECT_TRUE(opened);
}

TEST_F(PageTest, ExportWritesTheTableAsShownAndIsOffWithoutOptions) {
    QAction* export_action = nullptr;
    for (QAction* a : window->file_menu()->actions())
        if (without_mnemonic(a->text()) == "Export options (CSV)…") export_action = a;
    ASSERT_TRUE(export_action);
    EXPECT_FALSE(export_action->isEnabled());
    QTemporaryDir dir;
    // The export reports through its return value: an empty string means success, anything else is
    // the message for the user. With nothing loaded it must not leave an empty file behind either.
    EXPECT_EQ(page->export_options_csv_to(dir.filePath("none.csv")), "No options loaded.");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.csv")));

    scan_test_data();
    EXPECT_TRUE(export_action->isEnabled());
    test::options_table(page)->table_view->sortByColumn(2, Qt::DescendingOrder);  // strike, highest first
    const QString path = dir.filePath("options.csv");
    ASSERT_EQ(page->export_options_csv_to(path), "");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Rows end in CRLF, so the piece after the last one is empty and is skipped. That leaves one
    // header line plus one line for each option.
    const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), TEST_DATA_COUNT + 1);
    EXPECT_EQ(lines[0], "Ticker,Type,Strike,Expiry,Premium,Delta,DTE,Ann. Return,Pareto,Source,Break-even,Cushion %,"
                        "P(OTM),P(touch),Exp. move,IV rank,IV pct.");
    // Starts above any strike in the test data, so the first row passes the descending check and
    // each later row is compared with the one before it.
    double previous = 1e9;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(',');
        ASSERT_EQ(cells.size(), PortfolioTableModel::COLUMN_COUNT) << lines[i].toStdString();
        // Test data has every figure, its tickers a year of history: no column is left empty.
        for (int c = PortfolioTableModel::BREAK_EVEN; c < PortfolioTableModel::COLUMN_COUNT; ++c)
            EXPECT_FALSE(cells[c].isEmpty()) << c << ": " << lines[i].toStdString();
        bool ok = false;
        const double strike = cells[2].toDouble(&ok);
        ASSERT_TRUE(ok) << "strike written with a point: " << cells[2].toStdString();
        EXPECT_LE(strike, previous) << "rows in the table's sort order";
        previous = strike;
    }
    // A folder that does not exist has to come back as a message, so that a failed write is not
    // taken for a finished export.
    EXPECT_EQ(page->export_options_csv_to(dir.filePath("no/such/folder/x.csv")).isEmpty(), false);

    // Columns hidden through the header's menu are left out, as on screen.
    PortfolioTableWidget* table = test::options_table(page);
    table->set_column_visible(PortfolioTableModel::DELTA, false);
    table->set_column_visible(PortfolioTableModel::PROB_TOUCH, false);
    const QString fewer = dir.filePath("fewer.csv");
    ASSERT_EQ(page->export_options_csv_to(fewer), "");
    QFile g(fewer);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QStringList shown = QString::fromUtf8(g.readAll()).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(shown[0], "Ticker,Type,Strike,Expiry,Premium,DTE,Ann. Return,Pareto,Source,Break-even,Cushion %,P(OTM),"
                        "Exp. move,IV rank,IV pct.");
    ASSERT_EQ(shown.size(), lines.size());
    // Header and rows must lose the same columns: of the 17 in the full export, 15 remain without
    // Delta and P(touch). A row that kept its cells would shift every value after the gap under
    // the wrong heading.
    EXPECT_EQ(shown[1].split(',').size(), PortfolioTableModel::COLUMN_COUNT - 2);
    table->set_column_visible(PortfolioTableModel::DELTA, true);
    table->set_column_visible(PortfolioTableModel::PROB_TOUCH, true);
}

TEST_F(PageTest, LanguageSwitchRetranslatesThePageButNotTheFixedTitle) {
    QAction* german = test::language_action(*window, "Deutsch");
    ASSERT_TRUE(german);
    german->trigger();
    EXPECT_EQ(test::tile(page, "scannerSettingsGroup")->title(), "IB Scanner Einstellungen");
    EXPECT_EQ(test::tile(page, "optimizationSettingsGroup")->title(), "Optimierungseinstellungen");
    EXPECT_EQ(test::tile(page, "optionsOverviewGroup")->title(), "Optionsübersicht");
    EXPECT_EQ(test::tile(page, "portfolioOverviewGroup")->title(), "Portfolioübersicht");
    EXPECT_EQ(test::scan_report_link(page)->text(), "Ergebnis Protokoll anzeigen");
    EXPECT_EQ(test::tile(page, "selectedOptionsGroup")->title(), "Ausgewählte Optionen");
    // The captions are searched by text among all labels of the tile, so the flags are collected
    // with |= and one match anywhere is enough.
    bool premium_caption = false, iv_rank_caption = false;
    for (QLabel* l : test::tile(page, "scannerSettingsGroup")->findChildren<QLabel*>()) {
        premium_caption |= l->text() == "Min Prämie $";
        iv_rank_caption |= l->text() == "Min. IV-Rank";
    }
    EXPECT_TRUE(premium_caption);
    EXPECT_TRUE(iv_rank_caption);
    bool export_german = false;
    for (QAction* a : window->file_menu()->actions())
        export_german |= without_mnemonic(a->text()) == "Optionen exportieren (CSV)…";
    EXPECT_TRUE(export_german);
}

// The upper tiles take half the page each. The lower tiles take at most half beside each other,
// and the whole width one above the other where half would cut their lists and figures.
TEST_F(PageTest, TileWidthsFollowTheStackedWidget) {
    window->show();
    // The expected width is half of what is left after 32 + 12 pixels: (1000 - 44) / 2 = 478, and
    // (1401 - 44) / 2 = 678 rounded down. For 500 the result would be 228, so the lower limit of
    // 300 applies.
    struct Case {
        int stacked_width, want;
        bool lower_stacked;
    };
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    int last = 0;
    // `want` without a scroll bar; where the page is taller than the window, the bar takes its share.
    for (Case c : {Case{1000, 478, true}, Case{500, 300, true}, Case{1401, 678, false}}) {
        test::stacked_pages(window.get())->setFixedWidth(c.stacked_width);
        // The new width has to be laid out first, because the scroll bar may appear or go with it
        // and the tile widths depend on that.
        QCoreApplication::processEvents();
        page->_update_portfolio_page_max_widths();
        // The bar's width is shared by both tiles, so each loses half of it, rounded up: 15 pixels
        // take 8 from 478. At the lower limit of 300 nothing is taken off. The case is a copy, so
        // it can be adjusted here.
        if (area->verticalScrollBar()->isVisible() && c.want > 300) c.want -= (area->verticalScrollBar()->width() + 1) / 2;
        last = c.want;
        EXPECT_EQ(test::tile(page, "scannerSettingsGroup")->minimumWidth(), c.want) << c.stacked_width;
        EXPECT_EQ(test::tile(page, "scannerSettingsGroup")->maximumWidth(), c.want) << c.stacked_width;
        EXPECT_EQ(test::tile(page, "optimizationSettingsGroup")->minimumWidth(), c.want) << c.stacked_width;
        EXPECT_EQ(test::tile(page, "optimizationSettingsGroup")->maximumWidth(), c.want) << c.stacked_width;
        EXPECT_EQ(page->lower_tiles_stacked(), c.lower_stacked) << c.stacked_width;
        // QWIDGETSIZE_MAX is Qt's value for no maximum, so tiles one above the other may use the
        // whole width.
        const int lower = c.lower_stacked ? QWIDGETSIZE_MAX : c.want;
        EXPECT_EQ(test::tile(page, "optionsOverviewGroup")->maximumWidth(), lower) << c.stacked_width;
        EXPECT_EQ(test::tile(page, "portfolioOverviewGroup")->maximumWidth(), lower) << c.stacked_width;
    }
    // Not the current page: nothing is recomputed.
    test::sidebar(window.get())->setCurrentRow(0);
    test::stacked_pages(window.get())->setFixedWidth(1000);
    page->_update_portfolio_page_max_widths();
    // The last width measured came from 1401 pixels. A recomputation for the 1000 set above would
    // give a clearly smaller value, so an unchanged maximum shows that the call did nothing.
    EXPECT_EQ(test::tile(page, "scannerSettingsGroup")->maximumWidth(), last);
}

TEST_F(PageTest, TilesTooLowForTheWindowScrollAndTheBarTakesItsWidth) {
    // The low height is what forces the vertical scroll bar, which the rest of the test depends on
    // and asserts before using its width.
    window->resize(1400, 500);
    window->show();
    scan_test_data();
    test::stacked_pages(window.get())->setFixedWidth(1000);
    QCoreApplication::processEvents();
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_TRUE(area);
    ASSERT_TRUE(area->verticalScrollBar()->isVisible());
    page->_update_portfolio_page_max_widths();
    // The bar's width is subtracted before halving: with a bar of 14 pixels this is (1000 - 14 -
    // 44) / 2 = 471 for each upper tile.
    const int half = (1000 - area->verticalScrollBar()->width() - 32 - 12) / 2;
    EXPECT_EQ(test::tile(page, "scannerSettingsGroup")->maximumWidth(), half);
    // The options table up to Ann. Return beside the detail view needs more than half.
    EXPECT_TRUE(page->lower_tiles_stacked());
    EXPECT_EQ(test::tile(page, "optionsOverviewGroup")->maximumWidth(), QWIDGETSIZE_MAX);
    // Nothing is squeezed below its own minimum height: the content is as tall as it needs.
    EXPECT_GE(area->widget()->height(), area->widget()->minimumSizeHint().height());
}

TEST_F(PageTest, StepperGridsWrapWhereFiveColumnsWouldCutTheirValues) {
    window->show();
    scan_test_data();
    // The stepper's place in the grid: the caption column holding it.
    auto cell_of = [](QWidget* stepper) {
        QWidget* column = stepper->parentWidget();
        QLayout* tile = column->parentWidget()->layout();
        int r = -1, c = -1, rs = 0, cs = 0;
        // The tile's layout holds plain widgets as well as grids. For a widget layout() is null,
        // the cast gives null and the item is skipped. If no grid holds the column, the result
        // stays at -1, -1, which matches no expected place.
        for (int i = 0; i < tile->count(); ++i)
            if (auto* grid = qobject_cast<QGridLayout*>(tile->itemAt(i)->layout()); grid && grid->indexOf(column) >= 0)
                grid->getItemPosition(grid->indexOf(column), &r, &c, &rs, &cs);
        return std::pair<int, int>{r, c};
    };
    // Each pair is row and column, counted from 0. Every original row wraps by itself: the fifth
    // cell of the first row, {0, 4}, becomes {1, 1} in three columns. With two columns the first
    // two settings rows take three lines each, so the third cell of the next row lands at 6 + 1 =
    // 7, column 0.
    struct Case {
        int stacked_width;
        std::pair<int, int> min_return, bid_ask, topsis_div;
    };
    const Case cases[] = {
        {2000, {0, 4}, {1, 4}, {2, 2}},  // the original five columns
        {1160, {1, 1}, {3, 1}, {4, 2}},  // the default window: three columns, each row wrapping on its own
        {1000, {1, 1}, {3, 1}, {7, 0}},  // three scanner columns, two for the wider settings values
    };
    for (const auto& c : cases) {
        test::stacked_pages(window.get())->setFixedWidth(c.stacked_width);
        page->_update_portfolio_page_max_widths();
        EXPECT_EQ(cell_of(test::scanner_input<DoubleStepperInput>(page, "min_return")), c.min_return) << c.stacked_width;
        EXPECT_EQ(cell_of(test::scanner_input<DoubleStepperInput>(page, "max_bid_ask_spread")), c.bid_ask) << c.stacked_width;
        EXPECT_EQ(cell_of(test::settings_panel(page)->topsis_div_spin), c.topsis_div)
            << c.stacked_width;
    }
}

// In the default window the table keeps the width of its columns up to Ann. Return and the detail
// view takes the rest, instead of the detail's captions pushing the table to one column.
TEST_F(PageTest, OptionsTableKeepsItsShareBesideTheDetailView) {
    window->resize(1400, 800);
    window->show();
    scan_test_data();
    QCoreApplication::processEvents();
    auto* splitter = page->findChild<QSplitter*>("optionsBottomSplitter");
    ASSERT_TRUE(splitter);
    ASSERT_EQ(splitter->count(), 2);
    ASSERT_GT(splitter->width(), 0);
    EXPECT_EQ(splitter->widget(0), test::options_table(page));
    // The detail view may sit inside a container in the splitter, so it is looked for below the
    // second pane and need not be the pane itself.
    EXPECT_TRUE(splitter->widget(1)->isAncestorOf(test::option_detail(page)));
    const QList<int> sizes = splitter->sizes();
    // The function takes a number of columns and ANN_RETURN is an index from 0, so the + 1
    // includes the Ann. Return column itself.
    EXPECT_GE(sizes[0], test::options_table(page)->width_for_columns(PortfolioTableModel::ANN_RETURN + 1))
        << sizes[0] << " / " << sizes[1];
    EXPECT_GT(sizes[1], 0);
}

// After a run the keyboard focus is where the user was: the button that started it (or the table),
// never another input with its text selected for the next keystroke to overwrite.
TEST_F(PageTest, FocusStaysWhereTheUserWasThroughARun) {
    window->show();
    window->activateWindow();
    // QApplication::focusWidget() names a widget only while a window of the application is active,
    // so the focus checks mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    scan_test_data();  // the settings tile is shown from now on
    // Puts the focus on the starting widget, does the run and expects the focus back there. The
    // window must be active again before each run, since the progress dialog of the one before may
    // have taken the activation.
    const auto expect_focus_after = [&](QWidget* start, const std::function<void()>& run, const char* name) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())) << name;
        start->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), start) << name;
        run();
        // The dialog goes and the window is active again.
        wait_until([&] { return QApplication::focusWidget() == start; }, 2000);
        QWidget* now = QApplication::focusWidget();
        EXPECT_EQ(now, start) << name << ": focus is on " << (now ? now->objectName().toStdString() : "nothing");
        // Reached with a line edit only if the focus went astray, as none of the starting widgets
        // is one. It then also reports whether its text is selected, which the next keystroke
        // would replace.
        if (auto* edit = qobject_cast<QLineEdit*>(now)) {
            EXPECT_FALSE(edit->hasSelectedText()) << name;
        }
    };
    expect_focus_after(test::scan_button(page), [&] { scan(); }, "scan");
    expect_focus_after(test::options_table(page)->table_view, [&] { scan(); }, "scan from the table");
    expect_focus_after(test::settings_panel(page)->optimize_btn, [&] { optimize(); }, "optimization");
}
