// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scan over the scripted client: a stock with one chain, option quotes, and one call of
// scan_ib that keeps result, summary, progress and log.

#include <chrono>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/scanner/ib_scanner.h"
#include "core/support/message_text.h"
#include "fake_ib_client.h"

namespace velmora::test {

inline const Date TODAY{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{1}};
// TODAY plus 14 days in the compact form the chains use; the two must be changed together.
inline const std::string IN_14_DAYS = "20250115";

inline tws::OptionChain chain(const std::string& exchange, std::vector<std::string> expirations, std::vector<double> strikes) {
    tws::OptionChain c;
    c.exchange = exchange;
    c.expirations = std::move(expirations);
    c.strikes = std::move(strikes);
    return c;
}

inline FakeStock stock(double price, std::vector<double> strikes, std::vector<std::string> expirations = {IN_14_DAYS}) {
    FakeStock s;
    // A single price arrives with the reading after one second. Later readings lie past the end of
    // the list and leave it in place, so the price then stays constant.
    s.prices = {price};
    s.chains = {chain("SMART", std::move(expirations), std::move(strikes))};
    return s;
}

// The default delta is negative because these quotes stand for puts. Last price, close and open
// interest are not set here.
inline tws::Quote quote(double bid, double ask, double delta = -0.25) {
    tws::Quote q;
    q.bid = bid;
    q.ask = ask;
    q.bid_size = 10;
    q.ask_size = 10;
    tws::OptionComputation model;
    model.delta = delta;
    model.implied_vol = 0.3;
    q.model_computation = model;
    return q;
}

// Every option: bid 1.00 / ask 1.05, open interest 500 one second after subscribing.
inline void default_market_data(FakeIbClient& c) {
    // The client marks the returned quote as ended by itself, so it need not be set here.
    c.snapshot = [](const tws::Contract&) { return quote(1.00, 1.05); };
    // The elapsed time counts from the opening of each stream. At 0 seconds nothing is returned
    // and the quote keeps no open interest, so a scan has to wait before it sees the 500.
    c.open_interest = [](const tws::Contract&, double elapsed) -> std::optional<double> {
        return elapsed >= 1.0 ? std::optional<double>(500) : std::nullopt;
    };
}

struct ScanRun {
    ScanResult result;
    ScanSummary summary;
    std::vector<std::pair<std::string, int>> progress;
    std::vector<Message> progress_messages;
    std::string log;
};

// The client is not reset: a second run on the same one continues its clock and adds to its
// recorded calls.
inline ScanRun run(FakeIbClient& client, ScanParameters p) {
    // An id set by the caller is kept; otherwise a fixed one makes the recorded client_id
    // predictable.
    if (!p.client_id) p.client_id = 7;
    ScanRun r;
    std::ostringstream log;
    r.result = scan_ib(
        p, client, TODAY, log,
        [&](const Message& m, int pct) {
            r.progress.emplace_back(render_message(m), pct);
            // Kept at the same index as the rendered text, so a test can check the message itself
            // apart from its wording.
            r.progress_messages.push_back(m);
        },
        &r.summary);
    r.log = log.str();
    return r;
}

inline ScanParameters params(std::vector<std::string> tickers) {
    ScanParameters p;
    p.tickers = std::move(tickers);
    return p;
}

}  // namespace velmora::test
