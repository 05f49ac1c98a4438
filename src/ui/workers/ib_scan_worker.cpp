// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/ib_scan_worker.h"

#include <iostream>

#include "core/model/date.h"
#include "core/model/optimizer.h"
#include "core/support/i18n.h"
#include "core/support/shown_text.h"
#include "core/scanner/scan_report.h"
#include "core/support/message_text.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Runs a live scan on its own thread, computes the Pareto front of the options found and sends
// everything in one finished signal. The scan and the front run inside run_guarded, which returns
// a text if the body fails. The results are held in locals outside the body, so run can still
// report them after an early return.
IBScanWorker::IBScanWorker(ScanParameters params, tws::TwsClientOptions client_options, QObject* parent)
    : RunWorker(parent), params_(std::move(params)), client_(client_options) {
    if (params_.host.empty()) params_.host = DEFAULT_IB_HOST;
    params_.max_strikes_per_exp = DEFAULT_MAX_STRIKES_PER_EXP;
}

IBScanWorker::~IBScanWorker() {
    // The thread has to end here, while params_ and client_ still exist, because run uses both.
    request_stop();
    wait();
}

void IBScanWorker::run() {
    PortfolioPtr portfolio = std::make_shared<Portfolio>();
    std::optional<Message> error;
    std::optional<QString> status;
    std::optional<ScanSummary> result_summary;
    const QString failure = run_guarded(
        [&] {
            ScanSummary summary;
            ScanResult result = scan_ib(params_, client_, today_local(), std::cout, {}, &summary,
                                        [this](const ScanProgress& p) { report_scan(p); });
            // Kept before the error is looked at, so a scan that ends with an error still delivers
            // its counts.
            result_summary = summary;
            if (result.portfolio) portfolio = result.portfolio;
            status = _format_ib_scan_status(summary, i18n::message_language(), i18n::shown_numbers());
            if (result.error) {
                error = result.error;
                status = i18n::shown_message(*error);
                return;
            }
            emit progress(i18n::tr("progress.computing_pareto", "Computing Pareto front..."), 95);
            if (!portfolio->positions.empty()) compute_pareto_front(*portfolio);
            emit progress(i18n::tr("progress.done", "Done"), 100);
        },
        "IBScanWorker");
    if (!failure.isEmpty()) {
        // Sends a fresh portfolio, as the failed body may have left the other one partly worked
        // on. The summary is still present if the scan had returned.
        emit finished(std::make_shared<Portfolio>(), text_message(failure.toStdString()), failure, result_summary);
        return;
    }
    emit finished(portfolio, error, status, result_summary);
}

}  // namespace velmora
