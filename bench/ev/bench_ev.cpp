// SPDX-License-Identifier: GPL-3.0-or-later
// Wall time, CPU time and peak memory growth of the expected-value engine for the largest runs the
// page allows, on all cores and on one, against the straightforward form (one dense path matrix,
// one scalar price at a time, one thread). Prints one line per case; runs in well under a minute.
// On a busy machine the CPU time per run is the steadier figure.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "option_ev/engine.h"
#include "option_ev/metrics.h"
#include "option_ev/pricers.h"

using namespace velmora::ev;

namespace {

constexpr double DT = 1.0 / 252;
constexpr double S0 = 100.0;
constexpr int REPEATS = 11;

long status_kb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(f, line))
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

// Lets VmHWM start again from the current resident size (Linux 4.0 and later).
bool reset_peak() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return static_cast<bool>(f);
}

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Measure {
    double wall_median_ms, wall_best_ms, cpu_median_ms, peak_growth_mb;
};

Measure measure(const std::function<void()>& run, int repeats) {
    std::vector<double> walls, cpus;
    double peak = 0.0;
    for (int i = 0; i < repeats; ++i) {
        const long base = status_kb("VmRSS");
        const bool peak_reset = reset_peak();
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpus.push_back((cpu_seconds() - c0) * 1e3);
        walls.push_back(wall * 1e3);
        if (peak_reset) peak = std::max(peak, (status_kb("VmHWM") - base) / 1024.0);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], walls.front(), cpus[cpus.size() / 2], peak};
}

StrategyConfig page_rules() {
    StrategyConfig s;  // premium from the model at the start
    s.stop_enabled = true;
    s.stop_spec = StopLossSpec{std::nullopt, 2.5};
    s.buyback_enabled = true;
    s.buyback_spec = BuybackSpec{0.5, 0.25};
    s.fees_per_contract = 2.0;
    s.slippage_normal = 0.01;
    s.slippage_stress = 0.03;
    return s;
}

// A stop so far away that it never fires: every step of every path is priced and checked.
StrategyConfig never_firing_stop() {
    StrategyConfig s;
    s.stop_enabled = true;
    s.stop_spec = StopLossSpec{1e9, std::nullopt};
    return s;
}

// The Black-Scholes put for one spot, written out as a first implementation would: no vectors,
// no time terms shared between paths.
double scalar_put(double S, double K, double r, double sigma, double tau) {
    if (!(tau > BS_MIN_TAU)) return std::max(K - S, 0.0);
    const double vol_time = sigma * std::sqrt(tau);
    const double d1 = (std::log(S / K) + (r + 0.5 * sigma * sigma) * tau) / (vol_time + BS_D1_GUARD);
    const double d2 = d1 - vol_time;
    constexpr double INV_SQRT2 = 0.70710678118654752440;
    return 0.5 * (K * std::exp(-r * tau) * std::erfc(d2 * INV_SQRT2) - S * std::erfc(d1 * INV_SQRT2));
}

// One dense matrix, one scalar Black-Scholes price and one policy check per visited step.
Results straightforward_run(const MarketModel& model, int n_paths, std::uint64_t seed, const OptionContract& c,
                            const StrategyConfig& st) {
    const double T_years = c.T_days / DAYS_PER_YEAR;
    const int n = grid_steps(T_years, DT);
    const PathMatrix paths = model.simulate_paths(S0, n, n_paths, seed);
    auto price = [&](double S, double tau) { return scalar_put(S, c.K, c.r, c.iv, tau); };
    const double premium = st.premium_fill.value_or(price(S0, T_years));
    const ExitPolicy policy(st.stop_enabled ? st.stop_spec : std::nullopt,
                            st.buyback_enabled ? st.buyback_spec : std::nullopt);
    Results r;
    for (int i = 0; i < n_paths; ++i) {
        const auto row = paths.row(i);
        std::optional<ExitEvent> e;
        for (int k = 1; k <= n && !e; ++k) {
            const double tau = T_years - k * DT;
            if (tau <= 0) break;
            e = policy.check(k, row, price(row[k], tau), premium, n);
        }
        const double exit = e ? e->exit_value * (1 + (e->reason == ExitReason::STOP ? st.slippage_stress
                                                                                     : st.slippage_normal))
                              : std::max(c.K - row[n], 0.0);
        r.pnl.push_back((premium - exit) * CONTRACT_MULTIPLIER - st.fees_per_contract);
        r.reasons.push_back(e ? e->reason : ExitReason::EXPIRY);
    }
    return r;
}

// Which of the engine's builds of its vector loops this processor runs.
const char* vector_level() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw"))
        return "AVX-512 (x86-64-v4)";
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return "AVX2 (x86-64-v3)";
    return "x86-64 baseline";
#else
    return "portable";
#endif
}

}  // namespace

int main() {
    const auto model = std::make_shared<TStudentGBMModel>(0.0, 0.25, 7, DT);
    const OptionContract one_year{"put", 95.0, 365, 0.05, 0.25};
    const OptionContract page_term{"put", 95.0, 45, 0.05, 0.25};
    struct Case {
        const char* name;
        int n_paths;
        OptionContract contract;
        StrategyConfig strategy;
        double target_ms;
    };
    const Case cases[] = {
        {"(a)  50000 paths, 365 days, hold to expiry, no rules", 50000, one_year, StrategyConfig{}, 500},
        {"(a') 50000 paths, 365 days, every step priced (stop never fires)", 50000, one_year, never_firing_stop(), 500},
        {"(b)  50000 paths, 365 days, page default rules", 50000, one_year, page_rules(), 45},
        {"(c)  10000 paths, 45 days, page default rules", 10000, page_term, page_rules(), 3},
    };

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::printf("%d cores; vector level %s\n", cores, vector_level());
    std::printf("%-74s %7s %9s %9s %9s %9s  %s\n", "case", "threads", "median ms", "best ms", "cpu ms", "peak +MB",
                "target");
    auto line = [](const std::string& name, int threads, const Measure& m, double target_ms) {
        std::string target = target_ms > 0 ? "<= " + std::to_string(static_cast<int>(target_ms)) + " ms" : "-";
        std::printf("%-74s %7d %9.1f %9.1f %9.1f %9.1f  %s\n", name.c_str(), threads, m.wall_median_ms,
                    m.wall_best_ms, m.cpu_median_ms, m.peak_growth_mb, target.c_str());
    };
    for (const Case& c : cases) {
        for (int workers : {0, 1}) {
            const MonteCarloEngine engine(model, {c.n_paths, DT, 42, workers});
            Results kept;
            const Measure m = measure([&] { kept = engine.run(S0, c.contract, c.strategy); }, REPEATS);
            line(c.name, workers ? 1 : cores, m, workers ? 0 : c.target_ms);
            if (workers) continue;
            const Measure with_metrics =
                measure([&] { MetricsReporter(engine.run(S0, c.contract, c.strategy)).summary_dict(); }, REPEATS);
            line("     with the summary of the metrics", cores, with_metrics, 0);
        }
    }
    for (const Case& c : {cases[1], cases[2]}) {
        const Measure m = measure([&] { straightforward_run(*model, c.n_paths, 42, c.contract, c.strategy); }, 1);
        line(std::string(c.name).substr(0, 5) + "straightforward: dense matrix, scalar prices", 1, m, 0);
    }
    return 0;
}
