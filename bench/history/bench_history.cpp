// SPDX-License-Identifier: GPL-3.0-or-later
// The history database under a year of data: writing and reading 252 days of 40 tickers, and
// the history phase of a 12-ticker scan (ask or read each ticker's year, compute its figures,
// store today's reading) with a cold database (TWS is asked) and a warm one (asked today
// already), over a scripted client that answers at once, so that only this program's own time
// is measured. The whole scan with cold and warm history runs against velmora-tws-sim once
// the scan asks for its tickers' history.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "core/history/history_database.h"
#include "core/model/test_history.h"
#include "core/scanner/volatility_context.h"
#include "core/support/message_text.h"
#include "fake_ib_client.h"

using namespace velmora;

namespace {

constexpr int YEAR_TICKERS = 40;
constexpr int SCAN_TICKERS = 12;

std::string ticker_name(int i) { return "T" + std::to_string(i); }

// A year of days for a ticker, the same every run.
std::vector<HistoryDay> year_of(int i, Date today) {
    return synthetic_history(static_cast<std::uint64_t>(1000 + i), 0.2 + 0.01 * (i % 10), 50.0 + i, today);
}

std::string compact(Date d) {
    const std::string s = format_date(d);
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2);
}

void BM_WriteAYearOf40Tickers(benchmark::State& state) {
    const Date today = today_local();
    std::vector<std::vector<HistoryDay>> years;
    for (int i = 0; i < YEAR_TICKERS; ++i) years.push_back(year_of(i, today));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        HistoryDatabase db(dir.filePath("history.sqlite"));
        db.usable();  // the schema is made outside the measured part
        state.ResumeTiming();
        for (int i = 0; i < YEAR_TICKERS; ++i) db.store_bars(ticker_name(i), years[static_cast<std::size_t>(i)]);
        if (db.problem()) state.SkipWithError(render_message(*db.problem()).c_str());
    }
    state.counters["days"] = YEAR_TICKERS * IV_HISTORY_DAYS;
}

void BM_ReadAYearOf40Tickers(benchmark::State& state) {
    const Date today = today_local();
    QTemporaryDir dir;
    {
        HistoryDatabase db(dir.filePath("history.sqlite"));
        for (int i = 0; i < YEAR_TICKERS; ++i) db.store_bars(ticker_name(i), year_of(i, today));
    }
    for (auto _ : state) {
        // A new object each time, as each scan makes one.
        HistoryDatabase db(dir.filePath("history.sqlite"));
        std::size_t days = 0;
        for (int i = 0; i < YEAR_TICKERS; ++i) days += db.days(ticker_name(i), add_days(today, -HISTORY_LOOKBACK_DAYS)).size();
        if (days != static_cast<std::size_t>(YEAR_TICKERS * IV_HISTORY_DAYS)) state.SkipWithError("days missing");
    }
}

// The bars a TWS would send for each of the scan's tickers.
test::FakeIbClient scripted_tws(Date today) {
    test::FakeIbClient client;
    for (int i = 0; i < SCAN_TICKERS; ++i) {
        std::vector<tws::HistoricalBar> iv, trades;
        for (const HistoryDay& d : year_of(i, today)) {
            tws::HistoricalBar b;
            b.date = compact(d.date);
            b.close = *d.iv;
            iv.push_back(b);
            b.close = *d.close;
            trades.push_back(b);
        }
        client.history[{ticker_name(i), tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY}] = iv;
        client.history[{ticker_name(i), tws::WHAT_TO_SHOW_TRADES}] = trades;
    }
    return client;
}

void history_phase(test::FakeIbClient& client, HistoryDatabase& db, Date today) {
    for (int i = 0; i < SCAN_TICKERS; ++i) {
        tws::Contract stock;
        stock.symbol = ticker_name(i);
        stock.con_id = i + 1;
        const TickerHistory h = load_ticker_history(client, &db, stock, today);
        const TickerVolatility v = ticker_volatility_for_scan(stock.symbol, h, 0.25);
        record_scan_reading(&db, stock.symbol, today, 0.25, 50.0 + i, v);
        benchmark::DoNotOptimize(v);
    }
}

void BM_HistoryPhaseOf12TickersCold(benchmark::State& state) {
    const Date today = today_local();
    test::FakeIbClient client = scripted_tws(today);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        HistoryDatabase db(dir.filePath("history.sqlite"));
        db.usable();
        client.history_requests.clear();
        state.ResumeTiming();
        history_phase(client, db, today);
        if (client.history_requests.size() != 2u * SCAN_TICKERS) state.SkipWithError("TWS was not asked");
    }
}

void BM_HistoryPhaseOf12TickersWarm(benchmark::State& state) {
    const Date today = today_local();
    test::FakeIbClient client = scripted_tws(today);
    QTemporaryDir dir;
    {
        HistoryDatabase db(dir.filePath("history.sqlite"));
        history_phase(client, db, today);
    }
    client.history_requests.clear();
    for (auto _ : state) {
        HistoryDatabase db(dir.filePath("history.sqlite"));
        history_phase(client, db, today);
    }
    if (!client.history_requests.empty()) state.SkipWithError("a warm scan asked TWS");
}

}  // namespace

BENCHMARK(BM_WriteAYearOf40Tickers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAYearOf40Tickers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPhaseOf12TickersCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPhaseOf12TickersWarm)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt's SQL drivers are plugins found through the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
