// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_scanner.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "core/scanner/ib_filters.h"
#include "core/scanner/ib_open_interest.h"
#include "core/scanner/ib_valuation.h"
#include "core/scanner/volatility_context.h"
#include "core/support/number_format.h"
#include "core/support/random.h"
#include "core/scanner/tws/error_codes.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora {

namespace {

constexpr int PRICE_DECIMALS = 2;
constexpr double STOCK_QUOTE_WAIT_SECONDS = 1.0;
constexpr double SNAPSHOT_SETTLE_SECONDS = 3.0;
constexpr int TICKER_PERCENT_BASE = 10;
constexpr int TICKER_PERCENT_SPAN = 50;

const Message SKIP_CONNECTION_FAILED{MessageCode::SkipConnectionFailed};
const Message SKIP_NOT_FOUND{MessageCode::SkipNotFound};
const Message SKIP_NO_MARKET_DATA{MessageCode::SkipNoLiveMarketData};
// The same when the scan also takes delayed or closing prices.
const Message SKIP_NO_MARKET_DATA_AT_ALL{MessageCode::SkipNoMarketData};
const Message SKIP_NO_CHAIN{MessageCode::SkipNoChain};

Message ticker_message(MessageCode code, const std::string& symbol) { return {code, {{"symbol", symbol}}}; }

bool valid_price(double p) { return !std::isnan(p) && p > 0.0; }

std::optional<tws::TypedPrice> valid_market_price(const tws::Quote& q) {
    const std::optional<tws::TypedPrice> p = q.typed_market_price();
    if (!p || !valid_price(p->value)) return std::nullopt;
    return p;
}

// The errors by which TWS says the account lacks a market data subscription.
bool is_subscription_code(int code) {
    return code == tws::code::NOT_SUBSCRIBED || code == tws::code::NEEDS_API_SUBSCRIPTION ||
           code == tws::code::PART_NOT_SUBSCRIBED || code == tws::code::PART_NEEDS_API_SUBSCRIPTION ||
           code == tws::code::DELAYED_DATA_NOT_ENABLED;
}

std::string compact_date(Date d) {
    const std::string dashed = format_date(d);
    return dashed.substr(0, 4) + dashed.substr(5, 2) + dashed.substr(8, 2);
}

// Qualifies in place; a request failure leaves conId 0, a lost connection ends the scan.
void qualify_quietly(IbClient& client, std::vector<tws::Contract>& contracts) {
    ignoring_refusal([&] { client.qualify(contracts); });
}

// The working data and steps of one scan after the connection stands.
class ScanRun {
public:
    ScanRun(const ScanParameters& p, IbClient& client, Date today, std::ostream& log, const ProgressCallback& progress)
        : p_(p), client_(client), today_(today), log_(log), progress_(progress) {}

    std::vector<std::string> loaded;
    std::vector<SkippedTicker> skipped;
    std::vector<UnderlyingPrice> underlying_prices;

    void report(const Message& message, int percent) {
        last_percent_ = percent;
        if (progress_) progress_(message, percent);
    }

    // What the client says while the scan goes on: in the log, and in the progress at the
    // percentage of the step it happened in.
    void client_notice(const Message& message) {
        write_log_line(log_, message);
        report(message, last_percent_);
    }

    void scan_ticker(const std::string& symbol, int p, int n) {
        const int percent = TICKER_PERCENT_BASE + (p - 1) * TICKER_PERCENT_SPAN / n;
        report({MessageCode::ScanLoadingTicker, {{"symbol", symbol}, {"p", p}, {"n", n}}}, percent);

        std::vector<tws::Contract> stock(1);
        stock[0].symbol = symbol;
        stock[0].sec_type = tws::SEC_TYPE_STOCK;
        stock[0].exchange = tws::EXCHANGE_SMART;
        stock[0].currency = tws::CURRENCY_USD;
        qualify_quietly(client_, stock);
        if (stock[0].con_id == 0) {
            report(ticker_message(MessageCode::ScanTickerNotFound, symbol), percent);
            skipped.emplace_back(symbol, SKIP_NOT_FOUND);
            return;
        }

        const std::optional<tws::TypedPrice> price = read_stock_price(stock[0]);
        if (!price) {
            if (live_only()) {
                report(ticker_message(MessageCode::ScanNoLiveMarketData, symbol), percent);
                skipped.emplace_back(symbol, SKIP_NO_MARKET_DATA);
            } else {
                report(ticker_message(MessageCode::ScanNoMarketData, symbol), percent);
                skipped.emplace_back(symbol, SKIP_NO_MARKET_DATA_AT_ALL);
            }
            return;
        }
        const double S = price->value;
        underlying_prices.push_back({symbol, S, data_source_of_type(price->type)});
        const double lower = round_half_even(S * p_.lower_moneyness, PRICE_DECIMALS);
        const double upper = round_half_even(S * p_.upper_moneyness, PRICE_DECIMALS);

        const auto chains = client_.req_sec_def_opt_params(symbol, "", tws::SEC_TYPE_STOCK, stock[0].con_id);
        const auto smart = std::find_if(chains.begin(), chains.end(),
                                        [](const tws::OptionChain& c) { return c.exchange == tws::EXCHANGE_SMART; });
        if (smart == chains.end()) {
            report(ticker_message(MessageCode::ScanNoChain, symbol), percent);
            skipped.emplace_back(symbol, SKIP_NO_CHAIN);
            return;
        }
        // Every expiry is read before any contract is asked for, so a chain with a bad one
        // ends the scan before anything of this ticker was sent.
        std::vector<Date> expiries;
        for (const std::string& text : smart->expirations) {
            const std::optional<Date> expiry = parse_date(text);
            if (!expiry)
                throw MessageError({MessageCode::ScanInvalidChainExpiry, {{"text", text}, {"symbol", symbol}}});
            const int days = days_between(today_, *expiry);
            if (days >= p_.min_days && days <= p_.max_days) expiries.push_back(*expiry);
        }
        for (const Date expiry : expiries) load_expiry(symbol, expiry, smart->strikes, S, lower, upper);
    }

    // Steps after the tickers: quotes, open interest, estimates, filters. Returns the passing options.
    std::vector<OptionPtr> load_and_filter(ScanSummary& summary) {
        const int n_qualified = static_cast<int>(contracts_.size());
        write_log_line(log_, {MessageCode::LogContractsQualified, {{"count", n_qualified}}});
        report({MessageCode::ScanOptionsFound, {{"count", n_qualified}}}, 60);

        const std::size_t kept = std::min(contracts_.size(), static_cast<std::size_t>(std::max(0, p_.max_contracts)));
        contracts_.resize(kept);
        options_.resize(kept);

        const int timed_out_before = client_.timed_out_snapshots();
        const std::vector<QuotePtr> quotes = client_.snapshot_quotes(contracts_);
        const int without_quotes = client_.timed_out_snapshots() - timed_out_before;
        client_.wait(SNAPSHOT_SETTLE_SECONDS);
        write_log_line(log_, {MessageCode::LogQuotesReceived, {{"count", quotes.size()}}});
        // Said apart, so that a scan that ends with options dropped for "kein Bid" tells why.
        if (without_quotes > 0) {
            write_log_line(log_, without_quotes_message(without_quotes));
            report(without_quotes_message(without_quotes), 75);
        }
        report({MessageCode::ScanProcessingMarketData}, 75);
        for (std::size_t i = 0; i < std::min(quotes.size(), options_.size()); ++i) value_option(*options_[i], *quotes[i]);
        for (const QuotePtr& q : quotes) count_refusal(*q);
        const bool none_quoted =
            std::none_of(options_.begin(), options_.end(), [](const OptionPtr& o) { return o->bid.has_value(); });

        report({MessageCode::ScanLoadingOpenInterest}, 72);
        load_open_interest(client_, contracts_, options_);
        report({MessageCode::ScanProcessingMarketData}, 75);

        for (const OptionPtr& o : options_) estimate_missing_delta(*o);
        // The screening figures need no ticker context; without one the IV ranks stay absent.
        apply_volatility(options_, {});

        const FilterThresholds thresholds{p_.min_premium, p_.max_bid_ask_spread, p_.min_return, p_.min_open_interest,
                                          p_.min_strike,  p_.max_strike,         p_.min_iv_rank};
        FilterOutcome outcome = apply_filters(options_, thresholds);
        summary.n_qualified = n_qualified;
        summary.n_with_market_data = static_cast<int>(kept);
        summary.n_after_filter = static_cast<int>(outcome.passed.size());
        summary.n_without_quotes = without_quotes;
        summary.filter_reasons = std::move(outcome.reasons);
        summary.filter_details = std::move(outcome.details);
        write_filter_log(log_, summary);
        if (!options_.empty() && none_quoted) set_hint(summary);
        if (!live_only()) {
            std::map<std::string, int> kinds;
            for (const OptionPtr& o : outcome.passed) ++kinds[o->data_source.value_or(DATA_SOURCE_LIVE)];
            summary.data_sources = std::move(kinds);
        }
        return std::move(outcome.passed);
    }

    bool nothing_qualified() const { return contracts_.empty(); }
    bool live_only() const { return p_.market_data == MarketDataSetting::Live; }

    // Asks TWS for more than live data when the setting says so; live is what it sends anyway.
    void request_market_data_type() {
        if (live_only()) return;
        client_.req_market_data_type(tws_market_data_type(p_.market_data));
        write_log_line(log_, {MessageCode::MarketDataLine, {{"setting", market_data_setting_report(p_.market_data)}}});
    }

    // The members that tell which market data the scan worked with.
    void fill_market_data(ScanSummary& summary) const {
        if (live_only()) return;
        summary.market_data = market_data_setting_name(p_.market_data);
        summary.underlying_prices = underlying_prices;
    }

    // Without any price for the tickers: the same hint as for options without prices.
    void hint_if_no_underlying_priced(ScanSummary& summary) {
        const bool unpriced = std::any_of(skipped.begin(), skipped.end(), [](const SkippedTicker& s) {
            return s.second == SKIP_NO_MARKET_DATA || s.second == SKIP_NO_MARKET_DATA_AT_ALL;
        });
        if (unpriced) set_hint(summary);
    }

private:
    // The market price; when the scan takes more than live data and none came, the last close.
    std::optional<tws::TypedPrice> read_stock_price(const tws::Contract& stock) {
        const QuoteStream stream = client_.req_mkt_data(stock, "");
        client_.wait(STOCK_QUOTE_WAIT_SECONDS);
        const tws::Quote& q = *stream.quote;
        std::optional<tws::TypedPrice> price = valid_market_price(q);
        if (!price) {
            client_.wait(STOCK_QUOTE_WAIT_SECONDS);
            price = valid_market_price(q);
        }
        if (!price && !live_only() && q.close && valid_price(*q.close))
            price = tws::TypedPrice{*q.close, tws::market_data::FROZEN};
        count_refusal(q);
        // The price is read once; the line is worth more to the option requests than an open stream.
        ignoring_refusal([&] { client_.cancel_mkt_data(stream); });
        return price;
    }

    void count_refusal(const tws::Quote& q) {
        for (const std::optional<int>& code : {q.error_code, q.notice_code})
            if (code && is_subscription_code(*code)) {
                ++refusals_[*code];
                return;
            }
    }

    // Nothing was quoted: say why and where to change it, unless the scan already asked for
    // everything TWS can give.
    void set_hint(ScanSummary& summary) {
        if (p_.market_data == MarketDataSetting::DelayedFrozen) return;
        std::vector<Message> refusals;
        for (const auto& [code, n] : refusals_)
            refusals.push_back(n == 1 ? Message{MessageCode::RefusalCountOne, {{"code", code}}}
                                      : Message{MessageCode::RefusalCount, {{"code", code}, {"count", n}}});
        const Message hint =
            refusals.empty() ? Message{MessageCode::ScanNoLiveQuotesHint}
                             : Message{MessageCode::ScanNoLiveQuotesHintRefusals, {{"refusals", std::move(refusals)}}};
        write_log_line(log_, hint);
        summary.market_data_hint = hint;
    }

    void load_expiry(const std::string& symbol, Date expiry, const std::vector<double>& chain_strikes, double S,
                     double lower, double upper) {
        std::vector<double> strikes;
        for (double s : chain_strikes)
            if (s >= lower && s <= upper && s >= p_.min_strike && s <= p_.max_strike) strikes.push_back(s);
        if (strikes.empty()) return;
        std::stable_sort(strikes.begin(), strikes.end(),
                         [S](double a, double b) { return std::abs(a - S) < std::abs(b - S); });
        const int cap = std::clamp(p_.max_strikes_per_exp, 0, MAX_STRIKES_PER_EXP_CAP);
        if (static_cast<int>(strikes.size()) > cap) strikes.resize(static_cast<std::size_t>(cap));

        for (std::size_t first = 0; first < strikes.size(); first += QUALIFY_CHUNK) {
            std::vector<tws::Contract> chunk;
            for (std::size_t i = first; i < std::min(strikes.size(), first + QUALIFY_CHUNK); ++i) {
                tws::Contract c;
                c.symbol = symbol;
                c.sec_type = tws::SEC_TYPE_OPTION;
                c.last_trade_date_or_contract_month = compact_date(expiry);
                c.strike = strikes[i];
                c.right = tws::RIGHT_PUT;
                c.exchange = tws::EXCHANGE_SMART;
                chunk.push_back(std::move(c));
            }
            qualify_chunk(chunk);
            for (const tws::Contract& c : chunk) {
                if (c.con_id == 0) continue;
                options_.push_back(_ib_contract_to_option(c, S, today_));
                contracts_.push_back(c);
                if (std::find(loaded.begin(), loaded.end(), c.symbol) == loaded.end()) loaded.push_back(c.symbol);
            }
        }
    }

    void qualify_chunk(std::vector<tws::Contract>& chunk) {
        if (ignoring_refusal([&] { client_.qualify(chunk); })) return;
        for (tws::Contract& c : chunk) {
            std::vector<tws::Contract> one{c};
            qualify_quietly(client_, one);
            c = one.front();
        }
    }

    const ScanParameters& p_;
    IbClient& client_;
    Date today_;
    std::ostream& log_;
    const ProgressCallback& progress_;
    int last_percent_ = 0;
    std::map<int, int> refusals_;  // subscription errors by code, over stock and option quotes
    std::vector<tws::Contract> contracts_;  // qualified puts, in order of qualification
    std::vector<OptionPtr> options_;        // their records, same order
};

}  // namespace

int random_client_id() {
    // Deliberately different for every connection, so that a stale session's id does not block the next.
    Random rng(std::random_device{}());
    return static_cast<int>(rng.integer(MIN_CLIENT_ID, MAX_CLIENT_ID));
}

OptionPtr _ib_contract_to_option(const tws::Contract& c, double spot, Date today) {
    const std::optional<Date> expiry =
        c.last_trade_date_or_contract_month.size() == 8 ? parse_date(c.last_trade_date_or_contract_month) : std::nullopt;
    if (!expiry)
        throw MessageError(
            {MessageCode::ScanInvalidContractExpiry,
             {{"text", c.last_trade_date_or_contract_month}, {"symbol", c.symbol}, {"strike", c.strike}}});
    OptionPtr o = make_option(c.symbol, c.strike, *expiry, "put", 0.0);
    o->spot_price = spot;
    o->dte = days_between(today, *expiry);
    return o;
}

ScanResult scan_ib(const ScanParameters& params, const ProgressCallback& progress_callback,
                   ScanSummary* result_summary) {
    tws::TwsClient client;
    return scan_ib(params, client, today_local(), std::cout, progress_callback, result_summary);
}

ScanResult scan_ib(const ScanParameters& p, IbClient& client, Date today, std::ostream& log,
                   const ProgressCallback& progress_callback, ScanSummary* result_summary) {
    ScanSummary local;
    ScanSummary& summary = result_summary ? *result_summary : local;
    ScanResult result{std::make_shared<Portfolio>(), std::nullopt};
    ScanRun run(p, client, today, log, progress_callback);
    client.set_notice_handler([&run](const Message& notice) { run.client_notice(notice); });
    // The handler refers to this call's state; the client may outlive the call.
    struct ForgetHandler {
        IbClient& client;
        ~ForgetHandler() { client.set_notice_handler({}); }
    } forget{client};

    try {
        const int client_id = p.client_id ? *p.client_id : random_client_id();
        run.report({MessageCode::ScanConnecting}, 5);
        client.connect(p.host, p.port, client_id);
    } catch (...) {
        Message description{MessageCode::UnexpectedError};
        try {
            throw;
        } catch (const std::exception& e) {
            description = message_of(e);
        } catch (...) {
        }
        summary.loaded = std::vector<std::string>{};
        std::vector<SkippedTicker> skipped;
        for (const auto& t : p.tickers) skipped.emplace_back(t, SKIP_CONNECTION_FAILED);
        summary.skipped = std::move(skipped);
        result.error = Message{MessageCode::ScanConnectFailed,
                               {{"host", p.host}, {"port", p.port}, {"description", std::move(description)}}};
        return result;
    }

    try {
        run.report({MessageCode::ScanConnected}, 10);
        run.request_market_data_type();
        const int n = static_cast<int>(p.tickers.size());
        for (int i = 0; i < n; ++i) run.scan_ticker(p.tickers[static_cast<std::size_t>(i)], i + 1, n);

        if (run.nothing_qualified()) {
            client.disconnect();
            summary.loaded = std::vector<std::string>{};
            summary.skipped = run.skipped;
            summary.n_qualified = 0;
            summary.n_with_market_data = 0;
            summary.n_after_filter = 0;
            summary.filter_reasons = FilterReasons{};
            write_log_line(log, {MessageCode::LogNothingQualified});
            run.fill_market_data(summary);
            run.hint_if_no_underlying_priced(summary);
            result.error = Message{MessageCode::ScanNoOptionsFound};
            return result;
        }

        const std::vector<OptionPtr> passed = run.load_and_filter(summary);
        for (const OptionPtr& o : passed) result.portfolio->positions.push_back(make_position(o, 1));
        std::set<std::string> tickers;
        for (const OptionPtr& o : passed) tickers.insert(o->ticker);
        summary.loaded = std::vector<std::string>(tickers.begin(), tickers.end());
        summary.skipped = run.skipped;
        run.fill_market_data(summary);
        const Message done =
            summary.n_without_quotes.value_or(0) > 0
                ? Message{MessageCode::ScanOptionsLoadedUnquoted,
                          {{"count", passed.size()}, {"unquoted", without_quotes_message(*summary.n_without_quotes)}}}
                : Message{MessageCode::ScanOptionsLoaded, {{"count", passed.size()}}};
        run.report(done, 90);
        client.disconnect();
        return result;
    } catch (const std::exception& e) {
        result.error = message_of(e);
    } catch (...) {
        result.error = Message{MessageCode::ScanUnexpectedError};
    }
    client.disconnect();
    summary.loaded = run.loaded;
    summary.skipped = run.skipped;
    result.portfolio = std::make_shared<Portfolio>();
    return result;
}

}  // namespace velmora
