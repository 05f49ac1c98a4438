// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_ticker_scan.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "core/scanner/ib_sanity.h"
#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/error_codes.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

// Takes one ticker through its requests and answers as a state machine that does not wait. Each
// send_next call sends at most one request for the current stage, and advance reads what has
// arrived and moves the stage on, so a caller alternates the two until the stage is Done. Answers
// are shared objects that fill in later, which is why they are tested afresh on every call. A
// ticker ends with a skip reason or with parallel lists of contracts and options, which can be
// empty; a failed chain or an unreadable expiry is thrown instead.
constexpr int PRICE_DECIMALS = 2;
// Strikes of a chain and of a contract are the same number written twice; allow for the text.
constexpr double STRIKE_TOLERANCE = 1e-6;

bool valid_price(double p) { return !std::isnan(p) && p > 0.0; }

std::optional<tws::TypedPrice> valid_market_price(const tws::Quote& q) {
    const std::optional<tws::TypedPrice> p = q.typed_market_price();
    if (!p || !valid_price(p->value)) return std::nullopt;
    return p;
}

// Cuts the digits out of the dashed form by position, so 2025-03-21 becomes 20250321. It relies on
// format_date padding the month and day to two digits.
std::string compact_date(Date d) {
    const std::string dashed = format_date(d);
    return dashed.substr(0, 4) + dashed.substr(5, 2) + dashed.substr(8, 2);
}

// A null pointer means the request was not sent yet and counts as unanswered. A request that
// finished with a failure does count as answered, so callers look at `failure` separately.
bool answered(const std::shared_ptr<const ContractAnswer>& a) { return a && a->done; }

}  // namespace

bool is_subscription_code(int code) {
    return code == tws::code::NOT_SUBSCRIBED || code == tws::code::NEEDS_API_SUBSCRIPTION ||
           code == tws::code::PART_NOT_SUBSCRIBED || code == tws::code::PART_NEEDS_API_SUBSCRIPTION ||
           code == tws::code::DELAYED_DATA_NOT_ENABLED;
}

// The parameters are held by reference, so they must outlive this object.
TickerScan::TickerScan(std::string symbol, const ScanParameters& params, Date today)
    : symbol_(std::move(symbol)), p_(params), today_(today) {}

bool TickerScan::live_only() const { return p_.market_data == MarketDataSetting::Live; }

// A strike of 0.0 leaves the strike open, so one request returns all the puts of the expiry.
tws::Contract TickerScan::put(const Expiry& e, double strike) const {
    tws::Contract c;
    c.symbol = symbol_;
    c.sec_type = tws::SEC_TYPE_OPTION;
    c.last_trade_date_or_contract_month = e.compact;
    c.strike = strike;
    c.right = tws::RIGHT_PUT;
    c.exchange = tws::EXCHANGE_SMART;
    return c;
}

bool TickerScan::send_next(IbClient& client, bool may_open_line, bool may_ask_for_chain) {
    switch (stage_) {
        case Stage::Stock:
            // The stored answer pointer doubles as the mark that the request was sent, which keeps
            // repeated calls from sending it again.
            if (stock_answer_) return false;
            stock_.symbol = symbol_;
            stock_.sec_type = tws::SEC_TYPE_STOCK;
            stock_.exchange = tws::EXCHANGE_SMART;
            stock_.currency = tws::CURRENCY_USD;
            times_.stock_sent = client.now();
            stock_answer_ = client.req_contract_details(stock_);
            return true;
        case Stage::Price:
            if (price_stream_.quote || !may_open_line) return false;
            price_stream_ = client.req_mkt_data(stock_, "", false);
            price_opened_ = client.now();
            return true;
        case Stage::Chain:
            if (chain_answer_ || !may_ask_for_chain) return false;
            times_.chain_sent = client.now();
            chain_answer_ = client.req_sec_def_opt_params(symbol_, "", tws::SEC_TYPE_STOCK, stock_.con_id);
            return true;
        case Stage::Contracts:
            // Every expiry gets its whole-expiry request before any fallback request for a single
            // strike goes out.
            if (expiries_sent_ < expiries_.size()) {
                Expiry& e = expiries_[expiries_sent_++];
                if (!times_.contracts_sent) times_.contracts_sent = client.now();
                e.all = client.req_contract_details(put(e, 0.0));
                return true;
            }
            // The size of `single` is the index of the next strike to ask for: with three strikes
            // and one request sent, strikes[1] is next. Expiries that are still pending, succeeded
            // or have all their strikes asked for are passed over.
            for (Expiry& e : expiries_) {
                if (!answered(e.all) || !e.all->failure || e.single.size() == e.strikes.size()) continue;
                e.single.push_back(client.req_contract_details(put(e, e.strikes[e.single.size()])));
                return true;
            }
            return false;
        case Stage::Done:
            return false;
    }
    return false;
}

// A call moves on by at most one stage, because each new stage first needs a request from
// send_next before its test here can pass.
void TickerScan::advance(IbClient& client) {
    if (stage_ == Stage::Stock && answered(stock_answer_)) {
        // Refused, unknown or ambiguous: not tradable under this symbol.
        if (stock_answer_->failure || stock_answer_->contracts.size() != 1) {
            skip_as(SKIP_NOT_FOUND, MessageCode::ScanTickerNotFound);
            return;
        }
        // The full contract from TWS replaces the one built for the request, as the chain request
        // needs its con_id.
        stock_ = stock_answer_->contracts.front();
        stage_ = Stage::Price;
    }
    if (stage_ == Stage::Price && price_stream_.quote) {
        const tws::Quote& q = *price_stream_.quote;
        const double now = client.now();
        // For a stream opened at 10.0, a valid price is taken from 11.0 on, and at 12.0 the quote
        // is read whatever it holds, which may skip the ticker. A full market or an ended quote is
        // read without waiting.
        const bool first_reading = now >= price_opened_ + STOCK_QUOTE_WAIT_SECONDS && valid_market_price(q);
        if (q.full_market() || first_reading || q.ended || now >= price_opened_ + 2.0 * STOCK_QUOTE_WAIT_SECONDS)
            read_price(client);
    }
    if (stage_ == Stage::Chain && chain_answer_ && chain_answer_->done) {
        times_.chain_answered = client.now();
        if (chain_answer_->failure) throw IbError(*chain_answer_->failure);
        take_chain();
    }
    if (stage_ == Stage::Contracts && expiries_sent_ == expiries_.size()) {
        const bool all_answered = std::all_of(expiries_.begin(), expiries_.end(), [](const Expiry& e) {
            if (!answered(e.all)) return false;
            if (!e.all->failure) return true;
            // The sizes must match too: the fallback requests go out one per call, so those sent
            // so far may all be answered while some strikes have not been asked for.
            return e.single.size() == e.strikes.size() &&
                   std::all_of(e.single.begin(), e.single.end(), [](const auto& a) { return answered(a); });
        });
        if (all_answered) {
            times_.contracts_answered = client.now();
            finish_contracts();
        }
    }
}

void TickerScan::read_price(IbClient& client) {
    const tws::Quote& q = *price_stream_.quote;
    price_ = valid_market_price(q);
    // The closing price is the last resort, used only when the settings allow more than live data,
    // and it is marked as frozen so that it is not reported as live.
    if (!price_ && !live_only() && q.close && valid_price(*q.close))
        price_ = tws::TypedPrice{*q.close, tws::market_data::FROZEN};
    // An implausible price is treated like a missing one, so the ticker is skipped instead of
    // getting a strike window built on it.
    if (price_ && !plausible_spot(price_->value)) price_.reset();
    // At most one refusal is counted per ticker: the error code goes first, and the notice counts
    // only if the error was not about a subscription.
    for (const std::optional<int>& code : {q.error_code, q.notice_code})
        if (code && is_subscription_code(*code)) {
            ++refusals_[*code];
            break;
        }
    // The price is read once; the line is worth more to the option requests than an open stream.
    ignoring_refusal([&] { client.cancel_mkt_data(price_stream_); });
    // `q` refers into the stream that is cleared here, so nothing below may read it.
    price_stream_ = {};
    times_.priced = client.now();
    if (!price_) {
        if (live_only())
            skip_as(SKIP_NO_MARKET_DATA, MessageCode::ScanNoLiveMarketData);
        else
            skip_as(SKIP_NO_MARKET_DATA_AT_ALL, MessageCode::ScanNoMarketData);
        return;
    }
    // With a price of 50.00 and moneyness from 0.7 to 1.0 the window runs from 35.00 to 50.00, and
    // take_chain includes both ends.
    lower_ = round_half_even(price_->value * p_.lower_moneyness, PRICE_DECIMALS);
    upper_ = round_half_even(price_->value * p_.upper_moneyness, PRICE_DECIMALS);
    stage_ = Stage::Chain;
}

void TickerScan::take_chain() {
    const auto& chains = chain_answer_->chains;
    const auto smart = std::find_if(chains.begin(), chains.end(),
                                    [](const tws::OptionChain& c) { return c.exchange == tws::EXCHANGE_SMART; });
    if (smart == chains.end()) {
        skip_as(SKIP_NO_CHAIN, MessageCode::ScanNoChain);
        return;
    }
    // Every expiry is read before any contract is asked for, so a chain with a bad one ends the
    // scan before anything of this ticker was sent.
    std::vector<Date> kept;
    std::set<std::string> seen;
    for (const std::string& text : smart->expirations) {
        if (!seen.insert(text).second) continue;  // a repeated expiry is the same expiry
        const std::optional<Date> expiry = parse_date(text);
        if (!expiry) throw MessageError({MessageCode::ScanInvalidChainExpiry, {{"text", text}, {"symbol", symbol_}}});
        // Both ends of the day range are included: with 14 and 50, expiries exactly 14 and 50 days
        // away are kept.
        const int days = days_between(today_, *expiry);
        if (days >= p_.min_days && days <= p_.max_days) kept.push_back(*expiry);
    }
    const double S = price_->value;
    // A setting of 250 becomes 100 and a negative one becomes 0. With 0 no expiry keeps a strike,
    // and the ticker finishes without asking for contracts.
    const int cap = std::clamp(p_.max_strikes_per_exp, 0, MAX_STRIKES_PER_EXP_CAP);
    std::vector<double> window;
    // A strike listed twice would otherwise take two places under the cap and yield the same
    // option twice.
    std::set<double> distinct;
    for (double s : smart->strikes)
        if (s >= lower_ && s <= upper_ && s >= p_.min_strike && s <= p_.max_strike && distinct.insert(s).second)
            window.push_back(s);
    for (const Date expiry : kept) {
        std::vector<double> strikes = window;
        // Nearest to the price first, so that the cap drops the farthest strikes: at a price of 50
        // with a cap of 2, strikes 40, 45, 48 and 50 leave 50 and 48.
        std::stable_sort(strikes.begin(), strikes.end(),
                         [S](double a, double b) { return std::abs(a - S) < std::abs(b - S); });
        if (static_cast<int>(strikes.size()) > cap) strikes.resize(static_cast<std::size_t>(cap));
        if (strikes.empty()) continue;
        expiries_.push_back(Expiry{expiry, compact_date(expiry), std::move(strikes), nullptr, {}, false});
    }
    // With nothing left to ask for, the ticker is done without a skip reason, just with empty
    // lists.
    stage_ = expiries_.empty() ? Stage::Done : Stage::Contracts;
}

void TickerScan::finish_contracts() {
    const double S = price_->value;
    for (const Expiry& e : expiries_) {
        // Rejected contracts are counted here, once each; counting them in the strike loop below
        // would add the same contract again for every strike.
        if (!e.all->failure)
            for (const tws::Contract& c : e.all->contracts) rejected_ += !is_requested_put(c, symbol_, e.compact, today_);
        // The index serves both `strikes` and `single`; advance calls this only when the two are
        // equally long for an expiry whose joint request failed.
        for (std::size_t i = 0; i < e.strikes.size(); ++i) {
            std::optional<tws::Contract> found;
            if (!e.all->failure) {
                // The puts of the expiry: a strike with exactly one contract qualifies; with
                // several it is ambiguous, as its own request would be.
                int matches = 0;
                for (const tws::Contract& c : e.all->contracts)
                    if (std::abs(c.strike - e.strikes[i]) <= STRIKE_TOLERANCE && is_requested_put(c, symbol_, e.compact, today_)) {
                        ++matches;
                        found = c;
                    }
                if (matches != 1) found.reset();
            } else if (!e.single[i]->failure && e.single[i]->contracts.size() == 1) {
                found = e.single[i]->contracts.front();
                if (!is_requested_put(*found, symbol_, e.compact, today_)) {
                    ++rejected_;
                    found.reset();
                }
            }
            if (!found || found->con_id == 0) continue;
            // The conversion can throw, so it comes before the contract is stored, and both lists
            // get their entry at the same index.
            options_.push_back(_ib_contract_to_option(*found, S, today_));
            contracts_.push_back(*found);
        }
    }
    stage_ = Stage::Done;
}

// Callers must return right after this, or later code could overwrite the Done stage, as the end
// of read_price would.
void TickerScan::skip_as(const Message& reason, MessageCode report) {
    skip_ = Skip{reason, Message{report, {{"symbol", symbol_}}}};
    stage_ = Stage::Done;
}

// These times must agree with the waits in advance: a stream opened at 10.0 wakes at 11.0 if its
// price is valid by then, else at 12.0. Outside the price wait only an answer can move the ticker
// on.
std::optional<double> TickerScan::wake() const {
    if (stage_ != Stage::Price || !price_stream_.quote) return std::nullopt;
    return price_opened_ + STOCK_QUOTE_WAIT_SECONDS * (valid_market_price(*price_stream_.quote) ? 1.0 : 2.0);
}

}  // namespace velmora
