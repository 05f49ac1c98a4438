// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures of one Monte Carlo run: expected value, probabilities, VaR/CVaR, shape of the P&L
// distribution and the analysis by exit reason, plus the ordered summary map the page shows.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "option_ev/engine.h"

namespace velmora::ev {

// One real per exit reason, in the order of EXIT_REASONS.
struct PerReason {
    std::array<double, EXIT_REASONS.size()> values{};

    double& operator[](ExitReason r) { return values[static_cast<std::size_t>(r)]; }
    double operator[](ExitReason r) const { return values[static_cast<std::size_t>(r)]; }
    bool operator==(const PerReason&) const = default;
};

// Absent values are std::monostate (null), never left out.
using SummaryValue = std::variant<std::monostate, double, PerReason>;
struct SummaryEntry {
    std::string key;
    SummaryValue value;
};
using SummaryMap = std::vector<SummaryEntry>;

inline constexpr std::array<std::string_view, 21> SUMMARY_KEYS = {
    "ev_mean", "ev_median", "prob_profit", "prob_breakeven", "expected_return_margin",
    "expected_return_annualized", "margin_per_contract", "worst_case", "var_95", "var_99", "cvar_95",
    "cvar_99", "std_dev", "prob_by_reason", "avg_pnl_by_reason", "avg_holding_days_by_reason",
    "avg_loss_given_stop", "prob_itm_at_expiry", "expected_payoff_at_expiry", "skewness", "kurtosis"};

// The entry of `key`, or nullptr.
const SummaryValue* find_summary_value(const SummaryMap& summary, std::string_view key);

// The figures that may be absent (null): the tail figures of a run without paths and the
// figures of exit reasons that no path took. Every other key is always present.
inline constexpr std::array<std::string_view, 8> OPTIONAL_SUMMARY_KEYS = {
    "worst_case", "var_95", "var_99", "cvar_95", "cvar_99", "avg_loss_given_stop", "prob_itm_at_expiry",
    "expected_payoff_at_expiry"};

// The key of the first figure that is not a finite number (per-reason values included), or that
// is absent although it is always present; nothing when the summary is sound. A run whose
// model or prices broke down shows up here.
std::optional<std::string> first_unusable_figure(const SummaryMap& summary);

// Linear interpolation between order statistics of ascending `sorted`; p in percent.
// Not a number when `sorted` holds one; nothing when it is empty.
std::optional<double> percentile(const std::vector<double>& sorted, double p);

// Not-a-number values are skipped by the mean, median, minimum, standard deviation, skewness and
// kurtosis; count as neither profit nor break-even; and are included by the percentiles,
// conditional values and per-reason means (which then become not-a-number).
class MetricsReporter {
public:
    explicit MetricsReporter(Results results);

    double ev_mean() const;
    double ev_median() const;
    double prob_profit() const;
    double prob_breakeven() const;
    std::optional<double> expected_return_on_margin() const;
    std::optional<double> expected_return_annualized() const;
    double margin_per_contract() const;
    std::optional<double> worst_case() const;
    std::optional<double> var_95() const;
    std::optional<double> var_99() const;
    std::optional<double> cvar_95() const;
    std::optional<double> cvar_99() const;
    double std_dev() const;
    PerReason probabilities_by_reason() const;
    PerReason avg_pnl_by_reason() const;
    PerReason avg_holding_days_by_reason() const;
    std::optional<double> avg_loss_given_stop() const;
    std::optional<double> prob_itm_at_expiry() const;
    std::optional<double> expected_payoff_at_expiry() const;
    double skewness() const;
    double kurtosis() const;

    // The 21 figures under SUMMARY_KEYS, in that order.
    SummaryMap summary_dict() const;

private:
    std::vector<double> sorted_pnl() const;
    std::optional<double> cvar(const std::vector<double>& sorted, double p) const;
    double standardized_moment(int power) const;
    // Indices of the paths that ended with `reason`.
    std::vector<std::size_t> paths_with(ExitReason reason) const;
    bool has_exit_prices() const;

    Results r_;
    double T_;
    int n_steps_;
    double K_;
    bool is_put_;
};

}  // namespace velmora::ev
