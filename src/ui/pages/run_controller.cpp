// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/run_controller.h"

#include <QWidget>

#include "ui/pages/window_state.h"
#include "ui/widgets/optimization_progress_dialog.h"

namespace velmora {

namespace {
// How long the window waits for a stopped task before it lets the thread end on its own.
constexpr int WORKER_STOP_WAIT_MS = 2000;
}  // namespace

RunController::RunController(WindowState* state, QWidget* anchor, QObject* parent)
    : QObject(parent), state_(state), anchor_(anchor) {
    connect(state_, &WindowState::stop_runs_requested, this, &RunController::_stop_on_close);
}

RunController::~RunController() { _release_worker(); }

OptimizationProgressDialog* RunController::dialog() const { return dialog_; }

void RunController::_release_worker() {
    if (!worker_) return;
    RunWorker* old = worker_;
    worker_ = nullptr;
    disconnect(old, nullptr, this, nullptr);
    if (old->isRunning()) {
        old->request_stop();
        old->wait(WORKER_STOP_WAIT_MS);
    }
    // A thread must not be destroyed while it runs: one still busy goes when it ends.
    if (old->isRunning()) {
        old->setParent(nullptr);
        connect(old, &QThread::finished, old, &QObject::deleteLater);
    } else {
        delete old;
    }
}

void RunController::_begin(RunWorker* worker, const std::optional<QString>& title,
                           const std::optional<QString>& message) {
    _release_worker();
    worker->setParent(this);
    worker_ = worker;
    cancelled_ = false;
    running_ = true;
    state_->begin_run();
    emit running_changed(true);
    dialog_ = new OptimizationProgressDialog(anchor_->window(), title, message);
    connect(dialog_.data(), &OptimizationProgressDialog::cancel_requested, this, &RunController::cancel);
    connect(worker, &RunWorker::progress, dialog_.data(), &OptimizationProgressDialog::update_progress);
    dialog_->show();
}

bool RunController::_end() {
    if (dialog_) {
        dialog_->close();
        dialog_->deleteLater();
    }
    dialog_ = nullptr;
    running_ = false;
    emit running_changed(false);
    const bool cancelled = std::exchange(cancelled_, false);
    state_->end_run();
    if (cancelled) emit this->cancelled();
    return !cancelled;
}

void RunController::cancel() {
    if (!running_) return;
    cancelled_ = true;
    if (worker_) worker_->request_stop();
}

void RunController::_stop_on_close() {
    if (!running_) return;
    if (worker_) worker_->request_stop();
    // The dialog goes with the window; the result still arrives and gives the window back.
    if (dialog_) dialog_->close();
}

}  // namespace velmora
