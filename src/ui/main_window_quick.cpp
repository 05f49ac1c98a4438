// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's quick optimization: starting the worker for page 0's request and taking its
// result to page 0 and, through the shared window state, to the portfolio page.

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include <exception>
#include <iostream>
#include <set>
#include <tuple>
#include <utility>

#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/quick_optimization.h"
#include "core/portfolio/topsis.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/scan_report.h"
#include "core/support/error_log.h"
#include "ui/workers/worker_guard.h"
#include "core/support/i18n.h"
#include "core/support/message_text.h"
#include "ui/main_window.h"
#include "core/support/tws_settings.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/optimization_progress_dialog.h"

namespace velmora {

namespace {

// Runs one quick optimization at a time for the window. A request is checked and confirmed, the
// shared state is marked as running, the previous worker is released, and a new worker thread
// starts beside a progress dialog. The worker's finished signal brings the outcome back to the GUI
// thread, where the run is ended before it is sorted into cancelled, failed, empty or shown. The
// worker object outlives its run, because its scan portfolio and result summary are still read
// while results are displayed; the next request releases it.
constexpr int OLD_WORKER_WAIT_MS = 2000;
constexpr int SCAN_MESSAGE_MS = 20000;
const char* const DISPLAY_FAILURE = "Fehler beim Anzeigen der Ergebnisse: ";

// Splits on commas, trims and upper-cases each piece and drops blank ones, so "aapl, ,msft" gives
// AAPL and MSFT. Order and duplicates are kept, and text of only commas and spaces gives an empty
// list, which the caller refuses outside test mode.
std::vector<std::string> parse_tickers(const QString& text) {
    std::vector<std::string> out;
    for (const QString& piece : text.split(',')) {
        const QString t = piece.trimmed().toUpper();
        if (!t.isEmpty()) out.push_back(t.toStdString());
    }
    return out;
}

// Keeps the portfolios of Pareto rank 1, in their given order; the recommendation is chosen among
// these alone. The result may be empty, and entries must not be null.
std::vector<OptimizedPortfolioPtr> front_one(const std::vector<OptimizedPortfolioPtr>& portfolios) {
    std::vector<OptimizedPortfolioPtr> out;
    for (const auto& p : portfolios)
        if (p->pareto_rank == 1) out.push_back(p);
    return out;
}

}  // namespace

// Lets go of the previous worker without deleting a running thread. The member is cleared first,
// so a result of that worker still waiting in the event queue meets a null pointer in the finished
// slot and is ignored. Does nothing when there is no worker.
void MainWindow::_release_quick_worker() {
    if (!quick_opt_worker) return;
    QuickOptimizationWorker* old = quick_opt_worker;
    quick_opt_worker = nullptr;
    disconnect(old, nullptr, this, nullptr);
    if (quick_progress_dialog_) disconnect(old, nullptr, quick_progress_dialog_, nullptr);
    if (old->isRunning()) old->request_stop();
    // This blocks the GUI thread, for at most 2000 ms, so that a worker which obeys the stop
    // request can be deleted in the ordinary way below.
    if (old->isRunning()) old->wait(OLD_WORKER_WAIT_MS);
    // A thread must not be destroyed while it runs: one still busy goes when it ends.
    if (old->isRunning()) {
        // Without a parent the thread is no longer deleted along with the window, which could
        // happen while it still runs.
        old->setParent(nullptr);
        // QThread's own signal is named here because the worker has a finished signal of its own,
        // which carries the results.
        connect(old, &QThread::finished, old, &QObject::deleteLater);
    } else {
        old->deleteLater();
    }
}

// True when the run may go on: at once if no manual positions are selected, otherwise only after a
// click on Replace. Cancel is the default button, so pressing Enter straight away keeps the
// portfolio.
bool MainWindow::_confirm_replacing_manual_portfolio() {
    if (state_->_selected_positions.empty()) return true;
    QMessageBox box(QMessageBox::Question, i18n::tr("quick.replace_title", "Replace the manual portfolio?"),
                    i18n::tr("quick.replace_text",
                             "The quick optimization replaces the options on the Portfolio Optimization page and "
                             "empties your manual portfolio (%n position(s)).")
                        .replace("%n", QString::number(state_->_selected_positions.size())),
                    QMessageBox::NoButton, this);
    QPushButton* replace = box.addButton(i18n::tr("quick.replace_button", "Replace"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

// Only asks the worker to stop; the dialog and the run state are cleaned up in the finished slot.
// The flag makes that slot drop the outcome even if the worker completed before it saw the
// request.
void MainWindow::_cancel_quick_run() {
    quick_cancelled_ = true;
    if (quick_opt_worker) quick_opt_worker->request_stop();
}

// May be called repeatedly, since the pointer is cleared. Deletion is left to the event loop, so
// the dialog survives any of its own event handling still in progress.
void MainWindow::_close_quick_progress_dialog() {
    if (!quick_progress_dialog_) return;
    quick_progress_dialog_->close();
    quick_progress_dialog_->deleteLater();
    quick_progress_dialog_ = nullptr;
}

// Both refusals, no ticker and a declined replacement, return before the run begins, so they have
// nothing to undo. In test mode the ticker text is not read and the worker gets an empty list.
void MainWindow::_on_quick_optimize_requested(const QString& tickers_text, double max_capital, const QVariantMap&, bool) {
    const bool test = state_->test_mode();  // the window's switch, not the page's copy of it
    std::vector<std::string> tickers;
    if (!test) {
        tickers = parse_tickers(tickers_text);
        if (tickers.empty()) {
            status->showMessage(i18n::tr("Please enter at least one ticker.", "Bitte mindestens einen Ticker eingeben."));
            QMessageBox::warning(this, i18n::tr("Error", "Fehler"),
                                 i18n::tr("Please enter at least one ticker or enable test mode (Help menu).",
                                          "Bitte geben Sie mindestens einen Ticker ein oder aktivieren Sie den "
                                          "Testmodus (Menü Hilfe)."));
            return;
        }
    }

    if (!_confirm_replacing_manual_portfolio()) return;

    // Optimizing before the pending events run: a second click waiting among them is ignored
    // instead of starting a second worker from inside this one's start.
    state_->begin_run();
    quick_optimization_page->set_optimizing(true);
    _release_quick_worker();
    // Delivers what is still queued from the previous worker while the member is null, so a late
    // result is discarded here and cannot be taken for one of the new run.
    QCoreApplication::processEvents();
    _close_quick_progress_dialog();

    status->showMessage(i18n::tr("Starting Quick Optimization…", "Starte Schnelle Optimierung..."));
    // Cleared after the pending events, so a cancellation handled among them does not carry over
    // to this run.
    quick_cancelled_ = false;
    quick_progress_dialog_ = new OptimizationProgressDialog(this);
    connect(quick_progress_dialog_, &OptimizationProgressDialog::cancel_requested, this, &MainWindow::_cancel_quick_run);
    quick_progress_dialog_->show();

    try {
        const TwsSettings tws = _get_tws_settings();
        const QVariantMap weights = quick_optimization_page->get_topsis_weights();
        auto* worker = new QuickOptimizationWorker(std::move(tickers), max_capital, topsis_weights_from_map(weights), test,
                                                   tws.host, tws.port, tws.client_id, this);
        worker->set_market_data(tws.market_data);
        // Worker and dialog live in different threads, so progress emitted by the running worker
        // is queued and the dialog is updated on the GUI thread.
        connect(worker, &QuickOptimizationWorker::progress, quick_progress_dialog_,
                &OptimizationProgressDialog::update_progress);
        connect(worker, &QuickOptimizationWorker::finished, this, &MainWindow::_on_quick_optimization_finished);
        // The finished slot ignores results while this member is null, so it has to be set for the
        // result to be accepted.
        quick_opt_worker = worker;
        worker->start();
    } catch (...) {
        // Undoes the start before the message box opens, so the page and the shared state are
        // already free while the error is read.
        _close_quick_progress_dialog();
        quick_optimization_page->set_optimizing(false);
        state_->end_run();
        QMessageBox::critical(this, i18n::tr("Error", "Fehler"),
                              i18n::tr("Optimization could not be started:", "Optimierung konnte nicht gestartet werden:") +
                                  "\n" + worker_error_text(std::current_exception()));
    }
}

// Takes the outcome of a run in a fixed order: stale, cancelled, error, empty, success. The
// dialog, the page's busy state and the shared run state are reset before that choice, so no later
// return can leave the window marked as running.
void MainWindow::_on_quick_optimization_finished(const OptimizedPortfolioList& portfolios, const OptionalSettings&,
                                                 const OptionalMessage& error, const OptionalText& scan_status) {
    if (QThread::currentThread() != thread()) {
        std::cout << "WARNUNG: _on_quick_optimization_finished wird nicht im Haupt-Thread aufgerufen!" << std::endl;
        return;
    }
    if (!quick_opt_worker) {
        std::cout << "WARNUNG: Worker wurde bereits gelöscht, ignoriere Ergebnis" << std::endl;
        return;
    }
    _close_quick_progress_dialog();
    quick_optimization_page->set_optimizing(false);
    // Reads and resets the flag in one step, so the cancellation counts for this result only.
    const bool cancelled = std::exchange(quick_cancelled_, false);
    state_->end_run();
    // Whatever arrived after Cancel: both pages keep what they showed.
    if (cancelled) {
        status->showMessage(i18n::tr("status.quick_cancelled", "Quick Optimization cancelled."));
        return;
    }

    if (error) {
        std::cout << "Quick Optimization failed: " << *error << std::endl;
        const QString error_text = QString::fromStdString(render_message(*error));
        // A scan without prices says so before any filter advice.
        const auto hint = market_data_hint_text(quick_opt_worker->result_summary);
        status->showMessage(i18n::tr("Quick Optimization failed: ", "Schnelle Optimierung fehlgeschlagen: ") +
                            (hint ? *hint + ". " : QString()) + error_text);
        QString text = i18n::tr("error.optimization_failed_msg", "Optimization failed:") + "\n" + error_text;
        if (hint) text += "\n\n" + *hint;
        // The scan's own status and the filter advice are added only when the error says that no
        // options were found; other errors would gain nothing from them.
        if (scan_status && is_no_options_error(*error))
            text += "\n\n" + *scan_status + "\n\n" +
                    i18n::tr("error.scanner_filter_hint",
                             "Check scanner filters (premium, spread, return, open interest, delta).");
        QMessageBox::warning(this, i18n::tr("error.title", "Error"), text);
        return;
    }
    if (portfolios.empty()) {
        status->showMessage(i18n::tr("No portfolios found.", "Keine Portfolios gefunden."));
        return;
    }
    try {
        _show_quick_results(portfolios, scan_status);
    } catch (...) {
        const QString description = worker_error_text(std::current_exception());
        std::cout << (DISPLAY_FAILURE + description + "\n\n" + describe_exception(std::current_exception())).toStdString()
                  << std::endl;
        QMessageBox::critical(this, i18n::tr("Critical Error", "Kritischer Fehler"), DISPLAY_FAILURE + description);
        status->showMessage(i18n::tr("Error: ", "Fehler: ") + description);
        quick_optimization_page->set_optimizing(false);
    }
}

// Publishes a successful result to both pages and the shared state. Exceptions, except those of
// the scan report, go to the caller, which reports them.
void MainWindow::_show_quick_results(const OptimizedPortfolioList& portfolios, const OptionalText& scan_status) {
    _ensure_pages();
    if (quick_opt_worker && quick_opt_worker->scan_portfolio) {
        // The scan report is an extra: if it fails, the portfolios are still displayed.
        try {
            portfolio_page->_update_scan_report(*quick_opt_worker->scan_portfolio, quick_opt_worker->result_summary,
                                                SCAN_REPORT_SOURCE_QUICK);
        } catch (...) {
        }
    }
    state_->_shared_optimized_portfolios = portfolios;

    const QVariantMap weights_map = quick_optimization_page->get_topsis_weights();
    TopsisWeights weights = topsis_weights_from_map(weights_map);
    quick_optimization_page->display_results(portfolios, weights_map);

    // Reset first, so that an empty front or a missing recommendation leaves none, not the one of
    // the previous run.
    state_->_recommended_portfolio = nullptr;
    const auto front = front_one(portfolios);
    if (!front.empty())
        if (auto rec = recommend_portfolio(front, weights)) state_->_recommended_portfolio = rec->portfolio;

    const PortfolioPtr used = quick_working_set(portfolios);
    // The portfolio page shows exactly the options of the results, as after a scan.
    portfolio_page->_apply_portfolio(used);

    state_->_optimized_portfolios = portfolios;
    // Emitted last, so that receivers find the portfolios, the recommendation and the applied
    // options already in place.
    emit state_->shared_results_changed();

    const int n = int(portfolios.size()), m = int(used->positions.size());
    status->showMessage(i18n::tr("Quick Optimization completed: ", "Schnelle Optimierung abgeschlossen: ") +
                        QString::number(n) + " " + i18n::tr("portfolios found", "Portfolios gefunden") + ", " +
                        QString::number(m) + " " + i18n::tr("options.", "Optionen."));
    // With a scan status, this message replaces the summary just shown and disappears after 20000
    // ms. Line breaks become spaces, so "A\nB" with 5 portfolios starts with "A B" and ends with
    // the count of 5.
    if (scan_status) {
        QString line = scan_status->trimmed();
        line.replace('\n', ' ');
        if (const auto kinds = data_kind_counts_text(quick_opt_worker ? quick_opt_worker->result_summary : std::nullopt))
            line += " (" + *kinds + ")";
        status->showMessage(line.trimmed() + " " + i18n::tr("Optimization: ", "Optimierung: ") + QString::number(n) + " " +
                                i18n::tr("Portfolios.", "Portfolios."),
                            SCAN_MESSAGE_MS);
    }
}

}  // namespace velmora
