// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/account_reader.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/positions/account_summary.h"
#include "core/positions/roll_candidates.h"
#include "core/scanner/ib_client_calls.h"
#include "core/scanner/ib_valuation.h"
#include "core/support/i18n.h"

namespace velmora {

namespace {

// Reads an account through one client connection: positions first, then the summary values, then
// quotes, and last the puts that short puts may be rolled into. The steps build on each other,
// since quoting records the stock contract ids and spot prices that the search for roll candidates
// uses. Contracts and their quotes are matched by index throughout. Refused requests that can be
// done without are passed over, some leaving a note, while other exceptions end the reading and
// become the error text of the result.
constexpr int PERCENT_CONNECT = 5;
constexpr int PERCENT_CONNECTED = 10;
constexpr int PERCENT_POSITIONS = 15;
constexpr int PERCENT_SUMMARY = 25;
constexpr int PERCENT_QUOTES = 35;
constexpr int PERCENT_CHAINS = 50;
// Each ticker starts at an equal step of this span: with four tickers the chains report 50, 55, 60
// and 65, which stays below the 72 that follows.
constexpr int PERCENT_CHAINS_SPAN = 20;
constexpr int PERCENT_CANDIDATE_QUOTES = 72;

std::string text(const QString& translated) { return translated.toStdString(); }

tws::Contract stock_contract(const std::string& symbol) {
    tws::Contract c;
    c.symbol = symbol;
    c.sec_type = tws::SEC_TYPE_STOCK;
    c.exchange = tws::EXCHANGE_SMART;
    c.currency = tws::CURRENCY_USD;
    return c;
}

bool is_option(const tws::Contract& c) { return c.sec_type == tws::SEC_TYPE_OPTION; }

// The quote's prices and, for an option, its delta and implied volatility, as the scan values them.
void value_held(HeldPosition& h, const tws::Quote& q, Date today) {
    // A temporary Option carries the contract's strike and expiry into value_option, so that held
    // positions and scanned options are valued by the same function; only the results are copied
    // back.
    const tws::Contract& c = h.contract;
    const std::optional<Date> expiry = is_option(c) ? parse_date(c.last_trade_date_or_contract_month) : std::nullopt;
    Option o;
    o.ticker = c.symbol;
    o.strike = c.strike;
    if (expiry) {
        o.expiry = *expiry;
        o.dte = days_between(today, *expiry);
    }
    value_option(o, q);
    h.bid = o.bid;
    h.ask = o.ask;
    // A stock goes through the same valuation for its bid and ask, but its delta and volatility
    // stay absent.
    if (is_option(c)) {
        h.delta = o.delta;
        h.implied_volatility = o.implied_volatility;
    }
}

// The price of a stock from its quote; the last close too when more than live data is asked for.
std::optional<double> stock_price(const tws::Quote& q, bool live_only) {
    std::optional<double> p = _valid_price(q.market_price());
    if (!p && !live_only) p = _valid_price(q.close);
    return p;
}

// The underlying's price as TWS used it for the option's greeks.
std::optional<double> underlying_in_greeks(const tws::Quote& q) {
    // The model's figures are tried first, then those of the bid and the ask; an unusable price in
    // one moves on to the next.
    for (const auto* c : {&q.model_computation, &q.bid_computation, &q.ask_computation})
        if (*c && (*c)->und_price)
            if (const auto p = _valid_price((*c)->und_price)) return p;
    return std::nullopt;
}

// The state of one reading. It keeps references to the request, window, client and callback, so
// these must outlive it. It serves a single run, which moves the collected reading out at the end.
class AccountRead {
public:
    AccountRead(const AccountRequest& request, const RollWindow& window, IbClient& client, Date today,
                const ProgressCallback& progress)
        : request_(request), window_(window), client_(client), today_(today), progress_(progress) {}

    void report(const QString& message, int percent) const {
        // The callback may be empty, as it is by default in read_account.
        if (progress_) progress_(text_message(text(message)), percent);
    }

    AccountReading run() {
        report(i18n::tr("positions.progress.connected", "Connected"), PERCENT_CONNECTED);
        // Must come before the first quote request, so that the snapshots use the chosen type of
        // data.
        if (!live_only()) client_.req_market_data_type(tws_market_data_type(request_.market_data));
        read_positions();
        report(i18n::tr("positions.progress.summary", "Loading account values..."), PERCENT_SUMMARY);
        reading_.summary =
            sum_account_summary(client_.req_account_summary(tws::ACCOUNT_GROUP_ALL, account_summary_tag_names()));
        // Has to precede load_roll_candidates, which needs the contract ids and spot prices
        // gathered here.
        quote_positions();
        load_roll_candidates();
        return std::move(reading_);
    }

private:
    bool live_only() const { return request_.market_data == MarketDataSetting::Live; }

    void read_positions() {
        report(i18n::tr("positions.progress.positions", "Loading positions..."), PERCENT_POSITIONS);
        for (tws::PositionData& row : client_.req_positions()) {
            // Flat positions (closed during the session) and sizes TWS left unset are no holdings.
            if (!row.position || !std::isfinite(*row.position) || *row.position == 0.0) continue;
            HeldPosition h;
            h.contract = std::move(row.contract);
            h.quantity = *row.position;
            h.avg_cost = row.avg_cost;
            reading_.positions.push_back(std::move(h));
        }
    }

    // Quotes the held positions and the underlyings of options in one batch. The held positions
    // come first and in order, so an index below their count is a position and the rest are
    // underlyings.
    void quote_positions() {
        std::vector<tws::Contract> contracts;
        for (const HeldPosition& h : reading_.positions) {
            tws::Contract c = h.contract;
            c.exchange = tws::EXCHANGE_SMART;  // positions come with no or the listing exchange
            contracts.push_back(std::move(c));
            // A held stock already brings its contract id, so its symbol needs no separate
            // underlying contract below.
            if (h.contract.sec_type == tws::SEC_TYPE_STOCK) stock_con_ids_[h.contract.symbol] = h.contract.con_id;
        }
        std::vector<tws::Contract> underlyings;
        // Adds each symbol once, however many options are held on it, and none whose stock is
        // held.
        for (const HeldPosition& h : reading_.positions)
            if (is_option(h.contract) && !stock_con_ids_.count(h.contract.symbol) &&
                std::none_of(underlyings.begin(), underlyings.end(),
                             [&](const tws::Contract& u) { return u.symbol == h.contract.symbol; }))
                underlyings.push_back(stock_contract(h.contract.symbol));
        if (!underlyings.empty()) ignoring_refusal([&] { qualify(client_, underlyings); });
        for (const tws::Contract& u : underlyings) {
            // An underlying without an id is not quoted and gets no entry in the map, so
            // chain_contracts will later leave a note for it instead of asking for a chain.
            if (u.con_id == 0) continue;
            stock_con_ids_[u.symbol] = u.con_id;
            contracts.push_back(u);
        }
        if (contracts.empty()) return;

        report(i18n::tr("positions.progress.quotes", "Loading quotes for %1 contracts...").arg(contracts.size()),
               PERCENT_QUOTES);
        const std::vector<QuotePtr> quotes = snapshot_quotes(client_, contracts);
        const std::size_t held = reading_.positions.size();
        int unquoted = 0;
        // The smaller of the two counts bounds the loop, since fewer quotes than contracts may
        // come back.
        for (std::size_t i = 0; i < std::min(held, quotes.size()); ++i) {
            HeldPosition& h = reading_.positions[i];
            value_held(h, *quotes[i], today_);
            if (!h.bid && !h.ask) ++unquoted;
            if (h.contract.sec_type == tws::SEC_TYPE_STOCK)
                if (const auto p = stock_price(*quotes[i], live_only())) reading_.spots[h.contract.symbol] = *p;
        }
        // The underlyings start right after the held positions. From here on emplace keeps a price
        // already stored, so a held stock's quote has precedence.
        for (std::size_t i = held; i < std::min(contracts.size(), quotes.size()); ++i)
            if (const auto p = stock_price(*quotes[i], live_only())) reading_.spots.emplace(contracts[i].symbol, *p);
        // Runs last so that the price from the greeks only fills in for a symbol that has no price
        // from a stock quote.
        for (std::size_t i = 0; i < std::min(held, quotes.size()); ++i)
            if (is_option(reading_.positions[i].contract))
                if (const auto p = underlying_in_greeks(*quotes[i]))
                    reading_.spots.emplace(reading_.positions[i].contract.symbol, *p);
        // Positions beyond the end of the quotes count as unquoted too: with 10 held, 8 quotes and
        // 1 of those lacking both bid and ask, the note says 3 of 10.
        if (unquoted > 0 || quotes.size() < held)
            reading_.notes.push_back(text(i18n::tr("positions.note.unquoted", "%1 of %2 positions without a quote")
                                              .arg(unquoted + static_cast<int>(held - std::min(held, quotes.size())))
                                              .arg(held)));
    }

    void load_roll_candidates() {
        // Grouping by symbol means one chain request per ticker, with all its short puts
        // considered together.
        std::map<std::string, std::vector<RollFrom>> short_puts;
        for (const HeldPosition& h : reading_.positions) {
            const tws::Contract& c = h.contract;
            const auto expiry = parse_date(c.last_trade_date_or_contract_month);
            // A put whose expiry cannot be parsed is left out, because a roll is sought relative
            // to that date.
            if (is_option(c) && c.right == tws::RIGHT_PUT && h.quantity < 0.0 && expiry)
                short_puts[c.symbol].push_back({c.strike, *expiry});
        }
        std::vector<tws::Contract> contracts;
        std::vector<OptionPtr> options;
        // Inside the loop this is at least 1, so the division for the percentage cannot be by 0.
        const int n = static_cast<int>(short_puts.size());
        int p = 0;
        for (const auto& [symbol, froms] : short_puts) {
            ++p;
            report(i18n::tr("positions.progress.rolls", "Looking for roll candidates for %1 (%2/%3)...")
                       .arg(QString::fromStdString(symbol))
                       .arg(p)
                       .arg(n),
                   PERCENT_CHAINS + (p - 1) * PERCENT_CHAINS_SPAN / n);
            const std::vector<tws::Contract> wanted = chain_contracts(symbol, froms);
            // Qualifies in pieces of at most QUALIFY_CHUNK contracts; the last piece may be
            // shorter. This also limits how many contracts qualify_chunk must retry singly after a
            // refusal.
            for (std::size_t first = 0; first < wanted.size(); first += QUALIFY_CHUNK) {
                std::vector<tws::Contract> chunk(wanted.begin() + static_cast<std::ptrdiff_t>(first),
                                                 wanted.begin() + static_cast<std::ptrdiff_t>(
                                                                      std::min(wanted.size(), first + QUALIFY_CHUNK)));
                qualify_chunk(chunk);
                for (const tws::Contract& c : chunk) {
                    // Contracts without an id cannot be used. The limit counts the candidates of
                    // all tickers together, not of each one.
                    if (c.con_id == 0 || contracts.size() >= static_cast<std::size_t>(DEFAULT_MAX_CONTRACTS)) continue;
                    contracts.push_back(c);
                    // Grows in step with contracts, so that quote i below belongs to option i.
                    options.push_back(candidate_option(c));
                }
            }
        }
        if (contracts.empty()) return;
        report(i18n::tr("positions.progress.roll_quotes", "Loading quotes for %1 roll candidates...").arg(contracts.size()),
               PERCENT_CANDIDATE_QUOTES);
        const std::vector<QuotePtr> quotes = snapshot_quotes(client_, contracts);
        for (std::size_t i = 0; i < std::min(quotes.size(), options.size()); ++i) {
            Option& o = *options[i];
            value_option(o, *quotes[i]);
            // A roll sells the new put: without a bid there is nothing to sell it at.
            if (!o.bid) continue;
            // Replaces the 0 set by candidate_option. Only options that get this far enter the
            // reading, so every candidate there has a bid as its premium.
            o.premium = *o.bid;
            reading_.roll_candidates[o.ticker].push_back(options[i]);
        }
    }

    // The puts of the ticker's SMART chain that its short puts may be rolled into.
    std::vector<tws::Contract> chain_contracts(const std::string& symbol, const std::vector<RollFrom>& froms) {
        const QString none = i18n::tr("positions.note.no_chain", "%1: no option chain – no roll candidates");
        const auto con = stock_con_ids_.find(symbol);
        std::vector<tws::OptionChain> chains;
        // The missing id is tested first, so no chain is requested without one. A refusal costs
        // only this ticker its candidates; the other tickers go on.
        if (con == stock_con_ids_.end() || !ignoring_refusal([&] {
                chains = option_chains(client_, symbol, "", tws::SEC_TYPE_STOCK, con->second);
            })) {
            reading_.notes.push_back(text(none.arg(QString::fromStdString(symbol))));
            return {};
        }
        const auto smart = std::find_if(chains.begin(), chains.end(),
                                        [](const tws::OptionChain& c) { return c.exchange == tws::EXCHANGE_SMART; });
        if (smart == chains.end()) {
            reading_.notes.push_back(text(none.arg(QString::fromStdString(symbol))));
            return {};
        }
        return roll_contracts(symbol, *smart, froms, today_, window_);
    }

    // Qualifies in place; a refused batch is asked for contract by contract.
    void qualify_chunk(std::vector<tws::Contract>& chunk) {
        // One contract that is refused can fail the whole batch, so the others get a second chance
        // on their own.
        if (ignoring_refusal([&] { qualify(client_, chunk); })) return;
        for (tws::Contract& c : chunk) {
            std::vector<tws::Contract> one{c};
            ignoring_refusal([&] { qualify(client_, one); });
            // Copies the result back to the same place, refused or not, so the chunk keeps its
            // size and order; the caller then skips entries whose id is 0.
            c = one.front();
        }
    }

    // Builds the put before its quote is known, with a premium of 0 for now. The spot price comes
    // from the reading and stays unset if none was found for the symbol. An expiry that cannot be
    // parsed falls back to today, giving 0 days.
    OptionPtr candidate_option(const tws::Contract& c) const {
        const Date expiry = parse_date(c.last_trade_date_or_contract_month).value_or(today_);
        OptionPtr o = make_option(c.symbol, c.strike, expiry, "put", 0.0);
        o->dte = days_between(today_, expiry);
        if (const auto s = reading_.spots.find(c.symbol); s != reading_.spots.end()) o->spot_price = s->second;
        return o;
    }

    const AccountRequest& request_;
    const RollWindow& window_;
    IbClient& client_;
    Date today_;
    const ProgressCallback& progress_;
    AccountReading reading_;
    // Stock contract ids by symbol, filled by quote_positions from held stocks and qualified
    // underlyings; chain_contracts needs them to request a chain.
    std::map<std::string, long long> stock_con_ids_;
};

}  // namespace

// Connecting has its own try block, so that its failure is reported with host and port and returns
// before anything is read. Failures after that take their text from the exception.
AccountReadResult read_account(const AccountRequest& request, const RollWindow& window, IbClient& client, Date today,
                               const ProgressCallback& progress) {
    AccountReadResult result;
    AccountRead read(request, window, client, today, progress);
    try {
        read.report(i18n::tr("positions.progress.connect", "Connecting to Interactive Brokers..."), PERCENT_CONNECT);
        client.connect(request.host, request.port, request.client_id ? *request.client_id : random_client_id());
    } catch (const std::exception& e) {
        result.error = text(i18n::tr("positions.error.connect", "Connection to TWS/IB Gateway failed (%1:%2): %3")
                                .arg(QString::fromStdString(request.host))
                                .arg(request.port)
                                .arg(QString::fromStdString(e.what())));
        return result;
    }
    try {
        result.reading = read.run();
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = text(i18n::tr("positions.error.unexpected", "Unexpected failure while reading the account"));
    }
    // Reached after success and failure alike, because both handlers above swallow the exception.
    client.disconnect();
    // Keeps the two fields exclusive: a result with an error text carries no reading.
    if (!result.error.empty()) result.reading.reset();
    return result;
}

}  // namespace velmora
