// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/volatility_context.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/model/option_figures.h"
#include "core/scanner/tws/error_codes.h"

namespace velmora {

namespace {

bool positive(double v) { return std::isfinite(v) && v > 0.0; }

std::vector<HistoryDay> since(std::vector<HistoryDay> days, Date from) {
    std::erase_if(days, [from](const HistoryDay& d) { return d.date < from; });
    return days;
}

std::string source_of(const std::vector<HistoryDay>& days, bool fresh_bars) {
    const bool any_iv = std::any_of(days.begin(), days.end(), [](const HistoryDay& d) { return d.iv.has_value(); });
    if (!any_iv) return HISTORY_SOURCE_NONE;
    if (fresh_bars) return HISTORY_SOURCE_TWS;
    const bool from_tws = std::any_of(days.begin(), days.end(), [](const HistoryDay& d) { return d.source == DAY_SOURCE_TWS; });
    return from_tws ? HISTORY_SOURCE_DATABASE : HISTORY_SOURCE_SCANS;
}

std::optional<Message> earlier_answer(HistoryOutcome outcome) {
    switch (outcome) {
        case HistoryOutcome::NoPermission:
            return Message{MessageCode::VolatilityNoPermissionToday};
        case HistoryOutcome::NoData:
            return Message{MessageCode::VolatilityNoIvHistoryToday};
        case HistoryOutcome::Bars:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::vector<HistoryDay> days_from_bars(const std::vector<tws::HistoricalBar>& iv_bars,
                                       const std::vector<tws::HistoricalBar>& trade_bars) {
    std::map<Date, HistoryDay> by_date;
    for (const auto& b : iv_bars)
        if (const auto d = parse_date(b.date); d && positive(b.close)) by_date[*d].iv = b.close;
    std::vector<std::pair<Date, double>> closes;
    for (const auto& b : trade_bars)
        if (const auto d = parse_date(b.date); d && positive(b.close)) closes.emplace_back(*d, b.close);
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
    TickerHistory h;
    const std::string& ticker = stock.symbol;
    const Date from = add_days(today, -HISTORY_LOOKBACK_DAYS);
    const bool stored = db && db->usable();
    const std::optional<HistoryOutcome> asked = stored ? db->requested_on(ticker, today) : std::nullopt;

    std::vector<HistoryDay> fresh;
    bool fresh_bars = false;
    if (asked) {
        h.tws_reason = earlier_answer(*asked);
    } else {
        h.asked_tws = true;
        std::optional<HistoryOutcome> outcome;
        std::vector<tws::HistoricalBar> iv, trades;
        bool ask_trades = true;
        try {
            iv = client.req_historical_data(stock, tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY));
            outcome = iv.empty() ? HistoryOutcome::NoData : HistoryOutcome::Bars;
            if (iv.empty()) h.tws_reason = Message{MessageCode::VolatilityNoIvHistory};
        } catch (const IbConnectionError&) {
            throw;
        } catch (const IbHistoryError& e) {
            h.tws_reason = e.message();
            if (e.failure == HistoryFailure::NoPermission) outcome = HistoryOutcome::NoPermission;
            if (e.failure == HistoryFailure::Refused) outcome = HistoryOutcome::NoData;
            // The trades would meet the same refusal or the same wait.
            ask_trades = e.failure == HistoryFailure::Refused;
        }
        if (ask_trades) {
            try {
                trades = client.req_historical_data(stock, tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES));
            } catch (const IbConnectionError&) {
                throw;
            } catch (const IbHistoryError&) {
                // Without trades only hv30 is missing; the IV's reason is what the user needs.
            }
        }
        fresh = days_from_bars(iv, trades);
        fresh_bars = !iv.empty();
        if (stored && !fresh.empty()) db->store_bars(ticker, fresh);
        if (stored && outcome) db->mark_requested(ticker, today, *outcome);
    }
    h.days = db && db->usable() ? db->days(ticker, from) : since(fresh, from);
    // A database that failed just now still leaves the bars that came.
    if (h.days.empty() && !fresh.empty()) h.days = since(fresh, from);
    h.source = source_of(h.days, fresh_bars);
    return h;
}

TickerVolatility ticker_volatility_for_scan(const std::string& ticker, const TickerHistory& history,
                                            std::optional<double> iv_tick) {
    TickerVolatility v = ticker_volatility(ticker, history.days, iv_tick, history.source);
    if (history.tws_reason && v.reason)
        v.reason = Message{MessageCode::VolatilityReasons, {{"cause", *history.tws_reason}, {"reason", *v.reason}}};
    return v;
}

void record_scan_reading(HistoryDatabase* db, const std::string& ticker, Date today, std::optional<double> iv_tick,
                         std::optional<double> price, const TickerVolatility& figures) {
    if (!db) return;
    HistoryDay day;
    day.date = today;
    if (iv_tick && positive(*iv_tick)) day.iv = iv_tick;
    if (price && positive(*price)) day.close = price;
    day.hv = figures.hv30;
    if (!day.iv && !day.close) return;
    db->store_reading(ticker, day);
}

void apply_volatility(const std::vector<OptionPtr>& options, const std::vector<TickerVolatility>& tickers) {
    std::map<std::string, const TickerVolatility*> by_ticker;
    for (const TickerVolatility& t : tickers) by_ticker.emplace(t.ticker, &t);
    for (const OptionPtr& o : options) {
        const auto it = by_ticker.find(o->ticker);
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
