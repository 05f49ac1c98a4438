// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The quick optimization in the background: loads the options (the synthetic set in test mode,
// a live scan otherwise), then runs the same core function as `velmora-cli quick`. Touches no
// widget; reports through progress and finished only, and catches every failure of its own.

#include <QString>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "core/model/models.h"
#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/quick_optimization.h"
#include "core/portfolio/topsis.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"
#include "core/support/market_data_setting.h"
#include "core/support/message.h"
#include "ui/workers/run_worker.h"

namespace velmora {

using OptionalText = std::optional<QString>;
using OptionalMessage = std::optional<Message>;

// Everything a quick run leaves, carried whole by `finished`.
struct QuickRunOutcome {
    // The portfolios with their settings, recommendation and best three (empty on failure).
    QuickOptimizationResult result;
    // The scan's or the optimizer's error, or the description of a failure of the body.
    OptionalMessage error;
    // The scan's one-line status: live runs after a successful scan only.
    OptionalText scan_status;
    // A live run's scan: its summary and the options it returned.
    std::optional<ScanSummary> scan_summary;
    PortfolioPtr scan_portfolio;
};

class QuickOptimizationWorker : public RunWorker {
    Q_OBJECT
public:
    // An empty host means 127.0.0.1, an absent port 7496, an absent client id a random one.
    QuickOptimizationWorker(std::vector<std::string> tickers, double capital, TopsisWeights weights, bool test_mode,
                            QString host, std::optional<int> port, std::optional<int> client_id,
                            QObject* parent = nullptr);
    // Stops a running run and waits for its thread, so the object can go at any time.
    ~QuickOptimizationWorker() override;

    // Thread-safe: the scan ends within moments (tws::INTERRUPTED), the optimization after the
    // generation in progress (OPTIMIZATION_CANCELLED); `finished` then carries that error.
    void request_stop() noexcept override;

    // The settings a run with this capital uses.
    OptimizationSettings settings() const;
    // Which market data the live scan asks for; live only unless set before start().
    void set_market_data(MarketDataSetting setting) { market_data_ = setting; }
    // The history database of the live scan; none unless set before start().
    void set_history_path(const QString& path) { history_path_ = path; }
    // How many contracts the live scan quotes at most; the scan's default unless set before start().
    void set_max_contracts(int max_contracts) { max_contracts_ = max_contracts; }

signals:
    void finished(const velmora::QuickRunOutcome& outcome);

protected:
    void run() override;

private:
    void _body(QuickRunOutcome& outcome);

    const std::vector<std::string> tickers_;
    const double capital_;
    const TopsisWeights weights_;
    const bool test_mode_;
    const QString host_;
    const std::optional<int> port_;
    const std::optional<int> client_id_;
    tws::TwsClient client_;
    std::atomic<bool> cancel_{false};
    MarketDataSetting market_data_ = MarketDataSetting::Live;
    QString history_path_;
    int max_contracts_ = DEFAULT_MAX_CONTRACTS;
};

}  // namespace velmora
