// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The account's book as the program shows it: every position with its figures, for each short
// put what holding, closing or rolling it is worth, and the account's summary values with the
// cash still free. Records shared by reference and compared by value, like the option records.
// No record has a place for an account's number.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/models.h"
#include "core/scanner/ib_scanner.h"
#include "option_ev/ev_params.h"
#include "option_ev/ev_run.h"

namespace velmora {

// What the figures of a short put recommend: the alternative with the larger expected gain over
// holding, or holding when neither gains.
enum class PositionAdvice { Hold, Close, Roll };

// "hold", "close", "roll"
const char* advice_name(PositionAdvice advice);
std::optional<PositionAdvice> parse_advice(std::string_view name);

struct RollCandidate {
    OptionPtr option;      // the put rolled into, sold at its bid (premium = bid), with its quote
    double credit = 0.0;   // its bid less the current put's ask, per share
    double ev_roll = 0.0;  // expected P&L of selling it at its bid under the rules, × |quantity|
    double ev_gain = 0.0;  // ev_close + ev_roll − ev_hold

    bool operator==(const RollCandidate& other) const;
};

struct BookPosition {
    std::string ticker;
    std::string type;                  // "stock", "option", "future", ... (book_figures.h)
    std::optional<std::string> right;  // options: "put" or "call"
    std::optional<double> strike;
    std::optional<Date> expiry;
    double quantity = 0.0;             // negative when short
    double avg_cost = 0.0;             // as TWS gives it: per unit, the multiplier included
    double multiplier = 1.0;           // shares per contract (100 for the usual options)
    std::optional<double> open_premium;  // options: avg_cost / multiplier, per share
    std::optional<double> bid;
    std::optional<double> ask;
    std::optional<double> mid;
    std::optional<double> unrealized_pnl;
    std::optional<int> dte;
    std::optional<double> delta;
    std::optional<double> spot;                // the underlying's price (a stock's own)
    std::optional<double> implied_volatility;
    std::optional<double> capital;             // short puts: strike × multiplier × |quantity|

    // Short puts only.
    OptionPtr option;                   // the put as the expected-value run sees it (premium = open_premium)
    std::optional<double> ev_hold;
    std::optional<double> ev_close;
    std::vector<RollCandidate> rolls;   // those that pay, best first, at most MAX_ROLLS
    std::optional<PositionAdvice> advice;
    std::optional<std::string> ev_error;  // why there is no ev_hold (expired, no price of the underlying)

    bool is_short_put() const;
    bool operator==(const BookPosition& other) const;
};
using BookPositionPtr = std::shared_ptr<BookPosition>;

// The summary values of every account of the login, summed.
struct AccountFigures {
    int accounts = 0;                     // accounts whose values arrived
    std::optional<std::string> currency;  // of the money values; absent when the accounts differ
    std::optional<double> net_liquidation;
    std::optional<double> total_cash_value;
    std::optional<double> available_funds;
    std::optional<double> buying_power;
    std::optional<double> excess_liquidity;
    std::optional<double> full_maint_margin_req;
    std::optional<double> cushion;        // a fraction: excess liquidity / net liquidation
    double short_put_capital = 0.0;       // Σ capital of the short puts
    std::optional<double> free_cash;      // total cash − short_put_capital, both in US dollars

    bool operator==(const AccountFigures&) const = default;
};

// Days from today within which a later expiry may be rolled into: the scanner's window.
struct RollWindow {
    int min_days = DEFAULT_MIN_DAYS;
    int max_days = DEFAULT_MAX_DAYS;

    bool operator==(const RollWindow&) const = default;
};

// What the expected values are computed with: the expected-value page's exit rules and
// simulation settings, its seed, and the window of roll candidates.
struct BookSettings {
    ev::EvParams params = ev::default_ev_params();
    std::uint64_t seed = ev::EV_DEFAULT_SEED;
    RollWindow window;

    bool operator==(const BookSettings&) const = default;
};

inline constexpr const char* BOOK_SOURCE_TWS = "tws";
inline constexpr const char* BOOK_SOURCE_TEST = "test";

struct AccountBook {
    std::string source = BOOK_SOURCE_TWS;  // BOOK_SOURCE_TWS or BOOK_SOURCE_TEST
    BookSettings settings;
    AccountFigures account;
    std::vector<BookPositionPtr> positions;  // short puts first, the riskiest first; then the rest
    std::vector<std::string> notes;          // what could not be read, in the user's language

    bool operator==(const AccountBook& other) const;
};
using AccountBookPtr = std::shared_ptr<AccountBook>;

}  // namespace velmora
