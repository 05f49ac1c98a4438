// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One NSGA-II portfolio optimization on its own thread. It holds the working set it was given
// (shared, only read) and a copy of the settings, so a later scan cannot change its inputs.

#include <QString>

#include <atomic>
#include <optional>
#include <vector>

#include "core/model/models.h"
#include "core/support/message.h"
#include "core/portfolio/optimization_settings.h"
#include "ui/workers/run_worker.h"

namespace velmora {

class OptimizationWorker : public RunWorker {
    Q_OBJECT
public:
    OptimizationWorker(PortfolioPtr portfolio, OptimizationSettings settings, QObject* parent = nullptr);
    // Stops a running optimization and waits for its thread, so the object can go at any time.
    ~OptimizationWorker() override;

    // Thread-safe: the run ends after the generation in progress, with the optimizer's
    // OPTIMIZATION_CANCELLED error.
    void request_stop() noexcept override { cancel_.store(true); }

signals:
    // error: the optimizer's own, or the description of a failure of the body; absent on success.
    void finished(std::vector<velmora::OptimizedPortfolioPtr> portfolios, std::optional<velmora::Message> error);

protected:
    void run() override;

private:
    PortfolioPtr portfolio_;
    OptimizationSettings settings_;
    std::atomic<bool> cancel_{false};
};

}  // namespace velmora
