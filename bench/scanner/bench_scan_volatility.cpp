// SPDX-License-Identifier: GPL-3.0-or-later
// What the volatility context costs a live scan: twelve tickers against `velmora-tws-sim
// --time-scale 1` (real seconds), scanned without the context, with a cold history database (TWS
// is asked for every ticker's year of bars) and with a warm one (asked today already, so the
// history comes from the database). The three kinds take turns, each run several times; prints
// every run and the medians, and the extra time of cold and warm over the scan without the
// context. The target: a warm scan at most 0.5 s longer.
//
//   bench_scan_volatility [--runs 3]

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/scanner/ib_scanner.h"
#include "core/scanner/tws/tws_client.h"
#include "sim_process.h"

using namespace velmora;
using velmora::test::SimProcess;

namespace {

constexpr int DEFAULT_RUNS = 3;
constexpr int CLIENT_ID_BASE = 5100;
constexpr double WARM_TARGET_SECONDS = 0.5;
const std::vector<std::string> TICKERS = {"AAPL", "MSFT", "INTC", "KO", "T", "MO", "JNJ", "PFE", "XOM", "VZ", "PG", "WMT"};

enum class Kind { Without, Cold, Warm };
const char* name(Kind k) { return k == Kind::Without ? "without context" : k == Kind::Cold ? "cold history" : "warm history"; }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Run {
    double seconds = 0.0;
    int options = 0;
    int ranked = 0;  // tickers with an IV rank
    std::string error;
};

Run scan_once(SimProcess& sim, Kind kind, const QString& db, int client_id) {
    ScanParameters p;
    p.tickers = TICKERS;
    p.port = sim.port();
    p.client_id = client_id;
    p.volatility_context = kind != Kind::Without;
    if (kind != Kind::Without) p.history_db = db.toStdString();
    tws::TwsClient client;
    std::ostringstream log;
    ScanSummary summary;
    const auto start = std::chrono::steady_clock::now();
    const ScanResult r = scan_ib(p, client, today_local(), log, {}, &summary);
    Run out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.options = static_cast<int>(r.portfolio->positions.size());
    if (summary.volatility)
        for (const TickerVolatility& v : *summary.volatility) out.ranked += v.iv_rank.has_value();
    if (r.error) out.error = render_message(*r.error);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = DEFAULT_RUNS;
    const QStringList a = app.arguments();
    for (qsizetype i = 1; i + 1 < a.size(); i += 2)
        if (a[i] == "--runs") runs = std::max(1, a[i + 1].toInt());
    SimProcess sim(1.0);
    if (sim.port() == 0) {
        std::fprintf(stderr, "bench_scan_volatility: velmora-tws-sim did not start\n");
        return 1;
    }
    std::printf("twelve tickers, real seconds, %d runs of each kind\n", runs);
    std::map<Kind, std::vector<double>> seconds;
    int client_id = CLIENT_ID_BASE;
    for (int i = 0; i < runs; ++i) {
        // A new database per round: its first scan is cold, the next one warm.
        QTemporaryDir dir;
        const QString db = dir.filePath("history.sqlite");
        for (Kind k : {Kind::Without, Kind::Cold, Kind::Warm}) {
            const Run r = scan_once(sim, k, db, ++client_id);
            if (!r.error.empty()) {
                std::fprintf(stderr, "bench_scan_volatility: %s scan failed: %s\n", name(k), r.error.c_str());
                return 1;
            }
            seconds[k].push_back(r.seconds);
            std::printf("  run %d, %-15s: %6.2f s, %d options, %d of %zu tickers ranked\n", i + 1, name(k), r.seconds,
                        r.options, r.ranked, TICKERS.size());
            std::fflush(stdout);
        }
    }
    const double without = median(seconds[Kind::Without]);
    for (Kind k : {Kind::Without, Kind::Cold, Kind::Warm})
        std::printf("median %-15s: %6.2f s\n", name(k), median(seconds[k]));
    const double warm_extra = median(seconds[Kind::Warm]) - without;
    std::printf("extra time: cold %+.2f s, warm %+.2f s (target: warm at most %.1f s): %s\n",
                median(seconds[Kind::Cold]) - without, warm_extra, WARM_TARGET_SECONDS,
                warm_extra <= WARM_TARGET_SECONDS ? "met" : "NOT met");
    return 0;
}
