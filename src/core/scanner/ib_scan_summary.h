// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan summary (`result_summary`) that a scan fills in place, and the "[IB-Scan]" console
// lines written from it. Every member may be absent, depending on how the scan ended.

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/model/volatility.h"
#include "core/support/message.h"
#include "core/support/message_text.h"

namespace velmora {

// Reasons are messages (MessageCode::Filter..., Skip...). The maps iterate in the byte order of
// the reasons' German texts, which is the order the summary, the log and the report use
// ("Bid < min. Prämie" before "kein Bid").
using FilterReasons = std::map<Message, int, FixedTextOrder>;
using FilterDetails = std::map<Message, std::vector<Message>, FixedTextOrder>;
using SkippedTicker = std::pair<std::string, Message>;  // ticker, reason

// The price a scan used for an underlying and the kind of data it was ("Live", "Verzögert",
// "Schlusskurs").
struct UnderlyingPrice {
    std::string ticker;
    double price = 0.0;
    std::string source;
    bool operator==(const UnderlyingPrice&) const = default;
};

struct ScanSummary {
    std::optional<std::vector<std::string>> loaded;
    std::optional<std::vector<SkippedTicker>> skipped;
    std::optional<int> n_qualified;
    std::optional<int> n_with_market_data;
    std::optional<int> n_after_filter;
    // Contracts whose snapshot quote did not end within the client's time limit.
    std::optional<int> n_without_quotes;
    // Qualified contracts beyond max_contracts, which got no quotes, and the tickers that lost
    // some or all of theirs to the cap, in ticker order. Absent when the cap dropped nothing.
    std::optional<int> n_beyond_cap;
    std::optional<std::vector<std::string>> tickers_beyond_cap;
    // Contracts TWS returned that were not the ones asked for, dropped; absent when there were none.
    std::optional<int> n_rejected_contracts;
    std::optional<FilterReasons> filter_reasons;
    std::optional<FilterDetails> filter_details;
    // Only when the scan asked for more than live data: the setting's name ("delayed", ...), the
    // price of every underlying with its kind, and how many passing options came with each kind.
    std::optional<std::string> market_data;
    std::optional<std::vector<UnderlyingPrice>> underlying_prices;
    std::optional<std::map<std::string, int>> data_sources;
    // Why no option came with a price, and what to change; absent when options were quoted or
    // nothing more can be asked for.
    std::optional<Message> market_data_hint;
    // Where the scan's time went, in seconds from the first request of a step to the last answer
    // ("connect", "stocks", "chains", "qualification", "quotes", "open_interest", "total"); the
    // steps of different tickers overlap.
    std::optional<std::map<std::string, double>> phase_seconds;
    // The volatility context of every ticker that got a price, in ticker order, and what went
    // wrong with the history database (said once; the scan went on without stored history).
    std::optional<std::vector<TickerVolatility>> volatility;
    std::optional<Message> history_problem;

    bool has_any_member() const;
    bool operator==(const ScanSummary&) const = default;
};

inline constexpr const char* SCAN_LOG_PREFIX = "[IB-Scan]";

// "12 Kontrakte ohne Kursdaten innerhalb von 30 s": the contracts whose snapshot did not end in time.
Message without_quotes_message(int n);

// "P10, P11, P12: 232 Kontrakte über dem Limit von 500 nicht abgefragt – Max. Kontrakte erhöhen";
// absent when the cap dropped nothing. The limit is the number of contracts that got quotes.
std::optional<Message> beyond_cap_message(const ScanSummary& summary);

// "3 Kontrakte von TWS verworfen, die nicht den angefragten entsprachen (...)"; absent without any.
std::optional<Message> rejected_contracts_message(const ScanSummary& summary);

// The log after the filter chain (in German): counts, the reasons with their counts, and the
// example lines of every reason with "... und N weitere" for drops beyond the examples.
void write_filter_log(std::ostream& log, const ScanSummary& summary);

// One "[IB-Scan]" line.
void write_log_line(std::ostream& log, const Message& message);

}  // namespace velmora
