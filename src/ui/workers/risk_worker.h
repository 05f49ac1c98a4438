// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One portfolio risk simulation on its own thread. It holds copies of the positions and the
// settings it was given, calls the same run as `velmora-cli risk`, and ends with exactly one of
// its two signals. It touches no widget.

#include <QString>
#include <QThread>

#include <atomic>
#include <vector>

#include "option_ev/portfolio_risk.h"

namespace velmora {

class RiskWorker : public QThread {
    Q_OBJECT
public:
    // The settings' own stop flag is replaced by the worker's.
    RiskWorker(std::vector<ev::RiskPosition> positions, ev::RiskSettings settings, QObject* parent = nullptr);
    // Stops a running simulation and waits for its thread, so the object can go at any time.
    ~RiskWorker() override;

    // Any thread: the run ends within one block of paths and reports `error` with stopped = true.
    void request_stop() noexcept { stop_.store(true); }

signals:
    // Distinct from QThread's own end-of-thread notification, which hides behind it.
    void finished(const velmora::ev::RiskOutcome& outcome);
    void error(const QString& message, bool stopped);

protected:
    void run() override;

private:
    const std::vector<ev::RiskPosition> positions_;
    ev::RiskSettings settings_;
    std::atomic<bool> stop_{false};
};

}  // namespace velmora
