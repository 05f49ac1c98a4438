// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One expected-value calculation on its own thread. It holds the option, the page's parameter map
// and the seed it was given, calls the same run as `velmora-cli ev`, and ends with exactly one of
// its two signals. It touches no widget and reads nothing of the page.

#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/model/models.h"
#include "option_ev/ev_params.h"
#include "option_ev/ev_run.h"
#include "option_ev/metrics.h"

namespace velmora {

class EVWorker : public QThread {
    Q_OBJECT
public:
    EVWorker(Option option, ev::EvParams params, std::uint64_t seed = ev::EV_DEFAULT_SEED,
             QObject* parent = nullptr);

    // Any thread: asks a running calculation to end soon; it then ends with `error`.
    void request_stop() { stop_.store(true); }

signals:
    // Distinct from QThread's own end-of-thread notification, which hides behind it.
    void finished(const velmora::ev::SummaryMap& summary, const std::vector<double>& pnl_list);
    void error(const QString& message);

protected:
    void run() override;

private:
    const Option option_;
    const ev::EvParams params_;
    const std::uint64_t seed_;
    std::atomic<bool> stop_{false};
};

}  // namespace velmora
