// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The live option scan: loads the put options of a list of stock tickers from a running TWS
// or IB Gateway, values and filters them, and returns the passing ones with an error message
// that is absent on success. One blocking call that connects, works through the tickers and
// disconnects before it returns; callers run it on a background thread. It never throws:
// every failure comes back as an empty portfolio and an error message.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/scanner/ib_client.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/model/models.h"
#include "core/support/market_data_setting.h"
#include "core/support/tws_settings.h"
#include "core/support/message.h"
#include "core/support/progress_counts.h"

namespace velmora {

inline const std::vector<std::string> DEFAULT_TICKERS{};
inline constexpr int DEFAULT_MIN_DAYS = 14;
inline constexpr int DEFAULT_MAX_DAYS = 50;
inline constexpr double DEFAULT_LOWER_MONEYNESS = 0.7;
inline constexpr double DEFAULT_UPPER_MONEYNESS = 1.0;
inline constexpr int DEFAULT_MAX_STRIKES_PER_EXP = 100;
inline constexpr double DEFAULT_MAX_BID_ASK_SPREAD = 0.1;
inline constexpr double DEFAULT_MIN_RETURN = 0.1;
inline constexpr int DEFAULT_MIN_OPEN_INTEREST = 100;
inline constexpr double DEFAULT_MIN_PREMIUM = 0.2;
inline constexpr double DEFAULT_MIN_STRIKE = 10.0;
inline constexpr double DEFAULT_MAX_STRIKE = 300.0;
// The connection a scan uses unless told otherwise: the stored settings' defaults.
inline constexpr const char* DEFAULT_IB_HOST = TWS_DEFAULT_HOST;
inline constexpr int DEFAULT_IB_PORT = TWS_DEFAULT_PORT;
inline constexpr int DEFAULT_MAX_CONTRACTS = 500;
// The minimum IV rank filter is off (0) unless asked for; it goes up to 100.
inline constexpr double DEFAULT_MIN_IV_RANK = 0.0;
inline constexpr double MAX_MIN_IV_RANK = 100.0;

// Hard cap on strikes per expiry, whatever max_strikes_per_exp says.
inline constexpr int MAX_STRIKES_PER_EXP_CAP = 100;
inline constexpr int QUALIFY_CHUNK = 10;
// A random client id is drawn from here; 0 is the stored settings' "automatic".
inline constexpr int MIN_CLIENT_ID = TWS_AUTOMATIC_CLIENT_ID + 1;
inline constexpr int MAX_CLIENT_ID = TWS_MAX_CLIENT_ID;

// The inputs of one scan, with the defaults the scan form starts from. Callers pass the
// tickers trimmed and upper-cased; min_return is a fraction (0.1 = 10 %).
struct ScanParameters {
    std::vector<std::string> tickers = DEFAULT_TICKERS;
    int min_days = DEFAULT_MIN_DAYS;
    int max_days = DEFAULT_MAX_DAYS;
    double lower_moneyness = DEFAULT_LOWER_MONEYNESS;
    double upper_moneyness = DEFAULT_UPPER_MONEYNESS;
    int max_strikes_per_exp = DEFAULT_MAX_STRIKES_PER_EXP;
    double max_bid_ask_spread = DEFAULT_MAX_BID_ASK_SPREAD;
    double min_return = DEFAULT_MIN_RETURN;
    int min_open_interest = DEFAULT_MIN_OPEN_INTEREST;
    double min_premium = DEFAULT_MIN_PREMIUM;
    double min_strike = DEFAULT_MIN_STRIKE;
    double max_strike = DEFAULT_MAX_STRIKE;
    std::string host = DEFAULT_IB_HOST;
    int port = DEFAULT_IB_PORT;
    std::optional<int> client_id;  // absent: random from 1 to 9999, new for every scan
    int max_contracts = DEFAULT_MAX_CONTRACTS;
    double min_iv_rank = DEFAULT_MIN_IV_RANK;
    // Live only by default; the others let TWS fill in delayed or closing prices.
    MarketDataSetting market_data = MarketDataSetting::Live;
    // Each ticker's IV rank, IV percentile and realised volatility: tick 106 on the stock's
    // quote and its year of daily bars, kept in the history database at `history_db` so that TWS
    // is asked at most once a day (empty: no database, TWS is asked at every scan).
    bool volatility_context = true;
    std::string history_db;
};

// Called on the scanning thread with what the scan is doing and a percentage.
using ProgressCallback = std::function<void(const Message& message, int percent)>;

// A progress report with the counts the progress dialog shows beside the text.
struct ScanProgress : ProgressCounts {
    Message text;
    int percent = 0;
};
using ScanProgressCallback = std::function<void(const ScanProgress&)>;

struct ScanResult {
    PortfolioPtr portfolio;  // never null; empty on failure
    std::optional<Message> error;
};

// The product's scan: the real TWS client in real seconds, today's local date, and the
// "[IB-Scan]" lines on standard output. `result_summary`, if given, is filled in place.
ScanResult scan_ib(const ScanParameters& params, const ProgressCallback& progress_callback = {},
                   ScanSummary* result_summary = nullptr);

// The same scan over any client, with today's date and the log stream given. `detail`, if given,
// gets every report of `progress_callback` with the counts, and also the counts as they change.
ScanResult scan_ib(const ScanParameters& params, IbClient& client, Date today, std::ostream& log,
                   const ProgressCallback& progress_callback = {}, ScanSummary* result_summary = nullptr,
                   const ScanProgressCallback& detail = {});

// A client id from MIN_CLIENT_ID to MAX_CLIENT_ID, drawn anew for every call.
int random_client_id();

// The option record of a freshly qualified put (no quote data yet). Throws MessageError when
// the contract's expiry is not an eight-digit date.
OptionPtr _ib_contract_to_option(const tws::Contract& contract, double spot, Date today);

}  // namespace velmora
