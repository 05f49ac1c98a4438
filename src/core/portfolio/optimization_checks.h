// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks an optimization's settings and TOPSIS weights pass wherever they come from: the
// settings panel, velmora-cli's flags or a session file (ranges in core/model/setting_ranges.h).

#include <optional>

#include "core/model/setting_ranges.h"
#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/topsis.h"

namespace velmora {

// The first setting outside its range, or a minimum capital above the margin, or a delta minimum
// above the delta maximum.
std::optional<SettingFault> check_optimization_settings(const OptimizationSettings& settings);

// Each weight within its range, and not all of them 0.
std::optional<SettingFault> check_topsis_weights(const TopsisWeights& weights);

}  // namespace velmora
