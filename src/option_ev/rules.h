// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exit rules of a short option position: stop-loss, early buyback, maximum holding time.

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::ev {

// Always listed in this order.
enum class ExitReason : std::uint8_t { STOP, BUYBACK, MAX_TIME, EXPIRY };
inline constexpr std::array<ExitReason, 4> EXIT_REASONS = {ExitReason::STOP, ExitReason::BUYBACK,
                                                           ExitReason::MAX_TIME, ExitReason::EXPIRY};
// "stop", "buyback", "max_time", "expiry"
std::string_view to_string(ExitReason reason);

enum class ExitMode { HOLD_TO_EXPIRY, MAX_HOLDING_TIME };
// "hold_to_expiry", "max_holding_time"
std::string_view to_string(ExitMode mode);

struct StopLossSpec {
    std::optional<double> absolute_level;       // option price per share; wins over the multiple
    std::optional<double> multiple_of_premium;  // 2.5 = 2.5 × premium received

    bool operator==(const StopLossSpec&) const = default;
};

struct BuybackSpec {
    std::optional<double> take_profit_multiple;    // 0.5 = buy back at half the premium or below
    std::optional<double> take_profit_window_pct;  // fraction of the steps to expiry, 0.25 = first quarter

    bool operator==(const BuybackSpec&) const = default;
};

struct ExitEvent {
    ExitReason reason;
    int step;
    double S_exit;
    double exit_value;  // option price per share before slippage

    bool operator==(const ExitEvent&) const = default;
};

// Last step of the buyback window: window × n_steps rounded half to even; INT_MAX (no limit)
// without a window or without a positive n_steps.
int buyback_window_last_step(std::optional<double> window_pct, std::optional<int> n_steps);

class ExitPolicy {
public:
    // The rules resolved for one premium and one grid, for callers that ask at many steps.
    class Prepared {
    public:
        std::optional<ExitEvent> check(int step, double S, double V_option) const {
            if (stop_threshold_ && V_option >= *stop_threshold_)
                return ExitEvent{ExitReason::STOP, step, S, *stop_threshold_};
            if (take_profit_level_ && step <= window_last_step_ && V_option <= *take_profit_level_)
                return ExitEvent{ExitReason::BUYBACK, step, S, V_option};
            if (max_time_step_ && step >= *max_time_step_) return ExitEvent{ExitReason::MAX_TIME, step, S, V_option};
            return std::nullopt;
        }
        // What the rules ask at `step`, for a caller that screens many values at once: a value at
        // or above `stop_at` or at or below `buyback_at` fires (a limit that is not a number
        // never does), and with `time_up` every value fires. Values that pass the screen are
        // exactly those for which check() finds no event.
        struct StepLimits {
            double stop_at;
            double buyback_at;
            bool time_up;
        };
        StepLimits limits_at(int step) const;
        // The last step up to `last_step` at which some rule can still fire: the maximum holding
        // time always fires at its step, so nothing after it matters; 0 when no rule is on.
        int last_deciding_step(int last_step) const;

    private:
        friend class ExitPolicy;
        std::optional<double> stop_threshold_;
        std::optional<double> take_profit_level_;
        int window_last_step_ = INT_MAX;
        std::optional<int> max_time_step_;
    };

    ExitPolicy(std::optional<StopLossSpec> stop_spec = std::nullopt,
               std::optional<BuybackSpec> buyback_spec = std::nullopt,
               ExitMode exit_mode = ExitMode::HOLD_TO_EXPIRY, std::optional<int> t_max_steps = std::nullopt);

    // First rule that fires at this step, in the order stop, buyback, maximum holding time.
    // S_path is indexed by step (index 0 = start) and must reach `step`.
    std::optional<ExitEvent> check(int step, std::span<const double> S_path, double V_option, double premium_fill,
                                   std::optional<int> n_steps = std::nullopt) const;

    Prepared prepare(double premium_fill, std::optional<int> n_steps) const;

    std::optional<StopLossSpec> stop_spec;
    std::optional<BuybackSpec> buyback_spec;
    ExitMode exit_mode;
    std::optional<int> t_max_steps;
};

}  // namespace velmora::ev
