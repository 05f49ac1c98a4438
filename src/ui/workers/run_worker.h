// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every task behind the progress dialog offers its run controller: a thread that reports
// its progress and can be asked to stop. Each worker adds its own result signal, which carries
// the whole result; nothing is read from the worker afterwards.

#include <QString>
#include <QThread>

#include <optional>

#include "core/support/progress_counts.h"

namespace velmora {

struct ScanProgress;

class RunWorker : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;

    // Any thread: asks the task to end soon; it then reports its result as usual, with its own
    // "cancelled" error text. A task too short to stop ignores it.
    virtual void request_stop() noexcept {}

protected:
    // A scan's report as this task's progress: the text as the scanner words it, with the counts.
    void report_scan(const ScanProgress& report);

signals:
    // `counts`: a scan's contracts quoted so far and the time left; absent for other steps.
    void progress(const QString& text, int percent,
                  const std::optional<velmora::ProgressCounts>& counts = std::nullopt);
};

}  // namespace velmora
