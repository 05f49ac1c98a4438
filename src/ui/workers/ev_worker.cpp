// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/ev_worker.h"

#include "core/model/date.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Runs one expected-value calculation with the stored inputs and the stop flag on its own thread,
// then reports either the summary with its outcomes or an error text.
EVWorker::EVWorker(Option option, ev::EvParams params, std::uint64_t seed, QObject* parent)
    : QThread(parent), option_(std::move(option)), params_(params), seed_(seed) {}

void EVWorker::run() {
    ev::EvOutcome outcome;
    const QString failure = run_guarded(
        [&] { outcome = ev::run_expected_value(option_, params_, today_local(), seed_, 0, &stop_); },
        QStringLiteral("EVWorker"));
    // The guard's failure is tested first, since outcome may not have been assigned when the body
    // broke off.
    if (!failure.isEmpty()) {
        emit error(failure);
    } else if (!outcome.ok()) {
        emit error(QString::fromStdString(outcome.error));
    } else {
        emit finished(outcome.summary, outcome.pnl);
    }
}

}  // namespace velmora
