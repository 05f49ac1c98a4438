// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loads the synthetic set of 100 test puts (one contract each) and marks its Pareto front, on
// its own thread, reporting like the live scan so the page handles both the same way.

#include <QString>

#include <optional>

#include "core/model/models.h"
#include "core/support/message.h"
#include "ui/workers/run_worker.h"

namespace velmora {

class TestModeWorker : public RunWorker {
    Q_OBJECT
public:
    explicit TestModeWorker(QObject* parent = nullptr);
    ~TestModeWorker() override;

signals:
    // error is absent unless the body itself failed.
    void finished(velmora::PortfolioPtr portfolio, std::optional<velmora::Message> error);

protected:
    void run() override;
};

}  // namespace velmora
