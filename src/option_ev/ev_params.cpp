// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/ev_params.h"

#include <cmath>

namespace velmora::ev {

namespace {

// Calls f with the field of `key`; returns false for an unknown key.
template <typename Params, typename F>
bool with_field(Params& p, std::string_view key, F&& f) {
    // Each branch hands f the optional itself, whose value type differs by key, so f has to be
    // generic. A new EvParams field needs a branch here as well as a row in EV_PARAMS; without the
    // branch, reads give nothing and writes are dropped.
    if (key == "exit_mode_max_time") f(p.exit_mode_max_time);
    else if (key == "t_max_days") f(p.t_max_days);
    else if (key == "stop_enabled") f(p.stop_enabled);
    else if (key == "stop_type_absolute") f(p.stop_type_absolute);
    else if (key == "stop_multiple") f(p.stop_multiple);
    else if (key == "stop_absolute") f(p.stop_absolute);
    else if (key == "buyback_enabled") f(p.buyback_enabled);
    else if (key == "tp_multiple") f(p.tp_multiple);
    else if (key == "tp_window_pct") f(p.tp_window_pct);
    else if (key == "fees") f(p.fees);
    else if (key == "slippage_normal") f(p.slippage_normal);
    else if (key == "slippage_stress") f(p.slippage_stress);
    else if (key == "n_paths") f(p.n_paths);
    else if (key == "nu") f(p.nu);
    else if (key == "drift_pct") f(p.drift_pct);
    else return false;
    return true;
}

}  // namespace

// Sets every field, each within its EV_PARAMS range, so no value is left absent.
EvParams default_ev_params() {
    EvParams p;
    p.exit_mode_max_time = false;
    p.t_max_days = 30;
    p.stop_enabled = true;
    p.stop_type_absolute = false;
    p.stop_multiple = 2.5;
    p.stop_absolute = 4.0;
    p.buyback_enabled = true;
    p.tp_multiple = 50;
    p.tp_window_pct = 25;
    p.fees = 2.0;
    p.slippage_normal = 1.0;
    p.slippage_stress = 3.0;
    p.n_paths = 10000;
    p.nu = 7;
    p.drift_pct = 0.0;
    return p;
}

// An unknown key and a known key with an absent value both return nothing; the caller cannot tell
// them apart.
std::optional<double> ev_param_value(const EvParams& params, std::string_view key) {
    std::optional<double> out;
    with_field(params, key, [&](const auto& field) {
        if (field) out = static_cast<double>(*field);
    });
    return out;
}

// Does not apply the EV_PARAMS ranges; keeping to them is up to the caller.
void set_ev_param(EvParams& params, std::string_view key, double value) {
    with_field(params, key, [&](auto& field) {
        using T = typename std::decay_t<decltype(field)>::value_type;
        // The branch is picked at compile time from the field's value type. Whole-number fields
        // round to nearest with halves away from zero, so 7.5 is stored as 8.
        if constexpr (std::is_same_v<T, bool>) field = value != 0.0;
        else if constexpr (std::is_same_v<T, int>) field = static_cast<int>(std::lround(value));
        else field = value;
    });
}

}  // namespace velmora::ev
