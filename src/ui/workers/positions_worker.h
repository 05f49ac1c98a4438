// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading the account's positions on its own thread: the book read from TWS (read-only) or the
// test-mode book, with the figures of every short put, by the same call as `velmora-cli
// positions`. It touches no widget; its one result signal carries the whole outcome.

#include "core/positions/load_positions.h"
#include "core/scanner/tws/tws_client.h"
#include "ui/workers/run_worker.h"

namespace velmora {

class PositionsWorker : public RunWorker {
    Q_OBJECT
public:
    // `client_options` sets the client's time base; tests run the real waits time-scaled.
    explicit PositionsWorker(PositionsRequest request, tws::TwsClientOptions client_options = {},
                             QObject* parent = nullptr);
    // Stops a running load and waits for its thread, so the object can go at any time.
    ~PositionsWorker() override;

    // Any thread: the load ends within moments with `stopped` set.
    void request_stop() noexcept override { load_.request_stop(); }

signals:
    // Exactly one per run; a failure of the body itself arrives as its error text.
    void finished(const velmora::PositionsOutcome& outcome);

protected:
    void run() override;

private:
    PositionsLoad load_;
};

}  // namespace velmora
