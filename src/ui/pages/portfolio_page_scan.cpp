// SPDX-License-Identifier: GPL-3.0-or-later
// The scan workflow of the portfolio page: live scan or test data on a worker, the result as the
// working set, the status line and the result log.

#include <QDialog>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "core/model/test_history.h"
#include "core/support/i18n.h"
#include "core/support/tws_settings.h"
#include "ui/charts/pareto_chart.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/scanner_settings_tile.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/tws_connection_dialog.h"
#include "ui/workers/ib_scan_worker.h"
#include "core/scanner/scan_report.h"
#include "core/support/shown_text.h"
#include "ui/workers/test_mode_worker.h"
#include "core/scanner/ticker_list.h"
#include "ui/pages/run_controller.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

namespace {
// Runs a scan in the background and makes its outcome the page's working set. A live scan and the
// loading of test data use different workers but the same run controller, and both end in
// _on_ib_scanned, which stores the portfolio, writes the status line and then stores the report.
// The table, the option detail and the charts are filled from the shared state by
// _show_working_set. The report dialog likewise asks the state for its text when it is opened.
constexpr int REPORT_DIALOG_WIDTH = 700;
constexpr int REPORT_DIALOG_HEIGHT = 500;
}  // namespace

// Test mode is settled before the inputs are read, so it needs no ticker and no connection
// settings. A live scan without tickers ends with a message before a worker is created.
void PortfolioOptimizationPage::scan_ib() {
    if (state_->test_mode()) {
        _scan_testmode();
        return;
    }
    ScanParameters p = _config_group->scan_parameters();
    if (p.tickers.empty()) {
        state_->status()->show_message(
            i18n::tr("Please enter at least one ticker.", "Bitte mindestens einen Ticker eingeben."));
        return;
    }
    state_->status()->show_message(i18n::tr("Connecting to TWS / IB Gateway…", "Verbinde zu TWS / IB Gateway …"));

    // The settings tile supplies what to scan; the connection, the market data type and the
    // history path are added here. All of it must be in p before the worker is built from it.
    const TwsSettings tws = _get_tws_settings();
    p.host = tws.host.toStdString();
    p.port = tws.port;
    p.client_id = tws.client_id;
    p.market_data = tws.market_data;
    p.history_db = state_->history_path().toStdString();

    auto* worker = new IBScanWorker(p, scan_client_options_);
    worker->setObjectName("ibScanWorker");
    scan_run_->start(worker, &IBScanWorker::finished,
                     [this](const PortfolioPtr& portfolio, const std::optional<Message>& error,
                            const std::optional<QString>& status, const std::optional<ScanSummary>& summary) {
                         _on_ib_scanned(portfolio, error, status, summary);
                     },
                     i18n::tr("progress.ib_scan_running", "IB Scan running..."),
                     i18n::tr("progress.ib_connecting", "Connecting to Interactive Brokers..."));
    _follow_scan_progress(worker);
}

void PortfolioOptimizationPage::_follow_scan_progress(RunWorker* worker) {
    // The status line says what the scan does now, not what it did at its start; the outcome replaces it.
    connect(worker, &RunWorker::progress, this, [this](const QString& text, int) {
        // A progress text that arrives after the run has ended would overwrite the outcome in the
        // status line, so it is dropped.
        if (scan_run_->running()) state_->status()->show_message(text);
    });
}

ScanParameters PortfolioOptimizationPage::scanner_inputs() const { return _config_group->scan_parameters(); }

// Goes through the same controller and the same result handler as a live scan, so the working set,
// the status line and the report come about in the same way.
void PortfolioOptimizationPage::_scan_testmode() {
    state_->status()->show_message(i18n::tr("Loading test dummy data…", "Lade Test-Dummy-Daten …"));
    auto* worker = new TestModeWorker;
    worker->setObjectName("testModeWorker");
    scan_run_->start(worker, &TestModeWorker::finished,
                     [this](const PortfolioPtr& portfolio, const std::optional<Message>& error) {
                         // The test tickers' volatility context, for the result log and the detail.
                         ScanSummary summary;
                         summary.volatility = test_tickers_volatility(today_local());
                         // There is no status text from this worker, so the handler uses its
                         // default sentence. A failed load passes no summary, as the volatility
                         // alone would describe a scan that brought nothing.
                         _on_ib_scanned(portfolio, error, std::nullopt, error ? std::nullopt : std::optional(summary));
                     },
                     i18n::tr("progress.loading_options", "Loading options..."),
                     i18n::tr("progress.loading_test_data", "Loading test data..."));
    _follow_scan_progress(worker);
}

void PortfolioOptimizationPage::_on_ib_scanned(const PortfolioPtr& portfolio, const std::optional<Message>& error,
                                               const std::optional<QString>& status,
                                               const std::optional<ScanSummary>& summary) {
    // Why nothing was quoted and which tickers the cap left out go first: the line is cut at the
    // window's edge.
    const QString lead = scan_status_lead(summary);
    // Returning before the portfolio is applied keeps the former working set and its report after
    // a failed scan.
    if (error) {
        state_->status()->show_message(i18n::tr("IB Scan failed: ", "IB Scan fehlgeschlagen: ") + lead +
                                           i18n::shown_message(*error),
                                       SCAN_STATUS_TIMEOUT_MS);
        return;
    }
    // A null portfolio without an error counts as a scan that found nothing. The empty one put in
    // its place lets the code below, and _show_working_set, dereference it.
    const PortfolioPtr received = portfolio ? portfolio : std::make_shared<Portfolio>();
    _apply_portfolio(received);

    // Only options with a delta count, and the front is counted among those alone. Of five
    // positions, four with a delta and two of these on the front, the line says 4 options and 2 on
    // the Pareto front, even if the fifth is marked as Pareto too.
    int with_delta = 0, on_front = 0;
    for (const auto& p : received->positions) {
        if (!p->option->delta) continue;
        ++with_delta;
        on_front += p->is_pareto;
    }
    QString base = status ? *status : i18n::tr("IB Scan completed.", "IB Scan abgeschlossen.");
    // The status line has one line, so breaks in the worker's text become blanks and those at the
    // ends are cut off: "Done.\nOK\n" reads "Done. OK".
    base = base.replace('\n', ' ').replace('\r', ' ').trimmed();
    QString options = QString::number(with_delta) + " " + i18n::tr("options", "Optionen");
    if (const auto kinds = data_kind_counts_text(summary)) options += " (" + *kinds + ")";
    state_->status()->show_message(lead + base + " " + options + ", " + QString::number(on_front) + " " +
                                       i18n::tr("on Pareto front.", "auf Pareto-Front."),
                                   SCAN_STATUS_TIMEOUT_MS);

    // The report counts every option received, also those left out for lacking a delta.
    run_guarded([&] { _update_scan_report(received, summary); }, "scan report");
}

void PortfolioOptimizationPage::_apply_portfolio(const PortfolioPtr& portfolio) { state_->set_working_set(portfolio); }

// Redraws the page from the working set in the state, which must not be null here. The old option
// detail is emptied and the table loaded before the selection handler runs, because the handler
// works on the rows of the new table.
void PortfolioOptimizationPage::_show_working_set() {
    const PortfolioPtr& working_set = state_->all_portfolio();
    // A chosen optimized portfolio stays chosen and shown; only the manual one is emptied.
    if (_showing_manual_portfolio()) {
        portfolio_list->clear_positions();
        portfolio_metrics->update_metrics({});
    }
    _show_option_detail(nullptr);

    portfolio_table->load_portfolio(working_set);
    // The chart is drawn once, below, with the table's first row as the active option.
    pareto_chart->setVisible(true);

    // The tiles are only shown here, not hidden: an empty scan leaves them as they were, while
    // restoring a session sets them either way.
    if (!working_set->positions.empty()) {
        _options_overview_group->setVisible(true);
        _optimization_settings_group->setVisible(true);
    }
    // Connected after each load in case the view has a new selection model by then.
    // Qt::UniqueConnection keeps a model that is still the same from calling the handler twice.
    if (QItemSelectionModel* selection = portfolio_table->table_view->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &PortfolioOptimizationPage::_on_table_selection_changed, Qt::UniqueConnection);
    // Called directly, so that the active option and the chart follow even when loading the table
    // brought no selection signal.
    _on_table_selection_changed();
    // The emptied manual portfolio must not linger in the portfolio chart as "Custom".
    if (!state_->optimized_portfolios().empty()) _refresh_portfolio_chart();
}

// Stores the data of the scan together with its source instead of a finished text; the dialog asks
// the state for the text when it opens.
void PortfolioOptimizationPage::_update_scan_report(const PortfolioPtr& portfolio,
                                                    const std::optional<ScanSummary>& summary, const Message& source) {
    state_->set_scan_report({portfolio, summary, source});
}

// The link follows the state, so it is offered only while there is a report to show.
void PortfolioOptimizationPage::_show_scan_report_link() {
    _config_group->set_report_available(state_->last_scan_report().has_value());
}

void PortfolioOptimizationPage::_show_scan_report_dialog() {
    const std::optional<QString> report = state_->shown_scan_report();
    if (!report) return;
    // The dialog lives on the stack and exec() blocks until it is closed. The layout and the
    // widgets made with new become its children and are destroyed with it.
    QDialog dialog(window());
    dialog.setObjectName("scanReportDialog");
    dialog.setWindowTitle(i18n::tr("Result Log", "Ergebnis Protokoll"));
    dialog.resize(REPORT_DIALOG_WIDTH, REPORT_DIALOG_HEIGHT);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(*report);
    text->setObjectName("scanReportText");
    text->setReadOnly(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role in Qt, so the box reports it through rejected() and not through
    // accepted().
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

// Takes no result from the dialog: scan_ib reads the connection settings anew at the start of each
// live scan.
void PortfolioOptimizationPage::show_tws_connection_dialog() {
    TWSConnectionDialog dialog(window());
    dialog.exec();
}

}  // namespace velmora
