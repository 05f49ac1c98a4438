// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/rules.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/support/number_format.h"

namespace velmora::ev {

std::string_view to_string(ExitReason reason) {
    switch (reason) {
        case ExitReason::STOP: return "stop";
        case ExitReason::BUYBACK: return "buyback";
        case ExitReason::MAX_TIME: return "max_time";
        case ExitReason::EXPIRY: return "expiry";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string_view to_string(ExitMode mode) {
    return mode == ExitMode::MAX_HOLDING_TIME ? "max_holding_time" : "hold_to_expiry";
}

// Last grid step at which the take-profit may fire: a window of 0.5 on 21 steps is 10.5, rounded
// half to even to 10. A missing share or grid length means no limit, returned as INT_MAX.
int buyback_window_last_step(std::optional<double> window_pct, std::optional<int> n_steps) {
    if (!window_pct || !n_steps || *n_steps <= 0) return INT_MAX;
    const double last = round_half_even(*window_pct * *n_steps, 0);
    if (!(last < static_cast<double>(INT_MAX))) return INT_MAX;  // also NaN: no limit rather than garbage
    // A negative share gives a negative step, so the window is closed from the first step on.
    return static_cast<int>(std::max(last, static_cast<double>(INT_MIN)));
}

ExitPolicy::ExitPolicy(std::optional<StopLossSpec> stop, std::optional<BuybackSpec> buyback, ExitMode mode,
                       std::optional<int> t_max)
    : stop_spec(stop), buyback_spec(buyback), exit_mode(mode), t_max_steps(t_max) {}

// Turns multiples of the premium into price levels once: with a premium of 2.00, a stop multiple
// of 3 becomes 6.00 and a take-profit multiple of 0.5 becomes 1.00. An absolute stop level takes
// precedence over a multiple.
ExitPolicy::Prepared ExitPolicy::prepare(double premium_fill, std::optional<int> n_steps) const {
    Prepared p;
    if (stop_spec) {
        if (stop_spec->absolute_level) p.stop_threshold_ = stop_spec->absolute_level;
        else if (stop_spec->multiple_of_premium) p.stop_threshold_ = *stop_spec->multiple_of_premium * premium_fill;
    }
    if (buyback_spec && buyback_spec->take_profit_multiple) {
        p.take_profit_level_ = *buyback_spec->take_profit_multiple * premium_fill;
        p.window_last_step_ = buyback_window_last_step(buyback_spec->take_profit_window_pct, n_steps);
    }
    // In the other mode a configured t_max_steps has no effect.
    if (exit_mode == ExitMode::MAX_HOLDING_TIME) p.max_time_step_ = t_max_steps;
    return p;
}

ExitPolicy::Prepared::StepLimits ExitPolicy::Prepared::limits_at(int step) const {
    // Comparisons with NaN are false, so callers can test both limits without asking whether the
    // rule exists.
    constexpr double NEVER = std::numeric_limits<double>::quiet_NaN();
    const bool buyback_open = take_profit_level_ && step <= window_last_step_;
    return {stop_threshold_.value_or(NEVER), buyback_open ? *take_profit_level_ : NEVER,
            max_time_step_ && step >= *max_time_step_};
}

int ExitPolicy::Prepared::last_deciding_step(int last_step) const {
    if (max_time_step_) {
        // Fires at this step whatever the price, so no path is open after it.
        const int closes_at = std::max(*max_time_step_, 1);
        if (closes_at <= last_step) return closes_at;
    }
    // A time limit beyond last_step leaves the decision to the price rules. With 21 steps and a
    // take-profit window ending at 10, the result is 10, or 21 if there is also a stop.
    int last = 0;
    if (stop_threshold_) last = last_step;
    if (take_profit_level_) last = std::max(last, std::min(window_last_step_, last_step));
    return last;
}

std::optional<ExitEvent> ExitPolicy::check(int step, std::span<const double> S_path, double V_option,
                                           double premium_fill, std::optional<int> n_steps) const {
    // The sign is tested first, since a negative step cast to size_t would become a huge number.
    if (step < 0 || static_cast<std::size_t>(step) >= S_path.size())
        throw std::out_of_range("step " + std::to_string(step) + " lies outside the price path");
    // Resolves the levels anew on each call; for many paths, call prepare once and reuse the
    // result.
    return prepare(premium_fill, n_steps).check(step, S_path[step], V_option);
}

}  // namespace velmora::ev
