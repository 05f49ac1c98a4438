// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every task behind the progress dialog offers its run controller: a thread that reports
// its progress and can be asked to stop. Each worker adds its own result signal, which carries
// the whole result; nothing is read from the worker afterwards.

#include <QString>
#include <QThread>

namespace velmora {

class RunWorker : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Any thread: asks the task to end soon; it then reports its result as usual, with its own
    // "cancelled" error text. A task too short to stop ignores it.
    virtual void request_stop() noexcept {}

signals:
    void progress(const QString& text, int percent);
};

}  // namespace velmora
