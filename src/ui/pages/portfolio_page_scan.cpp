// SPDX-License-Identifier: GPL-3.0-or-later
// The scan workflow of the portfolio page: live scan or test data on a worker, the result as the
// working set, the status line and the result log.

#include <QDialog>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "core/support/i18n.h"
#include "core/support/tws_settings.h"
#include "ui/charts/pareto_chart.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/clickable_label.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/optimization_progress_dialog.h"
#include "ui/widgets/portfolio_list_widget.h"
#include "ui/widgets/portfolio_metrics_widget.h"
#include "ui/widgets/portfolio_table_widget.h"
#include "ui/widgets/single_view_widget.h"
#include "ui/widgets/tws_connection_dialog.h"
#include "ui/workers/ib_scan_worker.h"
#include "core/scanner/scan_report.h"
#include "core/support/message_text.h"
#include "ui/workers/test_mode_worker.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

namespace {
constexpr int REPORT_DIALOG_WIDTH = 700;
constexpr int REPORT_DIALOG_HEIGHT = 500;
}  // namespace

std::vector<std::string> PortfolioOptimizationPage::_parse_tickers() const {
    std::vector<std::string> tickers;
    for (const QString& piece : tickers_edit->text().split(',')) {
        const QString ticker = piece.trimmed().toUpper();
        if (!ticker.isEmpty()) tickers.push_back(ticker.toStdString());
    }
    return tickers;
}

void PortfolioOptimizationPage::scan_ib() {
    if (state_->test_mode()) {
        _scan_testmode();
        return;
    }
    const std::vector<std::string> tickers = _parse_tickers();
    if (tickers.empty()) {
        state_->status->showMessage(i18n::tr("Please enter at least one ticker.", "Bitte mindestens einen Ticker eingeben."));
        return;
    }
    state_->begin_run();
    state_->status->showMessage(i18n::tr("Connecting to TWS / IB Gateway…", "Verbinde zu TWS / IB Gateway …"));
    scan_ib_btn->setEnabled(false);
    _open_scan_dialog(i18n::tr("progress.ib_scan_running", "IB Scan running..."),
                      i18n::tr("progress.ib_connecting", "Connecting to Interactive Brokers..."));

    const TwsSettings tws = _get_tws_settings();
    ScanParameters p;
    p.tickers = tickers;
    p.min_days = min_days_spin->value();
    p.max_days = max_days_spin->value();
    p.lower_moneyness = lower_moneyness_spin->value();
    p.upper_moneyness = upper_moneyness_spin->value();
    p.max_bid_ask_spread = bid_ask_spread_spin->value();
    p.min_return = min_return_spin->value() / 100.0;
    p.min_open_interest = min_open_interest_spin->value();
    p.min_premium = min_premium_spin->value();
    p.min_strike = min_strike_spin->value();
    p.max_strike = max_strike_spin->value();
    p.host = tws.host.toStdString();
    p.port = tws.port;
    p.client_id = tws.client_id;
    p.market_data = tws.market_data;

    delete ib_worker;  // the last one has reported: the button was disabled until then
    auto* worker = new IBScanWorker(p, scan_client_options, this);
    ib_worker = worker;
    connect(worker, &IBScanWorker::progress, scan_progress_dialog.data(), &OptimizationProgressDialog::update_progress);
    connect(worker, &IBScanWorker::finished, this, &PortfolioOptimizationPage::_on_ib_scanned);
    worker->start();
}

void PortfolioOptimizationPage::_scan_testmode() {
    state_->begin_run();
    state_->status->showMessage(i18n::tr("Loading test dummy data…", "Lade Test-Dummy-Daten …"));
    scan_ib_btn->setEnabled(false);
    _open_scan_dialog(i18n::tr("progress.loading_options", "Loading options..."),
                      i18n::tr("progress.loading_test_data", "Loading test data..."));

    delete ib_worker;
    auto* worker = new TestModeWorker(this);
    ib_worker = worker;
    connect(worker, &TestModeWorker::progress, scan_progress_dialog.data(), &OptimizationProgressDialog::update_progress);
    connect(worker, &TestModeWorker::finished, this,
            [this](const PortfolioPtr& portfolio, const std::optional<Message>& error) {
                _on_ib_scanned(portfolio, error, std::nullopt);
            });
    worker->start();
}

void PortfolioOptimizationPage::_open_scan_dialog(const QString& title, const QString& message) {
    _close_scan_dialog();
    scan_cancelled_ = false;
    scan_progress_dialog = new OptimizationProgressDialog(window(), title, message);
    connect(scan_progress_dialog.data(), &OptimizationProgressDialog::cancel_requested, this,
            &PortfolioOptimizationPage::_cancel_scan);
    scan_progress_dialog->show();
}

void PortfolioOptimizationPage::_cancel_scan() {
    scan_cancelled_ = true;
    // The test data take a moment only: their result is dropped when it arrives.
    if (auto* scan = qobject_cast<IBScanWorker*>(ib_worker)) scan->request_stop();
}

void PortfolioOptimizationPage::_close_scan_dialog() {
    if (scan_progress_dialog) {
        scan_progress_dialog->close();
        scan_progress_dialog->deleteLater();
    }
    scan_progress_dialog = nullptr;
}

void PortfolioOptimizationPage::_on_ib_scanned(const PortfolioPtr& portfolio, const std::optional<Message>& error,
                                               const std::optional<QString>& status) {
    _close_scan_dialog();
    scan_ib_btn->setEnabled(true);
    const bool cancelled = std::exchange(scan_cancelled_, false);
    state_->end_run();
    // Whatever arrived after Cancel: the page keeps what it showed.
    if (cancelled) {
        state_->status->showMessage(i18n::tr("status.scan_cancelled", "IB Scan cancelled."), SCAN_STATUS_TIMEOUT_MS);
        return;
    }
    std::optional<ScanSummary> summary;
    if (auto* scan = qobject_cast<IBScanWorker*>(ib_worker)) summary = scan->result_summary;
    // Why nothing was quoted goes first: the line is cut at the window's edge.
    const std::optional<QString> why = market_data_hint_text(summary);
    const QString hint = why ? *why + ". " : QString();
    if (error) {
        state_->status->showMessage(i18n::tr("IB Scan failed: ", "IB Scan fehlgeschlagen: ") + hint +
                                        QString::fromStdString(render_message(*error)),
                                    SCAN_STATUS_TIMEOUT_MS);
        return;
    }
    const PortfolioPtr received = portfolio ? portfolio : std::make_shared<Portfolio>();
    _apply_portfolio(received);

    int with_delta = 0, on_front = 0;
    for (const auto& p : received->positions) {
        if (!p->option->delta) continue;
        ++with_delta;
        on_front += p->is_pareto;
    }
    QString base = status ? *status : i18n::tr("IB Scan completed.", "IB Scan abgeschlossen.");
    base = base.replace('\n', ' ').replace('\r', ' ').trimmed();
    QString options = QString::number(with_delta) + " " + i18n::tr("options", "Optionen");
    if (const auto kinds = data_kind_counts_text(summary)) options += " (" + *kinds + ")";
    state_->status->showMessage(hint + base + " " + options + ", " + QString::number(on_front) + " " +
                                    i18n::tr("on Pareto front.", "auf Pareto-Front."),
                                SCAN_STATUS_TIMEOUT_MS);

    // The report counts every option received, also those left out for lacking a delta.
    run_guarded([&] { _update_scan_report(*received, summary); }, "scan report");
}

void PortfolioOptimizationPage::_apply_portfolio(const PortfolioPtr& portfolio) {
    auto working_set = std::make_shared<Portfolio>();
    if (portfolio)
        for (const auto& p : portfolio->positions)
            if (p && p->option && p->option->delta) working_set->positions.push_back(p);
    state_->_all_portfolio = working_set;
    state_->_scan_time = QDateTime::currentDateTimeUtc();

    state_->_selected_positions.clear();
    state_->_active_position = nullptr;
    // A chosen optimized portfolio stays chosen and shown; only the manual one is emptied.
    if (_showing_manual_portfolio()) {
        portfolio_list->clear_positions();
        portfolio_metrics->update_metrics({});
    }
    single_view->set_option(nullptr);

    portfolio_table->load_portfolio(working_set);
    // The chart is drawn once, below, with the table's first row as the active option.
    pareto_chart->setVisible(true);
    emit state_->working_set_changed();

    if (!working_set->positions.empty()) {
        _options_overview_group->setVisible(true);
        _optimization_settings_group->setVisible(true);
    }
    if (QItemSelectionModel* selection = portfolio_table->table_view->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &PortfolioOptimizationPage::_on_table_selection_changed, Qt::UniqueConnection);
    _on_table_selection_changed();
    // The emptied manual portfolio must not linger in the portfolio chart as "Custom".
    if (!state_->_optimized_portfolios.empty()) _refresh_portfolio_chart();
}

void PortfolioOptimizationPage::_update_scan_report(const Portfolio& portfolio,
                                                    const std::optional<ScanSummary>& summary, const Message& source) {
    state_->_last_scan_report = build_scan_report(portfolio, summary, source);
    state_->_last_scan_summary = summary;
    scan_report_label->setEnabled(true);
    scan_report_label->setVisible(true);
}

void PortfolioOptimizationPage::_show_scan_report_dialog() {
    if (!state_->_last_scan_report) return;
    QDialog dialog(window());
    dialog.setObjectName("scanReportDialog");
    dialog.setWindowTitle(i18n::tr("Result Log", "Ergebnis Protokoll"));
    dialog.resize(REPORT_DIALOG_WIDTH, REPORT_DIALOG_HEIGHT);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QPlainTextEdit(*state_->_last_scan_report);
    text->setObjectName("scanReportText");
    text->setReadOnly(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons->button(QDialogButtonBox::Close), &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.exec();
}

void PortfolioOptimizationPage::_show_tws_connection_dialog() {
    TWSConnectionDialog dialog(window());
    dialog.exec();
}

}  // namespace velmora
