// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scripted stand-in for the TWS client. Time is virtual: wait_for_news() advances it at once
// and lets the scripted quotes change (stock prices per one-second reading, open interest
// arriving after a delay). Contract details, chains and snapshots are answered at once. Every
// call is recorded so tests can check the scan's requests.

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/scanner/ib_client.h"
#include "core/support/number_format.h"

namespace velmora::test {

struct FakeStock {
    long long con_id = 1;
    // The price seen at the first reading (after 1 s), the second (after 2 s), ...
    std::vector<std::optional<double>> prices;
    std::vector<tws::OptionChain> chains;
    // Expiry (YYYYMMDD) and strike of every put that qualifies; empty: every put qualifies.
    std::set<std::pair<std::string, double>> listed;
    // The market data type the readings come as, the last close, and an error that ends the
    // stock's stream at once (e.g. 10089, no subscription).
    int price_type = tws::market_data::LIVE;
    std::optional<double> close;
    std::optional<int> error_code;
};

class FakeIbClient : public IbClient {
public:
    // Script.
    std::string connect_error;  // empty: the connection succeeds
    std::map<std::string, FakeStock> stocks;
    // A request for every put of an expiry fails (IbError) when this says so; the scan then asks
    // for each strike by itself.
    std::function<bool(const tws::Contract&)> expiry_fails;
    // Single contracts whose request fails.
    std::function<bool(const tws::Contract&)> single_fails;
    std::function<tws::Quote(const tws::Contract&)> snapshot;
    // Snapshots that never end: their quotes stay empty and count as timed out.
    std::function<bool(const tws::Contract&)> snapshot_times_out;
    // Open interest of a "101" stream once `elapsed` virtual seconds have passed since it opened.
    std::function<std::optional<double>(const tws::Contract&, double elapsed)> open_interest;
    // Failure given as the answer when the chain of this symbol is asked for.
    std::map<std::string, std::string> chain_failure;
    // Thrown when the chain of this symbol is asked for (e.g. a lost connection).
    std::map<std::string, std::function<void()>> chain_throws;
    // Called before a stream on this contract is cancelled; may throw to fail the cancel.
    std::function<void(const tws::Contract&)> cancel_failure;
    int line_budget = 95;
    // Lines TWS really has for this client; an option stream beyond them is refused (error 101)
    // and the budget drops to the lines then open, as the real client does.
    int tws_lines = 1000;
    // Said through the notice handler at the first wait.
    std::string notice_at_first_wait;
    // Daily bars by symbol and series (what_to_show); a failure, if set, is thrown instead.
    std::map<std::pair<std::string, std::string>, std::vector<tws::HistoricalBar>> history;
    std::function<void(const tws::Contract&, const tws::HistoricalRequest&)> history_failure;
    // The account: positions and summary rows as TWS sends them, and failures of the two
    // requests (thrown instead of answering).
    std::vector<tws::PositionData> positions;
    std::vector<tws::AccountSummaryRow> summary_rows;
    std::function<void()> positions_failure;
    std::function<void()> summary_failure;

    // Record.
    double clock = 0.0;
    int client_id = 0;
    bool disconnected = false;
    std::vector<int> market_data_types;  // every REQ_MARKET_DATA_TYPE, with the requests before it
    std::vector<std::string> calls;      // "connect", "type 3", "stream KO", "snapshot KO 45", ...
    std::vector<std::string> details_requests;  // "KO", "KO 20250115 *" (every strike), "KO 20250115 45"
    std::vector<std::string> streams_opened;    // "KO" for stocks, "KO 20250115 45 101" for options
    std::vector<std::pair<std::string, tws::HistoricalRequest>> history_requests;  // symbol, request
    int cancels = 0;
    int max_open_lines = 0;
    int refused_streams = 0;

    void connect(const std::string&, int, int id) override {
        calls.push_back("connect");
        client_id = id;
        if (!connect_error.empty()) throw IbConnectionError(connect_error);
    }

    std::shared_ptr<const ContractAnswer> req_contract_details(const tws::Contract& c) override {
        auto a = std::make_shared<ContractAnswer>();
        a->done = true;
        const bool every_strike = c.sec_type == "OPT" && c.strike == 0.0;
        details_requests.push_back(c.sec_type == "STK" ? c.symbol
                                   : c.symbol + " " + c.last_trade_date_or_contract_month + " " +
                                         (every_strike ? std::string("*") : format_short(c.strike)));
        if (every_strike && expiry_fails && expiry_fails(c)) {
            a->failure = text_message("Sammelanfrage abgelehnt");
            return a;
        }
        if (!every_strike && c.sec_type == "OPT" && single_fails && single_fails(c)) {
            a->failure = text_message("Einzelanfrage abgelehnt");
            return a;
        }
        auto it = stocks.find(c.symbol);
        if (it == stocks.end()) return a;
        if (c.sec_type == "STK") {
            tws::Contract q = c;
            q.con_id = it->second.con_id;
            a->contracts.push_back(q);
            return a;
        }
        std::set<double> strikes;
        for (const auto& chain : it->second.chains) strikes.insert(chain.strikes.begin(), chain.strikes.end());
        for (double k : strikes) {
            if (!every_strike && k != c.strike) continue;
            const auto& listed = it->second.listed;
            if (!listed.empty() && !listed.count({c.last_trade_date_or_contract_month, k})) continue;
            tws::Contract q = c;
            q.strike = k;
            q.con_id = 1000 + static_cast<long long>(std::llround(k * 100)) +
                       std::stoll(c.last_trade_date_or_contract_month) % 1000 * 100000;
            q.currency = "USD";
            q.multiplier = "100";
            a->contracts.push_back(q);
        }
        return a;
    }

    void req_market_data_type(int type) override {
        calls.push_back("type " + std::to_string(type));
        market_data_types.push_back(type);
    }

    QuoteStream req_mkt_data(const tws::Contract& c, const std::string& generic, bool is_snapshot) override {
        auto q = std::make_shared<tws::Quote>();
        const int id = next_id_++;
        calls.push_back((is_snapshot ? "snapshot " : "stream ") + c.symbol);
        if (c.sec_type == "OPT" && !is_snapshot && static_cast<int>(open_.size()) >= tws_lines) {
            ++refused_streams;
            q->ended = true;
            q->error_code = 101;
            line_budget = std::max(1, static_cast<int>(open_.size()));  // as the real client: never below one
            return {id, q};
        }
        if (is_snapshot) {
            const bool lost = snapshot_times_out && snapshot_times_out(c);
            if (snapshot && !lost) *q = snapshot(c);
            q->ended = true;
            q->timed_out = lost;
            snapshots_sent.push_back(c);
            return {id, q};
        }
        open_[id] = Stream{c, generic, q, clock};
        max_open_lines = std::max(max_open_lines, static_cast<int>(open_.size()));
        streams_opened.push_back(c.sec_type == "STK" ? c.symbol
                                                    : c.symbol + " " + c.last_trade_date_or_contract_month + " " +
                                                          format_short(c.strike) + " " + generic);
        update(open_[id]);
        return {id, q};
    }
    std::vector<tws::Contract> snapshots_sent;

    void cancel_mkt_data(const QuoteStream& s) override {
        ++cancels;
        if (auto it = open_.find(s.req_id); it != open_.end() && cancel_failure) cancel_failure(it->second.contract);
        open_.erase(s.req_id);
    }

    std::shared_ptr<const ChainAnswer> req_sec_def_opt_params(const std::string& symbol, const std::string&,
                                                              const std::string&, long long) override {
        if (auto f = chain_throws.find(symbol); f != chain_throws.end()) f->second();
        auto a = std::make_shared<ChainAnswer>();
        a->done = true;
        if (auto f = chain_failure.find(symbol); f != chain_failure.end()) a->failure = text_message(f->second);
        else a->chains = stocks.at(symbol).chains;
        return a;
    }

    std::vector<tws::HistoricalBar> req_historical_data(const tws::Contract& c,
                                                        const tws::HistoricalRequest& r) override {
        calls.push_back("history " + c.symbol + " " + r.what_to_show);
        history_requests.emplace_back(c.symbol, r);
        if (history_failure) history_failure(c, r);
        const auto it = history.find({c.symbol, r.what_to_show});
        return it == history.end() ? std::vector<tws::HistoricalBar>{} : it->second;
    }

    void wait_for_news(double seconds) override {
        if (waits.empty() && !notice_at_first_wait.empty()) notice(text_message(notice_at_first_wait));
        waits.push_back(seconds);
        clock += seconds;
        for (auto& [id, s] : open_) update(s);
    }
    std::vector<double> waits;

    double now() const override { return clock; }
    double send_delay() const override { return 0.0; }

    std::vector<tws::PositionData> req_positions() override {
        calls.push_back("positions");
        if (positions_failure) positions_failure();
        return positions;
    }

    std::vector<tws::AccountSummaryRow> req_account_summary(const std::string& group,
                                                            const std::vector<std::string>& tags) override {
        std::string list;
        for (const auto& t : tags) list += (list.empty() ? "" : ",") + t;
        calls.push_back("summary " + group + " " + list);
        if (summary_failure) summary_failure();
        return summary_rows;
    }

    int free_market_data_lines() const override {
        return std::max(0, line_budget - static_cast<int>(open_.size()));
    }

    void disconnect() noexcept override { disconnected = true; }

    int open_lines() const { return static_cast<int>(open_.size()); }

private:
    struct Stream {
        tws::Contract contract;
        std::string generic;
        std::shared_ptr<tws::Quote> quote;
        double opened = 0.0;
    };

    void update(Stream& s) {
        const double elapsed = clock - s.opened;
        if (s.contract.sec_type == "STK") {
            const FakeStock& stock = stocks[s.contract.symbol];
            if (stock.error_code) {
                s.quote->error_code = stock.error_code;
                s.quote->ended = true;
                return;
            }
            const auto& prices = stock.prices;
            const auto reading = static_cast<std::size_t>(std::floor(elapsed + 1e-9));
            if (reading >= 1 && reading <= prices.size()) s.quote->last = prices[reading - 1];
            s.quote->last_type = stock.price_type;
            s.quote->close = stock.close;
        } else if (open_interest) {
            if (auto oi = open_interest(s.contract, elapsed)) s.quote->put_open_interest = *oi;
        }
    }

    std::map<int, Stream> open_;
    int next_id_ = 1;
};

}  // namespace velmora::test
