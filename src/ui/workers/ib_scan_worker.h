// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live scan on its own thread: scan_ib over the real socket client, then the options'
// Pareto front. It touches no widget; it reports through queued signals, its result whole in
// `finished`.

#include <QString>

#include <optional>

#include "core/model/models.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"
#include "core/support/message.h"
#include "ui/workers/run_worker.h"

namespace velmora {

class IBScanWorker : public RunWorker {
    Q_OBJECT
public:
    // `client_options` sets the client's time base; tests run the real waits time-scaled.
    explicit IBScanWorker(ScanParameters params, tws::TwsClientOptions client_options = {},
                          QObject* parent = nullptr);
    // Stops a running scan and waits for its thread, so the object can go at any time.
    ~IBScanWorker() override;

    const ScanParameters& parameters() const { return params_; }

    // Thread-safe: the scan ends within moments with the error tws::INTERRUPTED; its client
    // closes the socket on the worker's own thread.
    void request_stop() noexcept override { client_.interrupt(); }

signals:
    // portfolio: never null. status: the scan's one-line summary (or the error's text after a
    // failure), absent when none. summary: the scan's counts and reasons, absent when the body
    // failed before the scan could fill them.
    void finished(velmora::PortfolioPtr portfolio, std::optional<velmora::Message> error, std::optional<QString> status,
                  std::optional<velmora::ScanSummary> summary);

protected:
    void run() override;

private:
    ScanParameters params_;
    tws::TwsClient client_;
};

}  // namespace velmora
