// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/optimization_checks.h"

#include <utility>

namespace velmora {

// Compares settings and weights with their permitted ranges and reports the first fault as a
// value, with an empty optional meaning that none was found. Single values are checked before the
// rules that relate several of them.
std::optional<SettingFault> check_optimization_settings(const OptimizationSettings& s) {
    using namespace setting;
    // The table order decides which fault is reported when there are several. All values become
    // double for the shared check, so a seed above 2^53 may be rounded.
    const std::pair<const SettingRange*, double> values[] = {
        {&MARGIN, s.margin},
        {&MIN_CAPITAL, s.min_capital},
        {&FEE, s.fee_per_contract},
        {&DELTA_MIN, s.delta_min},
        {&DELTA_MAX, s.delta_max},
        {&MIN_CONTRACTS, s.min_contracts},
        {&MIN_UNDERLYINGS, s.min_underlyings},
        {&MAX_INVEST, s.max_invest_per_underlying},
        {&POP_SIZE, s.pop_size},
        {&N_GEN, s.n_gen},
        {&SEED, static_cast<double>(s.seed)}};
    for (const auto& [range, value] : values)
        if (auto f = check_setting(*range, value)) return f;
    if (auto f = check_order(MIN_CAPITAL, s.min_capital, MARGIN, s.margin)) return f;
    return check_order(DELTA_MIN, s.delta_min, DELTA_MAX, s.delta_max);
}

std::optional<SettingFault> check_topsis_weights(const TopsisWeights& w) {
    for (double v : {w.return_weight, w.profit_probability_weight, w.diversification_weight})
        if (auto f = check_setting(setting::WEIGHT, v)) return f;
    // Reached only once each weight has passed its own range.
    if (w.return_weight + w.profit_probability_weight + w.diversification_weight == 0.0)
        return SettingFault{&setting::WEIGHT, SettingFault::Rule::all_zero};
    return std::nullopt;
}

}  // namespace velmora
