// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The expected-value page's parameter map: every input of a calculation besides the option.
// Percentages stay percentages here; the run converts them. A key the caller left out is an
// absent value and takes the run's default for it.

#include <array>
#include <optional>
#include <string_view>

namespace velmora::ev {

struct EvParams {
    std::optional<bool> exit_mode_max_time;
    std::optional<int> t_max_days;
    std::optional<bool> stop_enabled;
    std::optional<bool> stop_type_absolute;
    std::optional<double> stop_multiple;
    std::optional<double> stop_absolute;  // currency per share
    std::optional<bool> buyback_enabled;
    std::optional<int> tp_multiple;    // percent of the premium
    std::optional<int> tp_window_pct;  // percent of the time to expiry
    std::optional<double> fees;        // currency per contract
    std::optional<double> slippage_normal;  // percent
    std::optional<double> slippage_stress;  // percent
    std::optional<int> n_paths;
    std::optional<int> nu;
    std::optional<double> drift_pct;  // percent per year

    bool operator==(const EvParams&) const = default;
};

// What the page's inputs hold before the user touches them.
EvParams default_ev_params();

enum class EvParamKind { BOOLEAN, WHOLE, DECIMAL };

// One key with the range its input allows (booleans have none).
struct EvParamInfo {
    std::string_view key;
    EvParamKind kind;
    double min;
    double max;
};

inline constexpr std::array<EvParamInfo, 15> EV_PARAMS = {{
    {"exit_mode_max_time", EvParamKind::BOOLEAN, 0, 1},
    {"t_max_days", EvParamKind::WHOLE, 1, 365},
    {"stop_enabled", EvParamKind::BOOLEAN, 0, 1},
    {"stop_type_absolute", EvParamKind::BOOLEAN, 0, 1},
    {"stop_multiple", EvParamKind::DECIMAL, 0.5, 20.0},
    {"stop_absolute", EvParamKind::DECIMAL, 0.0, 1000.0},
    {"buyback_enabled", EvParamKind::BOOLEAN, 0, 1},
    {"tp_multiple", EvParamKind::WHOLE, 1, 100},
    {"tp_window_pct", EvParamKind::WHOLE, 1, 100},
    {"fees", EvParamKind::DECIMAL, 0.0, 50.0},
    {"slippage_normal", EvParamKind::DECIMAL, 0.0, 10.0},
    {"slippage_stress", EvParamKind::DECIMAL, 0.0, 10.0},
    {"n_paths", EvParamKind::WHOLE, 2000, 50000},
    {"nu", EvParamKind::WHOLE, 3, 30},
    {"drift_pct", EvParamKind::DECIMAL, -100.0, 100.0},
}};

// Reads and writes a key by name as a number (booleans as 0 and 1); unknown keys do nothing.
std::optional<double> ev_param_value(const EvParams& params, std::string_view key);
void set_ev_param(EvParams& params, std::string_view key, double value);

}  // namespace velmora::ev
