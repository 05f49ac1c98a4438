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
//
// With the volatility context, the price stream also asks for the stock's implied volatility
// (generic tick 106, tick 24). The price is read exactly as without it; should TWS refuse the
// tick list (error 321), the stock is quoted again without it at once. A stream whose tick 24 has
// not come when the price is read stays open for it, beside the ticker's next steps, until it
// comes or IV_TICK_WAIT_SECONDS after the stream opened.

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
// Tick 24 is waited for no longer than the price itself may take.
inline constexpr double IV_TICK_WAIT_SECONDS = 2.0 * STOCK_QUOTE_WAIT_SECONDS;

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
    // When advance() or look_at_iv_tick() may next move on without any answer arriving (the
    // price wait, the wait for tick 24).
    std::optional<double> wake() const;
    // Takes tick 24 from a stream kept open for it, and closes the stream once it came or its
    // time is up, or at once with `stop`. Called after the ticker is done, too.
    void look_at_iv_tick(IbClient& client, bool stop = false);

    Stage stage() const { return stage_; }
    bool done() const { return stage_ == Stage::Done; }
    bool holds_line() const {
        return (stage_ == Stage::Price && price_stream_.quote != nullptr) || iv_stream_.quote != nullptr;
    }
    const std::string& symbol() const { return symbol_; }
    // The qualified stock, once the stage is past Stock.
    const tws::Contract& stock() const { return stock_; }
    // Tick 24 as it came (absent when it did not, or TWS refused it); final once !iv_tick_pending().
    std::optional<double> iv_tick() const { return iv_tick_; }
    bool iv_tick_pending() const { return iv_stream_.quote != nullptr; }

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
    std::string price_ticks_;  // the price stream's generic tick list
    QuoteStream iv_stream_;    // the price stream, kept open for tick 24
    double iv_until_ = 0.0;
    std::optional<double> iv_tick_;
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
