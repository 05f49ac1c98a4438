// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <iterator>
#include <numeric>

namespace velmora::ev {

namespace {

// Condenses the per-path results of a run into the named figures of a summary. MetricsReporter
// takes over the results and computes each figure from them on request; summary_dict gathers the
// figures in the order of SUMMARY_KEYS. A NaN P&L is skipped by the mean, median, worst case and
// spread, but turns the percentile figures into NaN. first_unusable_figure then checks a finished
// summary for values that cannot be shown.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double VAR_95_PERCENT = 5.0;
constexpr double VAR_99_PERCENT = 1.0;
constexpr double NORMAL_KURTOSIS = 3.0;
constexpr int MIN_PATHS_FOR_SKEWNESS = 3;
constexpr int MIN_PATHS_FOR_KURTOSIS = 4;

std::vector<double> without_nan(const std::vector<double>& x) {
    std::vector<double> out;
    out.reserve(x.size());
    std::copy_if(x.begin(), x.end(), std::back_inserter(out), [](double v) { return !std::isnan(v); });
    return out;
}

// No values give NaN rather than 0, so first_unusable_figure catches the gap.
double mean_of(const std::vector<double>& x) {
    return x.empty() ? NaN : std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

// Divides by n, not n − 1: the values 1 and 3 give 1.
double population_std(const std::vector<double>& x) {
    const double m = mean_of(x);
    double sum = 0.0;
    for (double v : x) sum += (v - m) * (v - m);
    return x.empty() ? NaN : std::sqrt(sum / static_cast<double>(x.size()));
}

bool has_nan(const std::vector<double>& x) {
    return std::any_of(x.begin(), x.end(), [](double v) { return std::isnan(v); });
}

}  // namespace

// The pointer refers into the given map and lasts only as long as that entry; null means the key
// is not there.
const SummaryValue* find_summary_value(const SummaryMap& summary, std::string_view key) {
    for (const auto& e : summary)
        if (e.key == key) return &e.value;
    return nullptr;
}

// Numbers must be finite, and so must every value of a per-reason figure. Anything else, such as
// the monostate summary_dict uses for a missing figure, passes only for keys in
// OPTIONAL_SUMMARY_KEYS. Returns the first key that fails, or nothing if all pass.
std::optional<std::string> first_unusable_figure(const SummaryMap& summary) {
    for (const auto& entry : summary) {
        bool usable = true;
        if (const auto* v = std::get_if<double>(&entry.value)) {
            usable = std::isfinite(*v);
        } else if (const auto* per = std::get_if<PerReason>(&entry.value)) {
            usable = std::all_of(per->values.begin(), per->values.end(), [](double v) { return std::isfinite(v); });
        } else {
            usable = std::find(OPTIONAL_SUMMARY_KEYS.begin(), OPTIONAL_SUMMARY_KEYS.end(), entry.key) !=
                     OPTIONAL_SUMMARY_KEYS.end();
        }
        if (!usable) return entry.key;
    }
    return std::nullopt;
}

// Needs ascending input. Interpolates linearly between neighbours: for 10, 20, 30, 40, 50 at p =
// 5, h is 4 × 5 / 100 = 0.2, so the result is 10 + 0.2 × 10 = 12. No values give nothing, and a
// NaN among them gives NaN.
std::optional<double> percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return std::nullopt;
    if (has_nan(sorted)) return NaN;
    const double h = static_cast<double>(sorted.size() - 1) * p / 100.0;
    const double whole = std::floor(h);
    const std::size_t j = static_cast<std::size_t>(whole);
    // An exact position needs no neighbour. Returning early also avoids reading past the end at p
    // = 100 and a NaN from 0 × infinity.
    if (h == whole || j + 1 >= sorted.size()) return sorted[j];
    return sorted[j] + (h - whole) * (sorted[j + 1] - sorted[j]);
}

// The later members read r_, not the moved-from parameter, so r_ must stay declared ahead of them
// in the class. An absent or zero step count becomes 1 because the holding time divides by it.
MetricsReporter::MetricsReporter(Results results)
    : r_(std::move(results)),
      T_(r_.T_days.value_or(0.0)),
      n_steps_(r_.n_steps.value_or(0) != 0 ? *r_.n_steps : 1),
      K_(r_.K.value_or(0.0)),
      is_put_(r_.option_type.empty() || r_.option_type == "put") {}

double MetricsReporter::ev_mean() const { return mean_of(without_nan(r_.pnl)); }

// An even count takes the mean of the two middle values: 1, 2, 4, 10 gives 3.
double MetricsReporter::ev_median() const {
    std::vector<double> x = without_nan(r_.pnl);
    if (x.empty()) return NaN;
    std::sort(x.begin(), x.end());
    const std::size_t mid = x.size() / 2;
    return x.size() % 2 ? x[mid] : (x[mid - 1] + x[mid]) / 2.0;
}

// A NaN path is no hit but still counts in the divisor. P&Ls of 5, 0, −2 and NaN give 0.25 here
// and 0.5 in prob_breakeven, which also counts zero. Without paths the result is NaN.
double MetricsReporter::prob_profit() const {
    const auto hits = std::count_if(r_.pnl.begin(), r_.pnl.end(), [](double v) { return v > 0.0; });
    return static_cast<double>(hits) / static_cast<double>(r_.pnl.size());
}

double MetricsReporter::prob_breakeven() const {
    const auto hits = std::count_if(r_.pnl.begin(), r_.pnl.end(), [](double v) { return v >= 0.0; });
    return static_cast<double>(hits) / static_cast<double>(r_.pnl.size());
}

// The full strike value serves as margin: a strike of 50 gives 5000.
double MetricsReporter::margin_per_contract() const { return K_ * CONTRACT_MULTIPLIER; }

std::optional<double> MetricsReporter::expected_return_on_margin() const {
    const double margin = margin_per_contract();
    // The negated test turns away a NaN margin as well as zero and negative ones.
    if (!(margin > 0.0)) return std::nullopt;
    return ev_mean() / margin;
}

// Scales linearly, without compounding: 1 % over half a year becomes 2 %.
std::optional<double> MetricsReporter::expected_return_annualized() const {
    const auto ret = expected_return_on_margin();
    if (!ret || !(T_ > 0.0)) return std::nullopt;
    return *ret * DAYS_PER_YEAR / T_;
}

// No paths give nothing, while paths that are all NaN give NaN.
std::optional<double> MetricsReporter::worst_case() const {
    if (r_.pnl.empty()) return std::nullopt;
    const std::vector<double> x = without_nan(r_.pnl);
    return x.empty() ? NaN : *std::min_element(x.begin(), x.end());
}

std::vector<double> MetricsReporter::sorted_pnl() const {
    std::vector<double> x = r_.pnl;
    // std::sort needs a consistent ordering, which NaN breaks; percentile looks for NaN before it
    // relies on the order.
    if (!has_nan(x)) std::sort(x.begin(), x.end());  // with a NaN the order is never used
    return x;
}

// Mean of the values at or below the percentile; ascending order lets the loop end at the first
// larger one. For 10, 20, 30, 40, 50 at p = 5 the level is 12, so only 10 counts and the result is
// 10.
std::optional<double> MetricsReporter::cvar(const std::vector<double>& sorted, double p) const {
    const auto level = percentile(sorted, p);
    if (!level) return std::nullopt;
    double sum = 0.0;
    std::size_t count = 0;
    for (double v : sorted) {
        if (!(v <= *level)) break;
        sum += v;
        ++count;
    }
    // The count stays 0 when the level is NaN, since the comparison fails at once; the NaN is then
    // passed on.
    return count ? sum / static_cast<double>(count) : *level;
}

std::optional<double> MetricsReporter::var_95() const { return percentile(sorted_pnl(), VAR_95_PERCENT); }
std::optional<double> MetricsReporter::var_99() const { return percentile(sorted_pnl(), VAR_99_PERCENT); }
std::optional<double> MetricsReporter::cvar_95() const { return cvar(sorted_pnl(), VAR_95_PERCENT); }
std::optional<double> MetricsReporter::cvar_99() const { return cvar(sorted_pnl(), VAR_99_PERCENT); }

double MetricsReporter::std_dev() const { return population_std(without_nan(r_.pnl)); }

std::vector<std::size_t> MetricsReporter::paths_with(ExitReason reason) const {
    std::vector<std::size_t> out;
    // The shorter length bounds the loop, so the returned indices are valid in both lists.
    const std::size_t n = std::min(r_.pnl.size(), r_.reasons.size());
    for (std::size_t i = 0; i < n; ++i)
        if (r_.reasons[i] == reason) out.push_back(i);
    return out;
}

// A price list shorter than the P&L list counts as missing, which lets callers index it with any
// result of paths_with.
bool MetricsReporter::has_exit_prices() const { return r_.S_exit && r_.S_exit->size() >= r_.pnl.size(); }

// Shares are taken of all paths, including those with a NaN P&L. Without paths each share is NaN.
PerReason MetricsReporter::probabilities_by_reason() const {
    PerReason out;
    for (ExitReason reason : EXIT_REASONS)
        out[reason] = static_cast<double>(paths_with(reason).size()) / static_cast<double>(r_.pnl.size());
    return out;
}

// A reason no path ended with gets 0. NaN is not filtered here, so one such path makes its
// reason's mean NaN.
PerReason MetricsReporter::avg_pnl_by_reason() const {
    PerReason out;
    for (ExitReason reason : EXIT_REASONS) {
        const auto paths = paths_with(reason);
        double sum = 0.0;
        for (std::size_t i : paths) sum += r_.pnl[i];
        out[reason] = paths.empty() ? 0.0 : sum / static_cast<double>(paths.size());
    }
    return out;
}

PerReason MetricsReporter::avg_holding_days_by_reason() const {
    PerReason out;
    // Without an exit step for every path the result is returned as constructed.
    if (!r_.exit_steps || r_.exit_steps->size() < r_.pnl.size()) return out;
    for (ExitReason reason : EXIT_REASONS) {
        const auto paths = paths_with(reason);
        double sum = 0.0;
        // Converts a grid step to calendar days: step 10 of 20 with 30 days to expiry is 15 days.
        // Multiplying by T_ first keeps the division in floating point.
        for (std::size_t i : paths) sum += n_steps_ > 0 ? (*r_.exit_steps)[i] * T_ / n_steps_ : 0.0;
        out[reason] = paths.empty() ? 0.0 : sum / static_cast<double>(paths.size());
    }
    return out;
}

// With no stopped path the result is absent, unlike the 0 in avg_pnl_by_reason, so it cannot be
// mistaken for an average loss of zero.
std::optional<double> MetricsReporter::avg_loss_given_stop() const {
    const auto paths = paths_with(ExitReason::STOP);
    if (paths.empty()) return std::nullopt;
    double sum = 0.0;
    for (std::size_t i : paths) sum += r_.pnl[i];
    return sum / static_cast<double>(paths.size());
}

// Looks only at paths that ran to expiry, so it is a share of those and not of all paths. A price
// exactly at the strike is not in the money.
std::optional<double> MetricsReporter::prob_itm_at_expiry() const {
    const auto paths = paths_with(ExitReason::EXPIRY);
    if (paths.empty() || !has_exit_prices()) return std::nullopt;
    std::size_t itm = 0;
    for (std::size_t i : paths) {
        const double S = (*r_.S_exit)[i];
        itm += is_put_ ? S < K_ : S > K_;
    }
    return static_cast<double>(itm) / static_cast<double>(paths.size());
}

// Mean payoff per share over the paths that reached expiry. For a put with strike 100, exits at 95
// and 105 pay 5 and 0, giving 2.5.
std::optional<double> MetricsReporter::expected_payoff_at_expiry() const {
    const auto paths = paths_with(ExitReason::EXPIRY);
    if (paths.empty() || !has_exit_prices()) return std::nullopt;
    double sum = 0.0;
    for (std::size_t i : paths) {
        const double S = (*r_.S_exit)[i];
        sum += is_put_ ? std::max(K_ - S, 0.0) : std::max(S - K_, 0.0);
    }
    return sum / static_cast<double>(paths.size());
}

// Divides by the spread and the count, so callers first make sure that there are values and that
// they differ.
double MetricsReporter::standardized_moment(int power) const {
    const std::vector<double> x = without_nan(r_.pnl);
    const double m = mean_of(x);
    const double s = population_std(x);
    double sum = 0.0;
    for (double v : x) sum += std::pow((v - m) / s, power);
    return sum / static_cast<double>(x.size());
}

// Too few values or no spread give 0. Equal P&Ls would otherwise divide 0 by 0, and the NaN would
// make run_expected_value reject the whole outcome.
double MetricsReporter::skewness() const {
    const auto n = std::count_if(r_.pnl.begin(), r_.pnl.end(), [](double v) { return !std::isnan(v); });
    if (n < MIN_PATHS_FOR_SKEWNESS || !(std_dev() > 0.0)) return 0.0;
    return standardized_moment(3);
}

// Excess kurtosis: subtracting 3 puts a normal distribution at 0. The values −1, −1, 1, 1 have a
// fourth moment of 1 and give −2.
double MetricsReporter::kurtosis() const {
    const auto n = std::count_if(r_.pnl.begin(), r_.pnl.end(), [](double v) { return !std::isnan(v); });
    if (n < MIN_PATHS_FOR_KURTOSIS || !(std_dev() > 0.0)) return 0.0;
    return standardized_moment(4) - NORMAL_KURTOSIS;
}

SummaryMap MetricsReporter::summary_dict() const {
    // Sorted once and shared by the four percentile and tail figures below.
    const std::vector<double> sorted = sorted_pnl();
    auto opt = [](std::optional<double> v) -> SummaryValue {
        if (v) return *v;
        return std::monostate{};
    };
    SummaryMap out;
    // Matched to SUMMARY_KEYS by position alone, so a new figure must take the same place in both
    // lists. A missing entry would still compile and leave the last value default-constructed.
    const std::array<SummaryValue, SUMMARY_KEYS.size()> values = {
        ev_mean(),
        ev_median(),
        prob_profit(),
        prob_breakeven(),
        opt(expected_return_on_margin()),
        opt(expected_return_annualized()),
        margin_per_contract(),
        opt(worst_case()),
        opt(percentile(sorted, VAR_95_PERCENT)),
        opt(percentile(sorted, VAR_99_PERCENT)),
        opt(cvar(sorted, VAR_95_PERCENT)),
        opt(cvar(sorted, VAR_99_PERCENT)),
        std_dev(),
        probabilities_by_reason(),
        avg_pnl_by_reason(),
        avg_holding_days_by_reason(),
        opt(avg_loss_given_stop()),
        opt(prob_itm_at_expiry()),
        opt(expected_payoff_at_expiry()),
        skewness(),
        kurtosis(),
    };
    out.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) out.push_back({std::string(SUMMARY_KEYS[i]), values[i]});
    return out;
}

}  // namespace velmora::ev
