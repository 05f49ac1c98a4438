// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/quick_optimization_worker.h"

#include <iostream>

#include "core/model/data_provider.h"
#include "core/model/date.h"
#include "core/portfolio/quick_optimization.h"
#include "core/scanner/ib_scanner.h"
#include "core/support/i18n.h"
#include "core/support/shown_text.h"
#include "core/scanner/scan_report.h"
#include "core/support/message_text.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Gets options from the test set or a live scan, then runs the quick optimization on them in the
// same thread. run wraps _body in the guard and emits finished once, whether the body completes,
// returns early with an error or fails. _body writes into the outcome it is handed, so results of
// the scan survive a later error. The setters write plain members that the thread reads without a
// lock, so they have to be called before start.
QuickOptimizationWorker::QuickOptimizationWorker(std::vector<std::string> tickers, double capital, TopsisWeights weights,
                                                 bool test_mode, QString host, std::optional<int> port,
                                                 std::optional<int> client_id, QObject* parent)
    : RunWorker(parent),
      tickers_(std::move(tickers)),
      capital_(capital),
      weights_(weights),
      test_mode_(test_mode),
      host_(std::move(host)),
      port_(port),
      client_id_(client_id) {}

QuickOptimizationWorker::~QuickOptimizationWorker() {
    // The body uses the client, the flag and the inputs, so the thread must end before these
    // members go.
    request_stop();
    wait();
}

void QuickOptimizationWorker::request_stop() noexcept {
    // The caller cannot know which phase is running, so both are told: the flag reaches the
    // optimizer, the interrupt reaches the scan's client.
    cancel_.store(true);
    client_.interrupt();
}

OptimizationSettings QuickOptimizationWorker::settings() const { return quick_optimization_settings(capital_); }

void QuickOptimizationWorker::run() {
    QuickRunOutcome outcome;
    const QString failure = run_guarded([&] { _body(outcome); }, QStringLiteral("QuickOptimizationWorker"));
    if (!failure.isEmpty()) {
        const Message error{MessageCode::OptWorkerFailed, {{"description", text_message(failure.toStdString())}}};
        std::cout << error << std::endl;
        // What the scan left stays, as it would in a window that read it from the worker.
        outcome.result = QuickOptimizationResult{};
        // Only the status and the result are cleared. scan_summary and scan_portfolio keep what a
        // finished scan had put there.
        outcome.scan_status.reset();
        outcome.error = error;
    }
    emit finished(outcome);
}

void QuickOptimizationWorker::_body(QuickRunOutcome& outcome) {
    Portfolio options;
    // Both branches leave their options in the same local and end at 30 percent, so the
    // optimization below does not depend on where they came from.
    if (test_mode_) {
        emit progress(i18n::tr("progress.loading_test_data", "Loading test data..."), 10);
        for (auto& o : get_pareto_test_options()) options.positions.push_back(make_position(std::move(o), 1));
        emit progress(i18n::tr("progress.test_data_loaded", "Test data loaded"), 30);
    } else {
        ScanParameters params;  // every threshold at its default; tickers, connection and cap vary
        params.tickers = tickers_;
        params.max_contracts = max_contracts_;
        // A host of nothing but spaces counts as empty and gives the default.
        params.host = host_.trimmed().isEmpty() ? std::string(DEFAULT_IB_HOST) : host_.trimmed().toStdString();
        params.port = port_.value_or(DEFAULT_IB_PORT);
        params.client_id = client_id_;
        params.market_data = market_data_;
        params.history_db = history_path_.toStdString();
        ScanSummary summary;
        const ScanResult scan = scan_ib(params, client_, today_local(), std::cout, {}, &summary,
                                        [this](const ScanProgress& p) { report_scan(p); });
        // Set before the error is tested, so an outcome with a scan error still carries the
        // summary and the portfolio the scan returned.
        outcome.scan_summary = summary;
        outcome.scan_portfolio = scan.portfolio;
        if (scan.error) {
            outcome.error = scan.error;
            return;
        }
        outcome.scan_status =
            _format_ib_scan_status(outcome.scan_summary, i18n::message_language(), i18n::shown_numbers());
        // Copies the portfolio object, so the optimization gets its own one beside the one the
        // outcome shares.
        options = *scan.portfolio;
        emit progress(i18n::tr("progress.options_scanned", "Options scanned"), 30);
    }
    emit progress(i18n::tr("progress.portfolio_starting", "Starting portfolio optimization..."), 35);
    outcome.result = run_quick_optimization(options, capital_, weights_, &cancel_);
    if (outcome.result.error) {
        // The error is repeated at the top level, where the receiver finds scan, optimizer and
        // body failures alike. The early return also skips the 100 percent report.
        outcome.error = outcome.result.error;
        return;
    }
    emit progress(i18n::tr("progress.optimization_complete", "Optimization complete"), 100);
}

}  // namespace velmora
