// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work of the live scan on one ticker, from the stock's contract to its qualified puts: the
// stock's contract, its price from a streaming quote, its option chain, and one request per kept
// expiry for every put of that expiry (a failed one falls back to one request per strike). Each
// step sends its requests and returns; the scan drives many tickers side by side and lets each
// look at its answers after every batch of incoming messages.
//
// Waits end when TWS has answered: the price as soon as the quote is a full market (else at the
// readings after 1 and 2 seconds), the chain and the contracts at their ends. The chain is asked
// for only once every ticker before has finished (`may_ask_for_chain`), so a failure that ends
// the scan finds the tickers before it done, as when the tickers were worked one by one.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "core/scanner/ib_client.h"
#include "core/support/message.h"

namespace velmora {

struct ScanParameters;

inline const Message SKIP_CONNECTION_FAILED{MessageCode::SkipConnectionFailed};
inline const Message SKIP_NOT_FOUND{MessageCode::SkipNotFound};
inline const Message SKIP_NO_MARKET_DATA{MessageCode::SkipNoLiveMarketData};
// The same when the scan also takes delayed or closing prices.
inline const Message SKIP_NO_MARKET_DATA_AT_ALL{MessageCode::SkipNoMarketData};
inline const Message SKIP_NO_CHAIN{MessageCode::SkipNoChain};

// The stock's price is read after this long, and once more after twice this long when it was not
// valid; a full market (bid, ask and a last price between them) is read at once.
inline constexpr double STOCK_QUOTE_WAIT_SECONDS = 1.0;

class TickerScan {
public:
    enum class Stage { Stock, Price, Chain, Contracts, Done };

    TickerScan(std::string symbol, const ScanParameters& params, Date today);

    // Sends the next request of this ticker if it has one ready and what it needs is free:
    // `may_open_line` for the price stream, `may_ask_for_chain` for the chain. True when it sent.
    bool send_next(IbClient& client, bool may_open_line, bool may_ask_for_chain);
    // Looks at the answers that arrived. Throws for a failure that ends the whole scan (a chain
    // refused or unanswered, an expiry that is not a date); a lost connection propagates.
    void advance(IbClient& client);
    // When advance() may next move on without any answer arriving (the price wait).
    std::optional<double> wake() const;

    Stage stage() const { return stage_; }
    bool done() const { return stage_ == Stage::Done; }
    bool holds_line() const { return stage_ == Stage::Price && price_stream_.quote != nullptr; }
    const std::string& symbol() const { return symbol_; }

    // When done: the reason it was skipped with the progress text, or its qualified puts.
    struct Skip {
        Message reason;
        Message report;
    };
    const std::optional<Skip>& skip() const { return skip_; }
    const std::vector<tws::Contract>& contracts() const { return contracts_; }
    const std::vector<OptionPtr>& options() const { return options_; }
    // The price used and the kind of data it came as.
    std::optional<double> price() const { return price_ ? std::optional<double>(price_->value) : std::nullopt; }
    int price_type() const { return price_ ? price_->type : tws::market_data::LIVE; }
    // Contracts TWS returned that were not what was asked for (another symbol, a call, another
    // expiry, an absurd strike).
    int rejected() const { return rejected_; }
    // Subscription refusals seen on the stock's quote (error code -> count).
    const std::map<int, int>& refusals() const { return refusals_; }

    // Clock times of the steps, for the scan's phase times.
    struct Times {
        std::optional<double> stock_sent, priced, chain_sent, chain_answered, contracts_sent, contracts_answered;
    };
    const Times& times() const { return times_; }

private:
    struct Expiry {
        Date date;
        std::string compact;
        std::vector<double> strikes;  // nearest to the price first, capped
        std::shared_ptr<const ContractAnswer> all;
        std::vector<std::shared_ptr<const ContractAnswer>> single;  // one per strike, after a failure of `all`
        bool single_sent = false;
    };

    bool live_only() const;
    void read_price(IbClient& client);
    void take_chain();
    void finish_contracts();
    void skip_as(const Message& reason, MessageCode report);
    tws::Contract put(const Expiry& e, double strike) const;

    std::string symbol_;
    const ScanParameters& p_;
    Date today_;
    Stage stage_ = Stage::Stock;
    std::shared_ptr<const ContractAnswer> stock_answer_;
    tws::Contract stock_;
    QuoteStream price_stream_;
    double price_opened_ = 0.0;
    std::optional<tws::TypedPrice> price_;
    double lower_ = 0.0, upper_ = 0.0;
    std::shared_ptr<const ChainAnswer> chain_answer_;
    std::vector<Expiry> expiries_;
    std::size_t expiries_sent_ = 0;
    std::optional<Skip> skip_;
    std::vector<tws::Contract> contracts_;
    std::vector<OptionPtr> options_;
    std::map<int, int> refusals_;
    int rejected_ = 0;
    Times times_;
};

// The errors by which TWS says the account lacks a market data subscription.
bool is_subscription_code(int code);

}  // namespace velmora
