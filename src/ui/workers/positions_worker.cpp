// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/positions_worker.h"

#include "core/model/date.h"
#include "core/support/shown_text.h"
#include "ui/workers/worker_guard.h"

namespace velmora {

// Runs one positions load on its own thread, turns its progress messages into shown text and ends
// with a single outcome.
PositionsWorker::PositionsWorker(PositionsRequest request, tws::TwsClientOptions client_options, QObject* parent)
    : RunWorker(parent), load_(std::move(request), client_options) {}

PositionsWorker::~PositionsWorker() {
    // load_ does the work on the thread, so it must not be destroyed before that thread ends.
    request_stop();
    wait();
}

void PositionsWorker::run() {
    PositionsOutcome outcome;
    const QString failure = run_guarded(
        [&] {
            outcome = load_.run(today_local(), [this](const Message& message, int percent) {
                emit progress(i18n::shown_message(message), percent);
            });
        },
        "PositionsWorker");
    if (!failure.isEmpty()) {
        // Drops whatever the load had filled in, so the receiver gets the error without partial
        // positions.
        outcome = PositionsOutcome{};
        outcome.error = failure.toStdString();
    }
    emit finished(outcome);
}

}  // namespace velmora
