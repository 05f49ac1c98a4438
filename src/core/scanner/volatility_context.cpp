// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/volatility_context.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/model/option_figures.h"
#include "core/scanner/history_fetch.h"
#include "core/scanner/tws/error_codes.h"

namespace velmora {

namespace {

// Merges daily bars into a ticker's history, drives a fetch to its end, and carries the resulting
// figures to the database and the options. Bar closes and the ticks and prices to be stored pass
// through positive, so NaN, infinite, zero and negative values count as missing.
bool positive(double v) { return std::isfinite(v) && v > 0.0; }

// The longest the blocking form sleeps with nothing due; any message wakes it earlier.
constexpr double HISTORY_IDLE_WAKE_SECONDS = 1.0;

}  // namespace

std::vector<HistoryDay> days_from_bars(const std::vector<tws::HistoricalBar>& iv_bars,
                                       const std::vector<tws::HistoricalBar>& trade_bars) {
    // Keyed by date, so a day found in only one series still gets an entry, with the other series'
    // figures unset. The map's order also makes the result oldest first.
    std::map<Date, HistoryDay> by_date;
    for (const auto& b : iv_bars)
        if (const auto d = parse_date(b.date); d && positive(b.close)) by_date[*d].iv = b.close;
    std::vector<std::pair<Date, double>> closes;
    for (const auto& b : trade_bars)
        if (const auto d = parse_date(b.date); d && positive(b.close)) closes.emplace_back(*d, b.close);
    // rolling_hv30 needs the closes in time order. Pairs with equal dates sort by close, so of 101
    // and 100 on one day, 101 comes last and is the one kept below.
    std::sort(closes.begin(), closes.end());
    std::vector<double> prices;
    for (const auto& c : closes) prices.push_back(c.second);
    const std::vector<std::optional<double>> hv = rolling_hv30(prices);
    for (std::size_t i = 0; i < closes.size(); ++i) {
        by_date[closes[i].first].close = closes[i].second;
        by_date[closes[i].first].hv = hv[i];
    }
    std::vector<HistoryDay> days;
    for (auto& [date, day] : by_date) {
        day.date = date;
        day.source = DAY_SOURCE_TWS;
        days.push_back(std::move(day));
    }
    return days;
}

TickerHistory load_ticker_history(IbClient& client, HistoryDatabase* db, const tws::Contract& stock, Date today) {
    HistoryFetch fetch(stock, today, db);
    while (true) {
        fetch.advance();
        if (fetch.done()) return fetch.history();
        // After a successful send the loop goes round at once to try the next request; it waits
        // only when nothing was sent.
        if (!fetch.send_next(client)) client.wait_for_news(HISTORY_IDLE_WAKE_SECONDS);
    }
}

TickerVolatility ticker_volatility_for_scan(const std::string& ticker, const TickerHistory& history,
                                            std::optional<double> iv_tick) {
    TickerVolatility v = ticker_volatility(ticker, history.days, iv_tick, history.source);
    // TWS's refusal is added only when the figures themselves lack something. With complete
    // figures no reason is shown, even if TWS gave no bars.
    if (history.tws_reason && v.reason)
        v.reason = Message{MessageCode::VolatilityReasons, {{"cause", *history.tws_reason}, {"reason", *v.reason}}};
    return v;
}

void record_scan_readings(HistoryDatabase* db, Date today, const std::vector<ScanReading>& readings) {
    if (!db) return;
    std::vector<std::pair<std::string, HistoryDay>> days;
    for (const ScanReading& r : readings) {
        HistoryDay day;
        day.date = today;
        if (r.iv_tick && positive(*r.iv_tick)) day.iv = r.iv_tick;
        if (r.price && positive(*r.price)) day.close = r.price;
        day.hv = r.figures.hv30;
        // An hv30 alone does not make a reading, as it comes from days already known.
        if (day.iv || day.close) days.emplace_back(r.ticker, std::move(day));
    }
    if (!days.empty()) db->store_readings(days);
}

void record_scan_reading(HistoryDatabase* db, const std::string& ticker, Date today, std::optional<double> iv_tick,
                         std::optional<double> price, const TickerVolatility& figures) {
    // Tick and price have the same type, so swapping them here would still compile.
    record_scan_readings(db, today, {{ticker, iv_tick, price, figures}});
}

void apply_volatility(const std::vector<OptionPtr>& options, const std::vector<TickerVolatility>& tickers) {
    std::map<std::string, const TickerVolatility*> by_ticker;
    // The pointers refer into `tickers` and are used only within this call. For a ticker listed
    // twice, emplace keeps the first.
    for (const TickerVolatility& t : tickers) by_ticker.emplace(t.ticker, &t);
    for (const OptionPtr& o : options) {
        const auto it = by_ticker.find(o->ticker);
        // Options without a matching ticker are not skipped: they get their figures with a null
        // ticker entry.
        set_option_figures(*o, it == by_ticker.end() ? nullptr : it->second);
    }
}

bool generic_ticks_refused(const tws::Quote& quote) {
    return quote.error_code == tws::code::ERROR_VALIDATING_REQUEST;
}

std::optional<Message> history_problem_for_summary(HistoryDatabase* db) {
    if (!db) return std::nullopt;
    std::optional<Message> problem = db->take_problem();
    if (!problem) return std::nullopt;
    return Message{MessageCode::HistoryDbScanWithout, {{"problem", std::move(*problem)}}};
}

}  // namespace velmora
