// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps by which a live scan gives its tickers their volatility context: each ticker's
// year of daily bars, asked from TWS at most once a calendar day and kept in the history
// database, today's implied volatility from the stock's quote (tick 24, generic tick 106), the
// figures computed from both, today's reading stored for the scans to come, and the figures
// handed on to every option. Without historical-data permission, or without a usable database,
// the steps go on with what they have and say why in the ticker's reason.

#include <optional>
#include <string>
#include <vector>

#include "core/history/history_database.h"
#include "core/model/models.h"
#include "core/model/volatility.h"
#include "core/scanner/ib_client.h"

namespace velmora {

// How far back the figures look: a year of calendar days holds the 252 trading days.
inline constexpr int HISTORY_LOOKBACK_DAYS = 366;

// What the scan knows of a ticker's history before its figures are computed.
struct TickerHistory {
    std::vector<HistoryDay> days;  // oldest first, the last HISTORY_LOOKBACK_DAYS
    std::string source = HISTORY_SOURCE_NONE;
    std::optional<Message> tws_reason;      // why TWS gave no bars
    bool asked_tws = false;                 // TWS was asked in this call
};

// Days from TWS's daily bars: the IV bars' closes and the trade bars' closes by date, with the
// hv30 of the closes up to each day. Bars whose date or value is no date or no positive number
// are left out.
std::vector<HistoryDay> days_from_bars(const std::vector<tws::HistoricalBar>& iv_bars,
                                       const std::vector<tws::HistoricalBar>& trade_bars);

// The ticker's history for a scan on `today`: read from the database when TWS was asked for it
// today already; otherwise both series are asked from TWS, stored, and the request noted, unless
// it failed for a passing reason (pacing, no answer in time), so that a later scan asks again.
// Only a lost connection (IbConnectionError) leaves this function. `db` may be null. The
// blocking form of HistoryFetch (history_fetch.h), which the live scan runs side by side.
TickerHistory load_ticker_history(IbClient& client, HistoryDatabase* db, const tws::Contract& stock, Date today);

// The ticker's figures from its history and today's tick 24, if it came; the reason says what
// kept the rank and percentile away, TWS's refusal included.
TickerVolatility ticker_volatility_for_scan(const std::string& ticker, const TickerHistory& history,
                                            std::optional<double> iv_tick);

// What a scan read of a ticker today: the tick (not a bar TWS sent), the stock's price and the
// figures it computed.
struct ScanReading {
    std::string ticker;
    std::optional<double> iv_tick;
    std::optional<double> price;
    TickerVolatility figures;
};

// Today's readings join the tickers' stored days, all in one write: the tick, the price and the
// hv30. Nothing is stored without a database, nor for a ticker without tick and price.
void record_scan_readings(HistoryDatabase* db, Date today, const std::vector<ScanReading>& readings);
void record_scan_reading(HistoryDatabase* db, const std::string& ticker, Date today, std::optional<double> iv_tick,
                         std::optional<double> price, const TickerVolatility& figures);

// Every option's screening figures (option_figures.h), with its ticker's rank and percentile
// where `tickers` has that ticker.
void apply_volatility(const std::vector<OptionPtr>& options, const std::vector<TickerVolatility>& tickers);

// TWS refused the stock quote's generic tick list (error 321); the caller asks again without it
// at once, so that the price reading never waits for the volatility.
bool generic_ticks_refused(const tws::Quote& quote);

// The database's trouble for the scan summary, the first time only.
std::optional<Message> history_problem_for_summary(HistoryDatabase* db);

}  // namespace velmora
