// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces of `velmora-cli scan` that other commands reuse (e.g. a quick optimization over a
// live scan): reading the scan options, the progress printer and the summary's JSON form.

#include <set>
#include <string>

#include "cli/cli_args.h"
#include "core/scanner/ib_scanner.h"

namespace velmora::cli {

// Option names (normalised) of the TWS connection: tickers, host, port, client_id.
const std::set<std::string>& scan_connection_options();
// Option names of every threshold of the scan, named like ScanParameters' fields.
const std::set<std::string>& scan_threshold_options();

// The TWS connection and market data options: --host, --port, --client-id (0 = automatic) and
// --market-data. Throws UsageError for values out of range.
struct ConnectionOptions {
    std::string host = DEFAULT_IB_HOST;
    int port = DEFAULT_IB_PORT;
    std::optional<int> client_id;
    MarketDataSetting market_data = MarketDataSetting::Live;
};
ConnectionOptions read_connection_options(const Args& args);

// ScanParameters from the options; thresholds not given keep their defaults. Throws UsageError
// for a missing or empty --tickers, values out of range and inverted windows.
ScanParameters read_scan_parameters(const Args& args);

// Prints "[ 35%] text" lines on standard error.
ProgressCallback stderr_progress();

}  // namespace velmora::cli
