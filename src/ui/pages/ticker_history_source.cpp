// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/ticker_history_source.h"

#include <algorithm>

#include "core/history/history_database.h"
#include "core/model/test_history.h"
#include "core/scanner/volatility_context.h"

namespace velmora {

namespace {

// Builds a ticker's history view from day rows, taken from test data or the database, and
// volatility figures, taken from the scan summary or else worked out from those rows. Finished
// views are cached by ticker alone, so a hit returns before the other arguments are looked at.
std::optional<TickerVolatility> from_summary(const std::optional<ScanSummary>& summary, const std::string& ticker) {
    if (!summary || !summary->volatility) return std::nullopt;
    for (const TickerVolatility& v : *summary->volatility)
        if (v.ticker == ticker) return v;
    return std::nullopt;
}

std::vector<HistoryDay> stored_days(const QString& database, const std::string& ticker, Date from) {
    if (database.isEmpty()) return {};
    HistoryDatabaseOptions read_only;
    read_only.read_only = true;
    // Its own connection for this one read, closed at once: nothing of it lives on this thread.
    HistoryDatabase db(database, read_only);
    return db.days(ticker, from);
}

}  // namespace

TickerHistoryView TickerHistorySource::lookup(const std::string& ticker, bool test_mode, const QString& database,
                                              const std::optional<ScanSummary>& summary, Date today) {
    if (const auto it = cache_.find(ticker); it != cache_.end()) return it->second;
    TickerHistoryView view;
    const Date from = add_days(today, -HISTORY_LOOKBACK_DAYS);
    view.days = test_mode ? test_history(ticker, today) : stored_days(database, ticker, from);
    // Cuts both sources to the same window; a day dated exactly `from` stays.
    std::erase_if(view.days, [from](const HistoryDay& d) { return d.date < from; });
    view.figures = from_summary(summary, ticker);
    // Figures from the scan win. Without them and without any days, the figures stay absent.
    if (!view.figures && !view.days.empty()) {
        // As the history command reads them: the last stored IV stands for today's.
        const bool from_tws =
            std::any_of(view.days.begin(), view.days.end(), [](const HistoryDay& d) { return d.source == DAY_SOURCE_TWS; });
        // Test mode decides first; after that a single TWS day among the rows is enough for the
        // database label, and only rows with none count as scans.
        const std::string source = test_mode ? HISTORY_SOURCE_TEST : from_tws ? HISTORY_SOURCE_DATABASE : HISTORY_SOURCE_SCANS;
        view.figures = ticker_volatility(ticker, view.days, std::nullopt, source);
    }
    // A view without days is cached as well.
    cache_[ticker] = view;
    return view;
}

}  // namespace velmora
