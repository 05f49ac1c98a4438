// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The market the simulator plays: its tickers with spot prices and volatilities, how some of
// them fail, the option chains (expirations relative to today, strikes around the spot) and
// Black-Scholes quotes for every listed option. Read from a small JSON file or built in.

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"

namespace velmora::sim {

// How a ticker misbehaves, for trying the scan's failure paths.
enum class Fault {
    None,
    Unknown,             // error 200 for the stock
    NoMarketData,        // error 354 for the stock's quote
    NoChain,             // option chains only on CBOE, none on SMART
    NoOptionData,        // error 354 for every option quote
    CloseConnection,     // the socket closes mid-message when the chain is asked for
    ConnectivityLost,    // error 1100 when the chain is asked for
    MalformedMessage,    // an undecodable message when the chain is asked for
    SentinelPrices,      // option bids, their sizes and open interest sent as IB's unset double
    NoSnapshotAnswer,    // option snapshots get no tick and no end (an overloaded gateway)
    // Hostile answers, each bounded or checked by the client:
    InsaneValues,         // option quotes with a delta of 5, a bid above the ask and the strike, greeks of 1e300
    WrongSymbol,          // option contracts come back under the symbol ZZZ
    CallForPut,           // option contracts come back as calls
    RepeatedExpiry,       // the SMART chain names its first expiry 5,000 times
    EndlessContractData,  // requests for every put of an expiry get 200 kB answers without end
    EndlessChain,         // the chain request gets chain messages without end
    HugeMessage,          // the chain request gets a message of almost 16 MB
};

// From the count-th message with this id on, the simulator answers nothing at all (the socket
// stays open), or, when `only_that_message`, nothing to messages with this id.
struct Silence {
    int message = 0;
    int count = 1;
    bool only_that_message = false;
};

// At the count-th message with this id TWS loses IB's servers (error 1100) and holds every
// answer; after `restore_after_seconds` it says 1102 and sends them, or 1101 and drops them.
// `restore_code` 0: it never comes back.
struct ConnectivityBlip {
    int message = 0;
    int count = 1;
    double restore_after_seconds = 3.0;
    int restore_code = 1102;
};

// From the first option-chain request on, TWS loses IB's servers (error 1100) for `down_seconds`,
// holding every answer, comes back (1102) for `up_seconds`, and so on.
struct Flapping {
    double down_seconds = 25.0;
    double up_seconds = 2.0;
};

// What goes wrong when the account is asked for, for trying the failure paths of reading it.
enum class AccountFault {
    None,
    PositionsNoEnd,            // the positions come, their end marker never does
    PositionsNotAvailable,     // notice 2151 instead of the positions (TWS cut off from IB)
    PositionsCloseConnection,  // the socket closes mid-message when the positions are asked for
    PositionsMalformed,        // an undecodable message instead of the positions
    SummaryNoEnd,              // the summary rows come, their end marker never does
    SummaryRefused,            // error 322 for the summary request
};

// One position of an account of the login. `expiry` is YYYYMMDD (options only).
struct SimPosition {
    std::string account;
    std::string symbol;
    std::string sec_type = "OPT";
    std::string right = "P";
    double strike = 0.0;
    std::string expiry;
    double quantity = 0.0;
    double avg_cost = 0.0;  // per unit, the multiplier included, as TWS gives it
};

// The summary values of one account: tag -> value as TWS writes it.
struct SimAccountSummary {
    std::string account;
    std::string currency = "USD";
    std::map<std::string, std::string> values;
};

struct SimAccount {
    std::vector<SimPosition> positions;
    std::vector<SimAccountSummary> summaries;
    AccountFault fault = AccountFault::None;
};

struct Ticker {
    std::string symbol;
    double spot = 0.0;
    double volatility = 0.0;
    long long con_id = 0;
    Fault fault = Fault::None;
};

struct OptionQuote {
    double price = 0.0;  // model value
    double bid = -1.0;   // -1: no bid
    double ask = 0.0;
    double implied_vol = 0.0;
    double delta = 0.0;
    double gamma = 0.0;
    double vega = 0.0;
    double theta = 0.0;
};

// How TWS answers one market-data request, given the account, the hour and the market data
// type the client asked for (REQ_MARKET_DATA_TYPE, live when it asked for none).
struct Serving {
    int refusal = 0;              // an error that ends the request instead of data (10089), or 0
    bool delayed_notice = false;  // error 10167 ("displaying delayed market data") before the data
    int type = 1;                 // the MARKET_DATA_TYPE announced
    bool delayed_ticks = false;   // ticks 66-76 and 80-83 instead of their live twins
    bool close_only = false;      // no bid, ask or greeks: only the close
};

struct Market {
    int server_version = 178;
    // The hour and the account: after the close live data end without bid and ask; data the
    // account has no subscription for comes only delayed, when asked for.
    bool market_closed = false;
    bool stocks_subscribed = true;
    bool options_subscribed = true;
    // Data without a subscription comes delayed even to live requests (10167, then type 3), as
    // some TWS settings do, instead of being refused.
    bool delayed_anyway = false;
    double snapshot_end_seconds = 2.0;
    double open_interest_delay_seconds = 0.5;
    // Contracts a second in the answers to option requests without a strike (TWS throttles them).
    double contract_details_per_second = 250.0;
    std::string account = "DU1234567";
    int max_market_data_lines = 100;
    std::optional<Silence> silence;
    std::optional<ConnectivityBlip> blip;
    std::optional<Flapping> flapping;
    // Historical data: whether the account may see it (without, every request draws error 162
    // "No market data permissions"), and how long an answer takes.
    bool historical_data_permission = true;
    double history_delay_seconds = 0.2;
    // A TWS that refuses generic tick 106 on a stock's quote (error 321 ends the request).
    bool refuse_implied_vol_tick = false;
    std::map<std::string, Ticker> tickers;
    SimAccount book;
    Date today{};

    const Ticker* find(const std::string& symbol) const;
    const Ticker* find_by_con_id(long long con_id) const;

    // Expirations as YYYYMMDD: the Fridays of the next ten weeks, then the monthly third Fridays
    // up to a year out.
    std::vector<std::string> expirations() const;
    // Every strike listed for the ticker, ascending.
    std::vector<double> strikes(const Ticker& t) const;
    // Weekly expirations list only the strikes near the spot; monthly ones list them all.
    bool lists(const Ticker& t, const std::string& expiry, double strike) const;
    long long option_con_id(const Ticker& t, const std::string& expiry, double strike, const std::string& right) const;
    // The first listed expiration at least `days` away (the last one when none is).
    std::string expiry_at_least(int days) const;
    OptionQuote quote(const Ticker& t, const std::string& expiry, double strike, const std::string& right) const;
    long long open_interest(const Ticker& t, const std::string& expiry, double strike, const std::string& right) const;
    Serving serving(bool option, int requested_type) const;
};

// OCC symbol: root padded to 6, YYMMDD, right, strike in thousandths padded to 8.
std::string occ_symbol(const std::string& symbol, const std::string& expiry, const std::string& right, double strike);

// The built-in market: a dozen large US stocks, none failing, and an account holding short puts
// on four of them (one in the money), a long put and a stock position.
Market default_market(Date today);
// Reads a market file; nothing and an error text when it is unusable. Keys: "server_version",
// "snapshot_end_seconds", "open_interest_delay_seconds", "max_market_data_lines",
// "silent_from": {"message", "count", "only_that_message"}, "connectivity_blip": {"message",
// "count", "restore_after_seconds", "restore_code"}, "contract_details_per_second", "delayed_anyway",
// "connectivity_flapping": {"down_seconds", "up_seconds"}, "market_closed", "subscription" ("all",
// "stocks" or "none"), "historical_data" ("all" or "none"), "history_delay_seconds",
// "refuse_implied_vol_tick", "tickers": an object from symbol to {"spot", "volatility", "fail"},
// and "account": the account's number as text, or the book {"id", "positions", "summary",
// "fail"} (sim_account.h). Without a book the account holds nothing.
std::optional<Market> load_market(const QString& path, Date today, QString* error);

}  // namespace velmora::sim
