// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_client_calls.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/scanner/market_data_queue.h"
#include "core/scanner/tws/error_codes.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora {

namespace {

// The longest a blocking call sleeps with nothing due; any message wakes it earlier.
constexpr double IDLE_WAKE_SECONDS = 1.0;

// Turns the client's non-blocking requests into blocking calls: send first, then run wait_for_news
// until the shared answers are marked done. Answers fill in only during calls of the client, so
// the loops must keep calling it. wait_until has no time limit of its own and relies on the client
// to end unanswered requests. snapshot_quotes runs its own loop, because it shares out market-data
// lines and repeats refused requests through a MarketDataQueue.
template <typename Done>
void wait_until(IbClient& client, const Done& done) {
    while (!done()) client.wait_for_news(IDLE_WAKE_SECONDS);
}

}  // namespace

void qualify(IbClient& client, std::vector<tws::Contract>& contracts) {
    std::vector<std::shared_ptr<const ContractAnswer>> answers;
    // All requests leave before the first wait, so their answers are awaited together.
    for (const tws::Contract& c : contracts) answers.push_back(client.req_contract_details(c));
    wait_until(client, [&] { return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a->done; }); });
    std::optional<Message> failure;
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        if (answers[i]->failure) {
            // Only the first failure is kept, and it is thrown after the loop so that the
            // remaining contracts still get completed.
            if (!failure) failure = answers[i]->failure;
        } else if (answers[i]->contracts.size() == 1) {
            contracts[i] = answers[i]->contracts.front();
        }
    }
    if (failure) throw IbError(*failure);
}

std::vector<QuotePtr> snapshot_quotes(IbClient& client, const std::vector<tws::Contract>& contracts) {
    std::vector<QuotePtr> quotes(contracts.size());
    MarketDataQueue queue(tws::SNAPSHOT_TIMEOUT_SECONDS);
    for (std::size_t i = 0; i < contracts.size(); ++i) queue.add({i, MarketDataKind::Snapshot});
    std::map<int, std::pair<std::size_t, QuotePtr>> open;  // request id -> contract, quote
    std::size_t done = 0;
    // Fills the slot with an empty quote marked as ended and timed out, so the result holds no
    // null pointer and `done` still reaches the total.
    const auto without_quote = [&](std::size_t i) {
        auto q = std::make_shared<tws::Quote>();
        q->ended = q->timed_out = true;
        quotes[i] = q;
        ++done;
    };
    while (done < contracts.size()) {
        const double now = client.now();
        for (const MarketDataJob& job : queue.lapsed(now)) without_quote(job.index);
        for (auto it = open.begin(); it != open.end();) {
            // Copies, not references: both are still needed after the entry is erased.
            const auto [index, quote] = it->second;
            if (!quote->ended) {
                ++it;
                continue;
            }
            // Erased before the refusal is handled, so that `!open.empty()` tells the queue
            // whether other snapshots are still running.
            it = open.erase(it);
            if (quote->error_code == tws::code::MAX_TICKERS_REACHED) {
                if (!queue.refused({index, MarketDataKind::Snapshot}, now, !open.empty())) without_quote(index);
                continue;
            }
            quotes[index] = quote;
            ++done;
        }
        if (done == contracts.size()) break;
        // Sends at most one request per pass and then starts over, so lapsed jobs and ended quotes
        // are looked at between sends.
        if (client.send_delay() <= 0.0)
            if (const auto job = queue.next(now, client.free_market_data_lines())) {
                const QuoteStream s = client.req_mkt_data(contracts[job->index], "", true);
                queue.sent(*job, now);
                open[s.req_id] = {job->index, s.quote};
                continue;
            }
        double wait = IDLE_WAKE_SECONDS;
        // With a wake time of 10.3 and now at 10.0, the wait is at most 0.3 seconds; a wake time
        // already past gives 0.
        if (const auto wake = queue.wake()) wait = std::min(wait, std::max(0.0, *wake - now));
        if (!queue.empty()) wait = std::min(wait, std::max(client.send_delay(), 0.0));
        client.wait_for_news(wait);
    }
    return quotes;
}

std::vector<tws::OptionChain> option_chains(IbClient& client, const std::string& underlying_symbol,
                                            const std::string& fut_fop_exchange, const std::string& underlying_sec_type,
                                            long long underlying_con_id) {
    const auto answer = client.req_sec_def_opt_params(underlying_symbol, fut_fop_exchange, underlying_sec_type,
                                                      underlying_con_id);
    wait_until(client, [&] { return answer->done; });
    if (answer->failure) throw IbError(*answer->failure);
    return answer->chains;
}

}  // namespace velmora
