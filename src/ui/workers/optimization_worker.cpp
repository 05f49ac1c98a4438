// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/optimization_worker.h"

#include "core/portfolio/portfolio_optimizer.h"
#include "core/support/i18n.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Runs one portfolio optimization on its own thread and passes on its portfolios and error, or the
// failure text if the body breaks off. request_stop sets a flag that the optimizer is given by
// pointer.
OptimizationWorker::OptimizationWorker(PortfolioPtr portfolio, OptimizationSettings settings, QObject* parent)
    : RunWorker(parent), portfolio_(std::move(portfolio)), settings_(settings) {}

OptimizationWorker::~OptimizationWorker() {
    // The running optimization uses cancel_ and the settings, so the thread must end before they
    // are destroyed.
    request_stop();
    wait();
}

void OptimizationWorker::run() {
    OptimizationResult result;
    const QString failure = run_guarded(
        [&] {
            emit progress(i18n::tr("progress.portfolio_starting", "Starting portfolio optimization..."), 5);
            emit progress(i18n::tr("progress.optimizing", "Optimizing portfolios..."), 50);
            // A null portfolio is treated as an empty one, which leaves it to the optimizer to
            // answer for having no options.
            result = optimize_portfolio(portfolio_ ? *portfolio_ : Portfolio{}, settings_, &cancel_);
            emit progress(i18n::tr("progress.optimization_complete", "Optimization complete"), 100);
        },
        "OptimizationWorker");
    if (!failure.isEmpty()) {
        emit finished({}, text_message(failure.toStdString()));
        return;
    }
    emit finished(result.portfolios, result.error);
}

}  // namespace velmora
