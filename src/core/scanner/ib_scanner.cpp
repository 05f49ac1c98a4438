// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_scanner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "core/scanner/ib_filters.h"
#include "core/scanner/ib_open_interest.h"
#include "core/scanner/ib_sanity.h"
#include "core/scanner/ib_ticker_scan.h"
#include "core/scanner/market_data_queue.h"
#include "core/scanner/ib_valuation.h"
#include "core/scanner/volatility_context.h"
#include "core/support/number_format.h"
#include "core/support/random.h"
#include "core/scanner/tws/error_codes.h"
#include "core/scanner/tws/tws_client.h"

namespace velmora {

namespace {

constexpr int TICKER_PERCENT_BASE = 10;
constexpr int TICKER_PERCENT_SPAN = 50;
// Tickers worked on beyond the one whose chain and contracts are asked for: their stock and price
// are ready when its turn comes.
constexpr std::size_t TICKERS_AHEAD = 4;
// The longest the scan sleeps with nothing due; any message wakes it earlier.
constexpr double IDLE_WAKE_SECONDS = 1.0;
// The counts of quoted contracts are reported at most this often.
constexpr double DETAIL_INTERVAL_SECONDS = 0.5;
// Requests a ticker needs before its contracts (stock, price and its cancel, chain, about six
// expiries), for the estimate of the time left.
constexpr int MESSAGES_PER_TICKER = 10;
// Messages of one contract's market data: its snapshot, its open-interest stream and the cancel.
constexpr int MESSAGES_PER_CONTRACT = 3;


// First and last clock time of a step, over all tickers or contracts.
struct Span {
    std::optional<double> first, last;
    void start(std::optional<double> t) {
        if (t && (!first || *t < *first)) first = t;
    }
    void end(std::optional<double> t) {
        if (t && (!last || *t > *last)) last = t;
    }
    double seconds() const { return first && last && *last > *first ? *last - *first : 0.0; }
};

// The working data and steps of one scan after the connection stands. Tickers are worked on
// side by side and finished in their order; the contracts of each finished ticker get their
// market data while the next tickers are still being qualified.
class ScanRun {
public:
    ScanRun(const ScanParameters& p, IbClient& client, Date today, std::ostream& log, const ProgressCallback& progress,
            const ScanProgressCallback& detail)
        : p_(p), client_(client), today_(today), log_(log), progress_(progress), detail_(detail),
          thresholds_{p.min_premium, p.max_bid_ask_spread, p.min_return, p.min_open_interest,
                      p.min_strike,  p.max_strike,         p.min_iv_rank},
          queue_(tws::SNAPSHOT_TIMEOUT_SECONDS) {
        for (const std::string& t : p.tickers) tickers_.emplace_back(t, p, today);
    }

    std::vector<std::string> loaded;
    std::vector<SkippedTicker> skipped;
    std::vector<UnderlyingPrice> underlying_prices;
    double connect_seconds = 0.0;

    void report(const Message& text, int percent) {
        last_text_ = text;
        last_percent_ = percent;
        if (progress_) progress_(text, percent);
        report_detail();
    }

    // What the client says while the scan goes on: in the log, and in the progress at the
    // percentage of the step it happened in.
    void client_notice(const Message& notice) {
        write_log_line(log_, notice);
        report(notice, last_percent_);
    }

    // Works through the tickers and the market data of their contracts.
    void run() {
        started_at_ = client_.now();
        if (!tickers_.empty()) report_ticker_start(0);
        while (true) {
            look_at_answers();
            if (finished()) return;
            if (client_.send_delay() <= 0.0 && send_one()) continue;
            client_.wait_for_news(seconds_to_wait());
        }
    }

    bool nothing_qualified() const { return n_qualified_ == 0; }
    bool live_only() const { return p_.market_data == MarketDataSetting::Live; }

    // Asks TWS for more than live data when the setting says so; live is what it sends anyway.
    void request_market_data_type() {
        if (live_only()) return;
        client_.req_market_data_type(tws_market_data_type(p_.market_data));
        write_log_line(log_, {MessageCode::MarketDataLine, {{"setting", market_data_setting_report(p_.market_data)}}});
    }

    // Steps after the market data: estimates, filters, summary. Returns the passing options.
    std::vector<OptionPtr> filter(ScanSummary& summary) {
        for (const OptionPtr& o : options_) estimate_missing_delta(*o);
        // The screening figures need no ticker context; without one the IV ranks stay absent.
        apply_volatility(options_, {});
        // Options with values that make no sense go first, under a reason of their own.
        std::vector<OptionPtr> sound;
        FilterReasons implausible_reasons;
        FilterDetails implausible_details;
        for (std::size_t i = 0; i < options_.size(); ++i) {
            const auto it = implausible_.find(i);
            if (it == implausible_.end()) {
                sound.push_back(options_[i]);
                continue;
            }
            ++implausible_reasons[REASON_IMPLAUSIBLE];
            _add_detail(implausible_details, REASON_IMPLAUSIBLE,
                        {MessageCode::DetailImplausible, {{"label", _opt_label(*options_[i])}, {"problems", it->second}}});
        }
        FilterOutcome outcome = apply_filters(sound, thresholds_);
        outcome.reasons.insert(implausible_reasons.begin(), implausible_reasons.end());
        outcome.details.insert(implausible_details.begin(), implausible_details.end());
        summary.n_qualified = n_qualified_;
        summary.n_with_market_data = static_cast<int>(options_.size());
        summary.n_after_filter = static_cast<int>(outcome.passed.size());
        summary.n_without_quotes = without_quotes_;
        if (rejected_ > 0) summary.n_rejected_contracts = rejected_;
        if (!tickers_beyond_cap_.empty()) {
            summary.n_beyond_cap = n_qualified_ - static_cast<int>(options_.size());
            summary.tickers_beyond_cap = tickers_beyond_cap_;
        }
        summary.filter_reasons = std::move(outcome.reasons);
        summary.filter_details = std::move(outcome.details);
        write_filter_log(log_, summary);
        if (!options_.empty() && none_quoted_) set_hint(summary);
        if (!live_only()) {
            std::map<std::string, int> kinds;
            for (const OptionPtr& o : outcome.passed) ++kinds[o->data_source.value_or(DATA_SOURCE_LIVE)];
            summary.data_sources = std::move(kinds);
        }
        summary.phase_seconds = phase_seconds();
        return std::move(outcome.passed);
    }

    // The members that tell which market data the scan worked with.
    void fill_market_data(ScanSummary& summary) const {
        if (live_only()) return;
        summary.market_data = market_data_setting_name(p_.market_data);
        summary.underlying_prices = underlying_prices;
    }

    // Without any price for the tickers: the same hint as for options without prices.
    void hint_if_no_underlying_priced(ScanSummary& summary) {
        // Tickers skipped for an unknown symbol or a missing chain do not count, since a price was
        // not what they lacked.
        const bool unpriced = std::any_of(skipped.begin(), skipped.end(), [](const SkippedTicker& s) {
            return s.second == SKIP_NO_MARKET_DATA || s.second == SKIP_NO_MARKET_DATA_AT_ALL;
        });
        if (unpriced) set_hint(summary);
    }

private:
    struct InFlight {
        MarketDataJob job;
        QuoteStream stream;
        double opened_at = 0.0;
    };

    std::size_t window_end() const { return std::min(tickers_.size(), committed_ + 1 + TICKERS_AHEAD); }

    void report_ticker_start(std::size_t i) {
        const int n = static_cast<int>(tickers_.size());
        const int p = static_cast<int>(i) + 1;
        ticker_percent_ = TICKER_PERCENT_BASE + (p - 1) * TICKER_PERCENT_SPAN / n;
        report({MessageCode::ScanLoadingTicker, {{"symbol", tickers_[i].symbol()}, {"p", p}, {"n", n}}}, ticker_percent_);
    }

    void look_at_answers() {
        for (std::size_t i = committed_; i < window_end(); ++i) tickers_[i].advance(client_);
        while (committed_ < tickers_.size() && tickers_[committed_].done()) {
            commit(tickers_[committed_]);
            if (++committed_ < tickers_.size()) {
                report_ticker_start(committed_);
                // Its answers may be in already.
                tickers_[committed_].advance(client_);
            }
        }
        look_at_market_data();
        if (!qualified_reported_ && committed_ == tickers_.size()) all_qualified();
        if (qualified_reported_ && n_qualified_ > 0 && !quotes_reported_ && snapshots_done_ == options_.size()) all_quoted();
        if (quotes_reported_ && !open_interest_reported_ && open_interest_done_ == options_.size()) {
            open_interest_reported_ = true;
            report({MessageCode::ScanProcessingMarketData}, 75);
        }
        if (quoted_reported_ != snapshots_done_ && client_.now() >= detail_at_ + DETAIL_INTERVAL_SECONDS)
            report_detail();
    }

    bool finished() const {
        return qualified_reported_ && (n_qualified_ == 0 || (quotes_reported_ && open_interest_reported_));
    }

    // A finished ticker, in ticker order: its report, its skip or contracts, its price.
    void commit(const TickerScan& t) {
        for (const auto& [code, n] : t.refusals()) refusals_[code] += n;
        rejected_ += t.rejected();
        if (t.price()) underlying_prices.push_back({t.symbol(), *t.price(), data_source_of_type(t.price_type())});
        const TickerScan::Times& times = t.times();
        stocks_.start(times.stock_sent);
        stocks_.end(times.priced);
        chains_.start(times.chain_sent);
        chains_.end(times.chain_answered);
        qualification_.start(times.contracts_sent);
        qualification_.end(times.contracts_answered);
        if (t.skip()) {
            report(t.skip()->report, ticker_percent_);
            skipped.emplace_back(t.symbol(), t.skip()->reason);
            return;
        }
        const std::size_t cap = static_cast<std::size_t>(std::max(0, p_.max_contracts));
        for (std::size_t i = 0; i < t.contracts().size(); ++i) {
            n_qualified_ += 1;
            if (std::find(loaded.begin(), loaded.end(), t.symbol()) == loaded.end()) loaded.push_back(t.symbol());
            if (contracts_.size() >= cap) {
                if (tickers_beyond_cap_.empty() || tickers_beyond_cap_.back() != t.symbol())
                    tickers_beyond_cap_.push_back(t.symbol());
                continue;
            }
            queue_.add({contracts_.size(), MarketDataKind::Snapshot});
            contracts_.push_back(t.contracts()[i]);
            options_.push_back(t.options()[i]);
            quotes_.emplace_back();
        }
    }

    void all_qualified() {
        qualified_reported_ = true;
        if (n_qualified_ == 0) return;
        write_log_line(log_, {MessageCode::LogContractsQualified, {{"count", n_qualified_}}});
        report({MessageCode::ScanOptionsFound, {{"count", n_qualified_}}}, 60);
    }

    void all_quoted() {
        quotes_reported_ = true;
        write_log_line(log_, {MessageCode::LogQuotesReceived, {{"count", quotes_.size()}}});
        // Said apart, so that a scan that ends with options dropped for "kein Bid" tells why.
        if (without_quotes_ > 0) {
            write_log_line(log_, without_quotes_message(without_quotes_));
            report(without_quotes_message(without_quotes_), 75);
        }
        report({MessageCode::ScanProcessingMarketData}, 75);
        for (const QuotePtr& q : quotes_) count_refusal(*q);
        none_quoted_ =
            std::none_of(options_.begin(), options_.end(), [](const OptionPtr& o) { return o->bid.has_value(); });
        report({MessageCode::ScanLoadingOpenInterest}, 72);
    }

    // Values the option from its quote. Its open interest is asked for only when the option gets
    // as far as the open-interest test: for any other it is never seen.
    void snapshot_done(std::size_t index, QuotePtr quote) {
        if (quote->timed_out) ++without_quotes_;
        value_option(*options_[index], *quote);
        if (auto problems = gate_option_values(*options_[index], today_); !problems.empty())
            implausible_[index] = std::move(problems);
        quotes_[index] = std::move(quote);
        ++snapshots_done_;
        quotes_span_.end(client_.now());
        Option as_filtered = *options_[index];
        estimate_missing_delta(as_filtered);
        if (!implausible_.count(index) && reaches_open_interest_test(as_filtered, thresholds_))
            queue_.add({index, MarketDataKind::OpenInterest});
        else ++open_interest_done_;
    }

    void open_interest_finished() {
        ++open_interest_done_;
        open_interest_span_.end(client_.now());
    }

    void look_at_market_data() {
        const double now = client_.now();
        for (const MarketDataJob& job : queue_.lapsed(now)) {
            // Never found a line within the snapshot's time: without quotes.
            auto empty = std::make_shared<tws::Quote>();
            empty->ended = empty->timed_out = true;
            snapshot_done(job.index, empty);
        }
        for (auto it = in_flight_.begin(); it != in_flight_.end();) {
            const InFlight& f = it->second;
            const tws::Quote& q = *f.stream.quote;
            const bool snapshot = f.job.kind == MarketDataKind::Snapshot;
            if (q.ended && q.error_code == tws::code::MAX_TICKERS_REACHED) {
                const MarketDataJob job = f.job;
                it = in_flight_.erase(it);
                if (queue_.refused(job, now, !in_flight_.empty() || any_price_stream())) continue;
                if (snapshot) {
                    auto empty = std::make_shared<tws::Quote>();
                    empty->ended = empty->timed_out = true;
                    snapshot_done(job.index, empty);
                } else {
                    open_interest_finished();
                }
                continue;
            }
            if (snapshot) {
                if (!q.ended) {
                    ++it;
                    continue;
                }
                snapshot_done(f.job.index, f.stream.quote);
            } else {
                if (!open_interest_done(q, f.opened_at, now)) {
                    ++it;
                    continue;
                }
                set_open_interest(*options_[f.job.index], q);
                const QuoteStream stream = f.stream;
                it = in_flight_.erase(it);
                // A subscription that cannot be cancelled ends with the connection.
                ignoring_refusal([&] { client_.cancel_mkt_data(stream); });
                open_interest_finished();
                continue;
            }
            it = in_flight_.erase(it);
        }
    }

    bool any_price_stream() const {
        for (std::size_t i = committed_; i < window_end(); ++i)
            if (tickers_[i].holds_line()) return true;
        return false;
    }

    // The most urgent request that is ready: the tickers' own, then open interest, then snapshots.
    bool send_one() {
        const bool line_free = client_.free_market_data_lines() > 0;
        for (std::size_t i = committed_; i < window_end(); ++i)
            if (tickers_[i].send_next(client_, line_free, i == committed_)) return true;
        const double now = client_.now();
        const std::optional<MarketDataJob> job = queue_.next(now, client_.free_market_data_lines());
        if (!job) return false;
        const bool snapshot = job->kind == MarketDataKind::Snapshot;
        const QuoteStream stream = client_.req_mkt_data(contracts_[job->index],
                                                        snapshot ? "" : tws::GENERIC_TICKS_OPEN_INTEREST, snapshot);
        queue_.sent(*job, now);
        (snapshot ? quotes_span_ : open_interest_span_).start(now);
        in_flight_[stream.req_id] = InFlight{*job, stream, client_.now()};
        return true;
    }

    double seconds_to_wait() const {
        const double now = client_.now();
        double wake = now + IDLE_WAKE_SECONDS;
        const auto earlier = [&](std::optional<double> t) {
            if (t) wake = std::min(wake, *t);
        };
        for (std::size_t i = committed_; i < window_end(); ++i) earlier(tickers_[i].wake());
        for (const auto& [id, f] : in_flight_)
            if (f.job.kind == MarketDataKind::OpenInterest) earlier(f.opened_at + OI_MAX_SECONDS);
        earlier(queue_.wake());
        const double delay = client_.send_delay();
        if (delay > 0.0) wake = std::min(wake, now + delay);
        return std::max(0.0, wake - now);
    }

    // The counts beside the last text: contracts quoted so far, and the time left estimated from
    // the messages still to send at TWS's rate.
    void report_detail() {
        quoted_reported_ = snapshots_done_;
        detail_at_ = client_.now();
        if (!detail_) return;
        ScanProgress d;
        d.text = last_text_;
        d.percent = last_percent_;
        d.contracts_quoted = static_cast<int>(snapshots_done_);
        d.contracts_to_quote = static_cast<int>(options_.size());
        const std::size_t tickers_left = tickers_.size() - committed_;
        const std::size_t snapshots_left = options_.size() - std::min(options_.size(), snapshots_done_);
        const std::size_t open_interest_left = options_.size() - std::min(options_.size(), open_interest_done_);
        const double messages = static_cast<double>(tickers_left * MESSAGES_PER_TICKER + snapshots_left +
                                                    open_interest_left * (MESSAGES_PER_CONTRACT - 1));
        // Tickers still to qualify bring contracts of their own: as many as those so far, on average.
        const double per_ticker = committed_ > 0 ? static_cast<double>(n_qualified_) / static_cast<double>(committed_) : 0.0;
        const double more = static_cast<double>(tickers_left) * per_ticker * MESSAGES_PER_CONTRACT;
        if (committed_ > 0 || tickers_.empty()) d.seconds_left = (messages + more) / tws::MAX_MESSAGES_PER_SECOND;
        detail_(d);
    }

    void count_refusal(const tws::Quote& q) {
        // Stops at the first matching code, with the error ahead of the notice, so one quote adds
        // at most 1 and set_hint can present the totals as numbers of requests.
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

    std::map<std::string, double> phase_seconds() const {
        return {{"connect", connect_seconds},
                {"stocks", stocks_.seconds()},
                {"chains", chains_.seconds()},
                {"qualification", qualification_.seconds()},
                {"quotes", quotes_span_.seconds()},
                {"open_interest", open_interest_span_.seconds()},
                {"total", connect_seconds + std::max(0.0, client_.now() - started_at_)}};
    }

    const ScanParameters& p_;
    IbClient& client_;
    Date today_;
    std::ostream& log_;
    const ProgressCallback& progress_;
    const ScanProgressCallback& detail_;
    Message last_text_;
    int last_percent_ = 0;
    int ticker_percent_ = TICKER_PERCENT_BASE;

    const FilterThresholds thresholds_;
    std::vector<TickerScan> tickers_;
    std::size_t committed_ = 0;  // tickers finished, in order
    int n_qualified_ = 0;
    std::vector<std::string> tickers_beyond_cap_;
    std::vector<tws::Contract> contracts_;  // qualified puts within the cap, in order of the tickers
    std::vector<OptionPtr> options_;        // their records, same order
    std::vector<QuotePtr> quotes_;          // their snapshots once ended

    MarketDataQueue queue_;
    std::map<int, InFlight> in_flight_;  // market data under way, by request id
    std::size_t snapshots_done_ = 0;
    std::size_t open_interest_done_ = 0;
    int without_quotes_ = 0;
    bool none_quoted_ = false;
    bool qualified_reported_ = false;
    bool quotes_reported_ = false;
    bool open_interest_reported_ = false;
    std::size_t quoted_reported_ = 0;
    double detail_at_ = 0.0;

    std::map<int, int> refusals_;  // subscription errors by code, over stock and option quotes
    std::map<std::size_t, std::vector<Message>> implausible_;  // by contract: the values taken out
    int rejected_ = 0;
    double started_at_ = 0.0;
    Span stocks_, chains_, qualification_, quotes_span_, open_interest_span_;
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
                   const ProgressCallback& progress_callback, ScanSummary* result_summary,
                   const ScanProgressCallback& detail) {
    ScanSummary local;
    ScanSummary& summary = result_summary ? *result_summary : local;
    ScanResult result{std::make_shared<Portfolio>(), std::nullopt};
    ScanRun run(p, client, today, log, progress_callback, detail);
    client.set_notice_handler([&run](const Message& notice) { run.client_notice(notice); });
    // The handler refers to this call's state; the client may outlive the call.
    struct ForgetHandler {
        IbClient& client;
        ~ForgetHandler() { client.set_notice_handler({}); }
    } forget{client};

    const auto connect_start = std::chrono::steady_clock::now();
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
    run.connect_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - connect_start).count();

    try {
        run.report({MessageCode::ScanConnected}, 10);
        run.request_market_data_type();
        run.run();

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

        const std::vector<OptionPtr> passed = run.filter(summary);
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
