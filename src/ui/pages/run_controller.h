// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One way to run a task behind the progress dialog, used by the scan, the optimization and the
// quick optimization. The controller takes the worker over and starts it, owns the dialog and its
// Cancel, blocks the window while the task goes (WindowState::begin_run / end_run) and, when the
// worker's one queued result signal arrives, closes the dialog, gives the window back and hands
// the result to the caller. A result that arrives after Cancel is dropped: `cancelled` instead.
// One task at a time; the last worker stays until the next one starts.

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

#include "ui/workers/run_worker.h"

class QWidget;

namespace velmora {

class OptimizationProgressDialog;
class WindowState;

class RunController : public QObject {
    Q_OBJECT
public:
    // The dialog opens over the window of `anchor` as it is when a task starts. A task also
    // stops with the state's stop_runs_requested.
    RunController(WindowState* state, QWidget* anchor, QObject* parent = nullptr);
    // Stops a task still running and lets it go, so closing the window never waits long.
    ~RunController() override;

    // Starts `worker` behind a new progress dialog with `title` and `message` (the dialog's own
    // texts when absent). `result` is the worker's signal with its whole result; `deliver` gets
    // that result on the GUI thread once the dialog has gone and the window takes input again.
    template <class Worker, class... Args, class Deliver>
    void start(Worker* worker, void (Worker::*result)(Args...), Deliver deliver,
               const std::optional<QString>& title = std::nullopt,
               const std::optional<QString>& message = std::nullopt) {
        _begin(worker, title, message);
        connect(worker, result, this, [this, deliver = std::move(deliver)](std::decay_t<Args>... args) {
            if (_end()) deliver(args...);
        });
        worker->start();
    }

    bool running() const { return running_; }
    // The running task's dialog; null between tasks.
    OptimizationProgressDialog* dialog() const;
    // Asks the running task to stop and drops its result (the dialog's Cancel does this).
    void cancel();

signals:
    // True as a task starts, false as its result (or its cancellation) arrives, before either
    // is handed on.
    void running_changed(bool running);
    // A task ended after Cancel; its result was dropped.
    void cancelled();

private:
    void _begin(RunWorker* worker, const std::optional<QString>& title, const std::optional<QString>& message);
    // Closes the dialog and gives the window back; false when the result is to be dropped.
    bool _end();
    void _stop_on_close();
    void _release_worker();

    WindowState* const state_;
    QWidget* const anchor_;
    QPointer<RunWorker> worker_;
    QPointer<OptimizationProgressDialog> dialog_;
    bool running_ = false;
    bool cancelled_ = false;
};

}  // namespace velmora
