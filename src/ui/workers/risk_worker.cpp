// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/risk_worker.h"

#include "core/model/date.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Carries one risk run from constructor to signal: run() computes under run_guarded, then turns
// the outcome into finished or error.
RiskWorker::RiskWorker(std::vector<ev::RiskPosition> positions, ev::RiskSettings settings, QObject* parent)
    : QThread(parent), positions_(std::move(positions)), settings_(settings) {
    // The settings now point into this object, so the thread must end before stop_ is destroyed.
    settings_.stop = &stop_;
}

RiskWorker::~RiskWorker() {
    request_stop();
    wait();
}

void RiskWorker::run() {
    ev::RiskOutcome outcome;
    const QString failure = run_guarded([&] { outcome = ev::run_portfolio_risk(positions_, settings_, today_local()); },
                                        QStringLiteral("RiskWorker"));
    // After an exception the outcome was never assigned, so the failure text is checked first.
    if (!failure.isEmpty()) emit error(failure, false);
    else if (!outcome.ok()) emit error(QString::fromStdString(outcome.error), outcome.stopped);
    else emit finished(outcome);
}

}  // namespace velmora
