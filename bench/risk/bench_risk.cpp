// SPDX-License-Identifier: GPL-3.0-or-later
// Speed and memory of the portfolio risk simulation: the whole `velmora-cli risk` process for 10
// positions on 5 underlyings with 60 days to expiry (50,000 and 10,000 paths: wall time and peak
// resident memory of the child process), then the run in this process as positions and paths grow
// (median wall and CPU time). Prints one line per case; takes well under a minute.
//
//   bench_risk [PATH_TO_VELMORA_CLI]


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/process_run.h"
#include "core/model/date.h"
#include "option_ev/portfolio_risk.h"

using namespace velmora;
using velmora::bench::cpu_seconds;
using velmora::bench::median;
using velmora::bench::run_process;
using namespace velmora::ev;

namespace {

// Builds a synthetic book of short-dated puts and runs the risk simulation on it in two ways. For
// the child process the ten-position book goes through positions_json into a temporary file, which
// must exist until the last child has ended. For the runs in this process the same structures go
// straight to run_portfolio_risk, first with a growing book at fixed paths, then with the ten
// positions at growing paths. Child times are in seconds, those of run_here in milliseconds.
constexpr int DAYS = 60;
constexpr int PROCESS_REPEATS = 7;
constexpr int RUN_REPEATS = 7;
// portfolio indexes this with a literal % 10, so a change in the number of names needs the same
// change there.
const char* const TICKERS[] = {"KO", "T", "MO", "INTC", "PFE", "VZ", "XOM", "CVX", "WBA", "F"};

// n positions, two per underlying (5 % and 10 % out of the money), all DAYS to expiry.
std::vector<RiskPosition> portfolio(int n, Date today) {
    std::vector<RiskPosition> out;
    for (int j = 0; j < n; ++j) {
        // Positions 0 and 1 share spot 40, 2 and 3 share 47, up to 103 for 18 and 19; position 20
        // starts again at 40.
        const double spot = 40.0 + 7.0 * (j / 2 % 10);
        Option o;
        o.ticker = TICKERS[j / 2 % 10];
        // Position 20 becomes KO1 and 39 becomes F1, so 40 positions cover 20 underlyings instead
        // of stacking four on each of ten.
        if (j >= 20) o.ticker += std::to_string(j / 20);  // more underlyings beyond 20 positions
        // Even positions are nearer the money: at spot 40, position 0 has strike 38 and premium
        // 0.56, position 1 has strike 36 and premium 0.24.
        o.strike = spot * (j % 2 ? 0.90 : 0.95);
        o.expiry = add_days(today, DAYS);
        o.option_type = "put";
        o.premium = spot * (j % 2 ? 0.006 : 0.014);
        o.spot_price = spot;
        // The cycle of seven runs from 0.20 to 0.32, so the two puts of one underlying differ in
        // volatility.
        o.implied_volatility = 0.2 + 0.02 * (j % 7);
        out.push_back({o, 1 + j % 3});
    }
    return out;
}

std::string positions_json(const std::vector<RiskPosition>& positions) {
    std::string s = "[\n";
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const Option& o = positions[j].option;
        char line[512];
        // 17 significant digits bring each double back unchanged when parsed. Spot and volatility
        // are dereferenced, so both must be set, as portfolio does. The ticker is written without
        // escaping.
        std::snprintf(line, sizeof line,
                      "{\"ticker\":\"%s\",\"strike\":%.17g,\"expiry\":\"%s\",\"premium\":%.17g,\"spot_price\":%.17g,"
                      "\"implied_volatility\":%.17g,\"contracts\":%d}%s\n",
                      o.ticker.c_str(), o.strike, format_date(o.expiry).c_str(), o.premium, *o.spot_price,
                      *o.implied_volatility, positions[j].contracts, j + 1 < positions.size() ? "," : "");
        s += line;
    }
    return s + "]\n";
}

// Median wall and CPU milliseconds of run_portfolio_risk.
std::pair<double, double> run_here(const std::vector<RiskPosition>& positions, int n_paths, Date today) {
    RiskSettings settings;
    settings.params.n_paths = n_paths;
    std::vector<double> walls, cpus;
    for (int i = 0; i < RUN_REPEATS; ++i) {
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        const RiskOutcome out = run_portfolio_risk(positions, settings, today);
        walls.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // CPU time adds up over threads, so it can exceed the wall time when the run works in
        // parallel.
        cpus.push_back((cpu_seconds() - c0) * 1e3);
        // Checked after both clocks are read, so the test costs no measured time; one failure ends
        // the whole benchmark.
        if (!out.ok()) {
            std::fprintf(stderr, "run failed: %s\n", out.error.c_str());
            std::exit(1);
        }
    }
    return {median(walls), median(cpus)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cli = argc > 1 ? argv[1] : VELMORA_CLI_PATH;
    const Date today = today_local();
    const std::vector<RiskPosition> ten = portfolio(10, today);
    // mkstemp writes the final name over the X characters, which is why this is an array and not a
    // pointer to a literal.
    char file[] = "/tmp/bench_risk_XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0) return 1;
    close(fd);
    // The temporary stream closes at the end of this statement, so the JSON is on file before the
    // first child opens it.
    std::ofstream(file) << positions_json(ten);

    std::printf("velmora-cli risk, 10 positions on 5 underlyings, %d days, %u cores (median of %d)\n", DAYS,
                std::thread::hardware_concurrency(), PROCESS_REPEATS);
    for (int paths : {50000, 10000}) {
        std::vector<double> walls, peaks;
        for (int i = 0; i < PROCESS_REPEATS; ++i) {
            const auto [wall, peak] = run_process({cli, "risk", "--positions", file, "--n-paths", std::to_string(paths)});
            walls.push_back(wall);
            peaks.push_back(peak);
        }
        // The time is a median, but the memory figure is the highest peak of the repeats.
        std::printf("  %6d paths: whole process %.3f s (best %.3f s), peak resident %.1f MB\n", paths, median(walls),
                    *std::min_element(walls.begin(), walls.end()), *std::max_element(peaks.begin(), peaks.end()));
    }
    std::remove(file);

    std::printf("run_portfolio_risk in this process, %d days (median of %d)\n", DAYS, RUN_REPEATS);
    for (int n : {1, 2, 5, 10, 20, 40}) {
        const auto [wall, cpu] = run_here(portfolio(n, today), 10000, today);
        std::printf("  %2d positions, 10000 paths: %7.1f ms wall, %7.1f ms CPU\n", n, wall, cpu);
    }
    for (int paths : {2000, 10000, 25000, 50000}) {
        const auto [wall, cpu] = run_here(ten, paths, today);
        std::printf("  10 positions, %5d paths: %7.1f ms wall, %7.1f ms CPU\n", paths, wall, cpu);
    }
    return 0;
}
