// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/quick_optimization_flow.h"

#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>

#include <exception>
#include <iostream>
#include <utility>

#include "core/portfolio/quick_optimization.h"
#include "core/scanner/scan_report.h"
#include "core/support/error_log.h"
#include "core/support/i18n.h"
#include "core/support/message_text.h"
#include "core/support/shown_text.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/support/tws_settings.h"
#include "core/scanner/ticker_list.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/pages/run_controller.h"
#include "ui/pages/window_state.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

namespace {

// Carries a quick optimization from the page's request to the shown outcome. A request is checked,
// confirmed when it would replace a manual portfolio, and handed to run_ as a configured worker;
// run_'s running state drives the page's button. The worker's outcome comes back to one handler,
// which picks between failure, empty result and results. Results go to the page and, through the
// shared WindowState, become the scan report, the working set and the result list.
// results_arriving is emitted before any of that, run_ended once an outcome has been shown.
constexpr int SCAN_MESSAGE_MS = 20000;
// Standard output keeps the fixed German words; the box follows the one-language option.
const char* const DISPLAY_FAILURE = "Fehler beim Anzeigen der Ergebnisse: ";
// Hands DISPLAY_FAILURE on as the German wording, so the box and standard output cannot drift
// apart in German.
QString display_failure_text() {
    return i18n::fixed_german("error.results_display", "Error showing the results: ", DISPLAY_FAILURE);
}

}  // namespace

// The window becomes the QObject parent and so deletes the flow with itself. The members are
// initialised in the order the header declares them, and the body relies on run_ being set.
QuickOptimizationFlow::QuickOptimizationFlow(QuickOptimizationPage* page, WindowState* state, QWidget* window)
    : QObject(window), page_(page), state_(state), window_(window), run_(new RunController(state, window, this)) {
    setObjectName("quickOptimizationFlow");
    connect(page_, &QuickOptimizationPage::optimize_requested, this,
            &QuickOptimizationFlow::_on_quick_optimize_requested);
    // The button follows the controller's running state directly, so a run that ends by Cancel
    // needs no extra call in the handler below.
    connect(run_, &RunController::running_changed, page_, &QuickOptimizationPage::set_optimizing);
    connect(run_, &RunController::cancelled, this, [this] {
        // Whatever arrived after Cancel: both pages keep what they showed.
        state_->status()->show_message(i18n::tr("status.quick_cancelled", "Quick Optimization cancelled."));
    });
}

// Returns true without asking when no positions are selected. Otherwise a modal box decides, and
// Cancel is the default button, so a stray Enter keeps the manual portfolio.
bool QuickOptimizationFlow::_confirm_replacing_manual_portfolio() {
    if (state_->selected_positions().empty()) return true;
    QMessageBox box(QMessageBox::Question, i18n::tr("quick.replace_title", "Replace the manual portfolio?"),
                    i18n::tr("quick.replace_text",
                             "The quick optimization replaces the options on the Portfolio Optimization page and "
                             "empties your manual portfolio (%n position(s)).")
                        .replace("%n", QString::number(state_->selected_positions().size())),
                    QMessageBox::NoButton, window_);
    QPushButton* replace = box.addButton(i18n::tr("quick.replace_button", "Replace"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Compares against the one accepting button: Cancel, Escape and closing the box all count as
    // no. The comparison has to happen while box still exists, since it owns the button.
    return box.clickedButton() == replace;
}

// Turns the page's signal into a started run. The last two arguments stay unnamed because the
// weights are read from the page when the worker is built and test mode comes from the window
// state. Each early return leaves before a worker exists, so nothing has to be undone.
void QuickOptimizationFlow::_on_quick_optimize_requested(const QString& tickers_text, double max_capital,
                                                         const QVariantMap&, bool) {
    if (run_->running()) return;
    const bool test = state_->test_mode();  // the window's switch, not the page's copy of it
    std::vector<std::string> tickers;
    // In test mode the ticker text is ignored and the worker gets an empty list.
    if (!test) {
        tickers = parse_tickers(tickers_text);
        if (tickers.empty()) {
            state_->status()->show_message(
                i18n::tr("Please enter at least one ticker.", "Bitte mindestens einen Ticker eingeben."));
            QMessageBox::warning(window_, i18n::tr("Error", "Fehler"),
                                 i18n::tr("Please enter at least one ticker or enable test mode (Help menu).",
                                          "Bitte geben Sie mindestens einen Ticker ein oder aktivieren Sie den "
                                          "Testmodus (Menü Hilfe)."));
            return;
        }
    }

    // Asked after the input checks, so that a request which cannot run never raises the question,
    // and before the worker is created.
    if (!_confirm_replacing_manual_portfolio()) return;

    state_->status()->show_message(i18n::tr("Starting Quick Optimization…", "Starte Schnelle Optimierung..."));
    try {
        const TwsSettings tws = _get_tws_settings();
        // tickers is moved from here and must not be read afterwards. The setters below come
        // before start(), so the worker is fully configured when it begins to run.
        auto* worker = new QuickOptimizationWorker(std::move(tickers), max_capital,
                                                   topsis_weights_from_map(page_->get_topsis_weights()), test, tws.host,
                                                   tws.port, tws.client_id);
        worker->setObjectName("quickOptimizationWorker");
        worker->set_market_data(tws.market_data);
        worker->set_history_path(state_->history_path());
        worker->set_max_contracts(page_->max_contracts());
        run_->start(worker, &QuickOptimizationWorker::finished,
                    [this](const QuickRunOutcome& outcome) { _on_quick_optimization_finished(outcome); });
    } catch (...) {
        // Reached by whatever is thrown while the settings are read or the worker is built or
        // started; the text is taken from the exception in flight, so it must be fetched inside
        // the catch block.
        QMessageBox::critical(window_, i18n::tr("Error", "Fehler"),
                              i18n::tr("Optimization could not be started:", "Optimierung konnte nicht gestartet werden:") +
                                  "\n" + worker_error_text(std::current_exception()));
    }
}

// Receives the outcome of a run. Two guards come first: the call must be on this object's thread,
// and the worker must still be a child of run_. After them exactly one of the three branches runs,
// and run_ended follows in each case, even when showing the results threw.
void QuickOptimizationFlow::_on_quick_optimization_finished(const QuickRunOutcome& outcome) {
    // Everything below touches widgets, which Qt allows on the GUI thread alone.
    if (QThread::currentThread() != thread()) {
        std::cout << "WARNUNG: _on_quick_optimization_finished wird nicht im Haupt-Thread aufgerufen!" << std::endl;
        return;
    }
    if (!run_->findChild<QuickOptimizationWorker*>()) {
        std::cout << "WARNUNG: Worker wurde bereits gelöscht, ignoriere Ergebnis" << std::endl;
        return;
    }
    page_->set_optimizing(false);
    // An error takes precedence: portfolios are looked at only when there is none.
    if (outcome.error) {
        _show_failure(outcome);
    } else if (outcome.result.portfolios.empty()) {
        state_->status()->show_message(scan_status_lead(outcome.scan_summary) +
                                       i18n::tr("No portfolios found.", "Keine Portfolios gefunden."));
    } else {
        // An exception while the results are shown is caught here, so it does not reach the event
        // loop and run_ended is still emitted. Steps of _show_quick_results already done at that
        // point stay done.
        try {
            _show_quick_results(outcome);
        } catch (...) {
            const QString description = worker_error_text(std::current_exception());
            std::cout << (DISPLAY_FAILURE + description + "\n\n" + describe_exception(std::current_exception()))
                             .toStdString()
                      << std::endl;
            QMessageBox::critical(window_, i18n::tr("Critical Error", "Kritischer Fehler"), display_failure_text() + description);
            state_->status()->show_message(i18n::tr("Error: ", "Fehler: ") + description);
            page_->set_optimizing(false);
        }
    }
    emit run_ended(outcome);
}

// Needs outcome.error to be set, which its caller has tested. The status bar gets one line; the
// box gets the same error followed by whichever extra paragraphs apply, each set off by a blank
// line.
void QuickOptimizationFlow::_show_failure(const QuickRunOutcome& outcome) {
    const Message& error = *outcome.error;
    std::cout << "Quick Optimization failed: " << error << std::endl;
    const QString error_text = i18n::shown_message(error);
    // A scan without prices, or with contracts beyond the cap, says so before any filter advice.
    const auto hint = market_data_hint_text(outcome.scan_summary);
    const auto beyond_cap = beyond_cap_text(outcome.scan_summary);
    state_->status()->show_message(i18n::tr("Quick Optimization failed: ", "Schnelle Optimierung fehlgeschlagen: ") +
                                   scan_status_lead(outcome.scan_summary) + error_text);
    QString text = i18n::tr("error.optimization_failed_msg", "Optimization failed:") + "\n" + error_text;
    if (hint) text += "\n\n" + *hint;
    if (beyond_cap) text += "\n\n" + *beyond_cap;
    // The filter advice appears only when there was a scan status and the error says that no
    // options were found; for other errors, changing the filters would not be the answer.
    if (outcome.scan_status && is_no_options_error(error))
        text += "\n\n" + *outcome.scan_status + "\n\n" +
                i18n::tr("error.scanner_filter_hint",
                         "Check scanner filters (premium, spread, return, open interest, delta).");
    QMessageBox::warning(window_, i18n::tr("error.title", "Error"), text);
}

// Needs at least one portfolio; the empty case is handled by the caller. The order matters at the
// start: results_arriving lets the other pages be built before the shared state they display
// changes.
void QuickOptimizationFlow::_show_quick_results(const QuickRunOutcome& outcome) {
    emit results_arriving();
    const auto& portfolios = outcome.result.portfolios;
    // Without a scan portfolio the report already in the state is left as it is.
    if (outcome.scan_portfolio)
        run_guarded(
            [&] {
                state_->set_scan_report({outcome.scan_portfolio, outcome.scan_summary, SCAN_REPORT_SOURCE_QUICK});
            },
            "quick scan report");

    // Passing the places found by the run picks the overload that shows them as given instead of
    // ranking the portfolios again.
    page_->display_results(portfolios, page_->get_topsis_weights(), outcome.result.best);
    // Stays null when the run gave no recommendation, and is passed on to the state like that.
    const OptimizedPortfolioPtr recommended =
        outcome.result.recommendation ? outcome.result.recommendation->portfolio : nullptr;

    // The portfolio page shows exactly the options of the results, as after a scan.
    const PortfolioPtr used = quick_working_set(portfolios);
    state_->set_working_set(used);
    state_->set_results(portfolios, recommended);

    // With 3 portfolios and 7 options in the working set, the message reads in English "Quick
    // Optimization completed: 3 portfolios found, 7 options."
    const int n = int(portfolios.size()), m = int(used->positions.size());
    state_->status()->show_message(
        i18n::tr("Quick Optimization completed: ", "Schnelle Optimierung abgeschlossen: ") + QString::number(n) + " " +
        i18n::tr("portfolios found", "Portfolios gefunden") + ", " + QString::number(m) + " " +
        i18n::tr("options.", "Optionen."));
    // After a scan this second message follows the first at once. Its status text is flattened to
    // one line, so "a\nb" becomes "a b", and it is given 20000 ms, that is 20 seconds, to be read.
    if (outcome.scan_status) {
        QString line = outcome.scan_status->trimmed();
        line.replace('\n', ' ');
        if (const auto kinds = data_kind_counts_text(outcome.scan_summary)) line += " (" + *kinds + ")";
        state_->status()->show_message(scan_status_lead(outcome.scan_summary) + line.trimmed() + " " +
                                           i18n::tr("Optimization: ", "Optimierung: ") +
                                           QString::number(n) + " " + i18n::tr("Portfolios.", "Portfolios."),
                                       SCAN_MESSAGE_MS);
    }
}

}  // namespace velmora
