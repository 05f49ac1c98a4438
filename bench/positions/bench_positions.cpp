// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and memory of the positions' figures, where the expected-value runs (one per short put
// and one per roll candidate) take the time: the whole `velmora-cli positions --test` process
// (wall time and peak resident memory of the child), then evaluate_book in this process as the
// book grows to 40 short puts with 16 roll candidates each (median wall and CPU time). Reading
// from TWS is not measured here: its time is TWS's (snapshots end after about 11 s) and the
// client's pacing of 45 messages a second. Prints one line per case.
//
//   bench_positions [PATH_TO_VELMORA_CLI]


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/process_run.h"
#include "core/support/message_text.h"
#include "core/positions/book_figures.h"
#include "core/positions/synthetic_book.h"

using namespace velmora;
using velmora::bench::cpu_seconds;
using velmora::bench::median;
using velmora::bench::run_process;

namespace {

constexpr int PROCESS_REPEATS = 7;
constexpr int RUN_REPEATS = 5;
constexpr int HELD_DTE = 20;
constexpr double SPOT = 50.0;

// n short puts on n tickers, each with four later expiries of four strikes at or below its own.
AccountReading large_book(int n, Date today) {
    AccountReading r;
    for (int i = 0; i < n; ++i) {
        const std::string ticker = "T" + std::to_string(i);
        HeldPosition h;
        h.contract.symbol = ticker;
        h.contract.sec_type = "OPT";
        h.contract.right = "P";
        h.contract.strike = 47.5;
        h.contract.multiplier = "100";
        h.contract.currency = "USD";
        h.contract.last_trade_date_or_contract_month = format_compact_date(add_days(today, HELD_DTE));
        h.quantity = -2;
        h.avg_cost = 80.0;
        h.bid = 0.60;
        h.ask = 0.65;
        h.delta = -0.25;
        h.implied_volatility = 0.25 + 0.01 * (i % 5);
        r.positions.push_back(h);
        r.spots[ticker] = SPOT;
        for (int days : {27, 34, 41, 48})
            for (double k : {47.5, 45.0, 42.5, 40.0}) {
                OptionPtr c = make_option(ticker, k, add_days(today, days), "put", 0.0);
                c->bid = std::max(0.05, 0.9 - (47.5 - k) * 0.15 + (days - HELD_DTE) * 0.02);
                c->ask = *c->bid + 0.05;
                c->premium = *c->bid;
                c->spot_price = SPOT;
                c->implied_volatility = h.implied_volatility;
                r.roll_candidates[ticker].push_back(c);
            }
    }
    r.summary.accounts = 1;
    r.summary.currency = "USD";
    r.summary.total_cash_value = 1.0e6;
    return r;
}

// Median wall and CPU milliseconds of evaluate_book, and the number of expected-value runs.
struct Timing {
    double wall_ms, cpu_ms;
    int runs;
};
Timing time_evaluation(const AccountReading& reading, int n_paths, Date today) {
    BookSettings settings;
    settings.params.n_paths = n_paths;
    std::vector<double> walls, cpus;
    int runs = 0;
    for (int i = 0; i < RUN_REPEATS; ++i) {
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        const AccountBook book = evaluate_book(reading, settings, today, nullptr, [&runs](const Message& message, int) {
            const std::string text = render_message(message);
            runs = std::stoi(text.substr(text.find('/') + 1));  // "Computing expected values (k/n)..."
        });
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpus.push_back((cpu_seconds() - c0) * 1e3);
        if (book.positions.empty()) std::exit(1);
    }
    return {median(walls), median(cpus), runs};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cli = argc > 1 ? argv[1] : VELMORA_CLI_PATH;
    const Date today = today_local();
    std::printf("velmora-cli positions --test (5 short puts, 1 stock), %u cores (median of %d)\n",
                std::thread::hardware_concurrency(), PROCESS_REPEATS);
    for (int paths : {50000, 10000}) {
        std::vector<double> walls, peaks;
        for (int i = 0; i < PROCESS_REPEATS; ++i) {
            const auto [wall, peak] = run_process({cli, "positions", "--test", "--n-paths", std::to_string(paths)}, true);
            walls.push_back(wall);
            peaks.push_back(peak);
        }
        std::printf("  %6d paths: whole process %.3f s (best %.3f s), peak resident %.1f MB\n", paths, median(walls),
                    *std::min_element(walls.begin(), walls.end()), *std::max_element(peaks.begin(), peaks.end()));
    }

    std::printf("evaluate_book in this process, %d days to the held expiry (median of %d)\n", HELD_DTE, RUN_REPEATS);
    const Timing test_book = time_evaluation(synthetic_account_reading(today), 10000, today);
    std::printf("  test book, 10000 paths: %3d runs, %7.1f ms wall, %7.1f ms CPU\n", test_book.runs, test_book.wall_ms,
                test_book.cpu_ms);
    for (int n : {5, 10, 20, 40}) {
        const Timing t = time_evaluation(large_book(n, today), 10000, today);
        std::printf("  %2d short puts, 16 candidates each, 10000 paths: %3d runs, %7.1f ms wall, %7.1f ms CPU\n", n,
                    t.runs, t.wall_ms, t.cpu_ms);
    }
    const Timing wide = time_evaluation(large_book(10, today), 50000, today);
    std::printf("  10 short puts, 16 candidates each, 50000 paths: %3d runs, %7.1f ms wall, %7.1f ms CPU\n", wide.runs,
                wide.wall_ms, wide.cpu_ms);
    return 0;
}
