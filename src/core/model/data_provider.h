// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The synthetic set of 100 short-put candidates used in test mode.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/models.h"

namespace velmora {

inline constexpr std::array<std::string_view, 6> PARETO_TEST_TICKERS = {"INTC", "MSFT", "KO",
                                                                        "T",    "MO",   "JNJ"};
// The test tickers joined by ", ": what the ticker fields show in test mode.
std::string test_tickers_text();
inline constexpr std::array<double, 6> TICKER_SPOT_BASE = {30.0, 400.0, 60.0, 20.0, 45.0, 155.0};
inline constexpr unsigned TEST_DATA_SEED = 42;
inline constexpr int TEST_DATA_COUNT = 100;

// Same 100 options on every call of the same day; `today` fixes the expiry dates.
std::vector<OptionPtr> get_pareto_test_options(Date today);
std::vector<OptionPtr> get_pareto_test_options();

}  // namespace velmora
