// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/ev_run.h"

#include <cmath>
#include <exception>

#include "core/support/i18n.h"

namespace velmora::ev {

namespace {

// Turns an option and its parameter map into engine settings, runs the simulation and condenses it
// into an outcome. run_expected_value first calls prepare_ev_run and returns at once if that
// yields nothing; otherwise the setup feeds the model, the engine and the reporter in turn.
// Percentages become fractions on the way, and one volatility serves both the re-pricing and the
// simulated paths. Standard exceptions end up as text in the outcome.
constexpr double PERCENT = 100.0;
// For keys missing from the map that the page always sends.
constexpr double EV_MISSING_STOP_MULTIPLE = 2.5;
constexpr double EV_MISSING_STOP_ABSOLUTE = 4.0;
constexpr int EV_MISSING_N_PATHS = 10000;

// Absent, NaN, infinite, zero and negative values all lead to the fallback.
bool usable(std::optional<double> v) { return v && std::isfinite(*v) && *v > 0.0; }

}  // namespace

std::optional<EvRunSetup> prepare_ev_run(const Option& option, const EvParams& p, Date today, std::uint64_t seed,
                                         std::string* error) {
    EvRunSetup s;
    // Without a usable spot price, a strike of 90 gives S0 = 100.
    s.S0 = usable(option.spot_price) ? *option.spot_price : option.strike / EV_STRIKE_TO_SPOT;
    const double volatility =
        usable(option.implied_volatility) ? *option.implied_volatility : EV_FALLBACK_VOLATILITY;

    // The contract needs a positive number of days, so an option expiring today is refused too.
    const int days = days_between(today, option.expiry);
    if (days <= 0) {
        if (error) *error = i18n::tr("ev.error_expired", "Option has already expired.").toStdString();
        return std::nullopt;
    }

    // Filled by position: type, K, T_days, r, iv.
    s.contract = {"put", option.strike, static_cast<double>(days), EV_RISK_FREE_RATE, volatility};

    StrategyConfig& st = s.strategy;
    st.premium_fill = option.premium;
    if (p.exit_mode_max_time.value_or(false)) {
        st.exit_mode = ExitMode::MAX_HOLDING_TIME;
        if (p.t_max_days) st.t_max_days = static_cast<double>(*p.t_max_days);
    }
    st.stop_enabled = p.stop_enabled.value_or(false);
    if (st.stop_enabled) {
        // Only one of the two levels is set, so the spec describes either an absolute stop or a
        // multiple of the premium.
        StopLossSpec stop;
        if (p.stop_type_absolute.value_or(false)) stop.absolute_level = p.stop_absolute.value_or(EV_MISSING_STOP_ABSOLUTE);
        else stop.multiple_of_premium = p.stop_multiple.value_or(EV_MISSING_STOP_MULTIPLE);
        st.stop_spec = stop;
    }
    st.buyback_enabled = p.buyback_enabled.value_or(false);
    if (st.buyback_enabled) {
        const double multiple = p.tp_multiple ? *p.tp_multiple : EV_MISSING_TP_MULTIPLE_PCT;
        const double window = p.tp_window_pct ? *p.tp_window_pct : EV_MISSING_TP_WINDOW_PCT;
        // 50 percent of the premium and 25 percent of the time become 0.5 and 0.25.
        st.buyback_spec = BuybackSpec{multiple / PERCENT, window / PERCENT};
    }
    st.fees_per_contract = p.fees.value_or(0.0);
    st.slippage_normal = p.slippage_normal.value_or(EV_MISSING_SLIPPAGE_NORMAL_PCT) / PERCENT;
    st.slippage_stress = p.slippage_stress.value_or(EV_MISSING_SLIPPAGE_STRESS_PCT) / PERCENT;

    s.mu = p.drift_pct.value_or(0.0) / PERCENT;
    s.sigma = volatility;
    s.nu = p.nu.value_or(EV_MISSING_NU);
    // By position: path count, dt, seed, workers. The stop flag stays null here;
    // run_expected_value sets it and the worker count afterwards.
    s.simulation = {p.n_paths.value_or(EV_MISSING_N_PATHS), EV_DT, seed, 0};
    return s;
}

EvOutcome run_expected_value(const Option& option, const EvParams& params, Date today, std::uint64_t seed,
                             int workers, const std::atomic<bool>* stop) {
    EvOutcome out;
    try {
        auto setup = prepare_ev_run(option, params, today, seed, &out.error);
        if (!setup) return out;
        setup->simulation.workers = workers;
        setup->simulation.stop = stop;
        // Built with the same EV_DT as the simulation settings, so the model and the time grid
        // agree on the length of a step.
        auto model = std::make_shared<TStudentGBMModel>(setup->mu, setup->sigma, setup->nu, EV_DT);
        const MonteCarloEngine engine(model, setup->simulation);
        Results results = engine.run(setup->S0, setup->contract, setup->strategy);
        // Copied before the results are moved into the reporter on the next line.
        out.pnl = results.pnl;
        out.summary = MetricsReporter(std::move(results)).summary_dict();
        // One unusable figure discards the whole outcome, so a caller finds either a full summary
        // or an error.
        if (const auto key = first_unusable_figure(out.summary)) {
            out.error = i18n::tr("ev.error_not_finite", "The simulation gave no finite value for %1.")
                            .arg(QString::fromStdString(*key))
                            .toStdString();
            out.summary.clear();
            out.pnl.clear();
        }
    } catch (const RunStopped& e) {
        // This handler has to come before the next one: RunStopped is also a std::exception, and
        // the general handler would leave stopped unset.
        out = EvOutcome{};
        out.error = e.what();
        out.stopped = true;
    } catch (const std::exception& e) {
        out.error = e.what();
        out.summary.clear();
        out.pnl.clear();
    }
    return out;
}

}  // namespace velmora::ev
