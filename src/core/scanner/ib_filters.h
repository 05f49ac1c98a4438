// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The scanner's filter chain: each option meets the tests in a fixed order, the first failing
// test drops it under its reason, and the first drops of every reason keep a detail line.

#include <optional>
#include <string>
#include <vector>

#include "core/scanner/ib_scan_summary.h"
#include "core/model/models.h"

namespace velmora {

inline constexpr const char* REASON_NO_BID = "kein Bid";
inline constexpr const char* REASON_BELOW_MIN_PREMIUM = "Bid < min. Prämie";
inline constexpr const char* REASON_NO_SPREAD = "kein Bid/Ask-Spread";
inline constexpr const char* REASON_SPREAD_TOO_WIDE = "Spread zu groß";
inline constexpr const char* REASON_RETURN_TOO_LOW = "Return zu niedrig";
inline constexpr const char* REASON_NO_DELTA = "kein Delta";
inline constexpr const char* REASON_OPEN_INTEREST_TOO_LOW = "Open Interest zu niedrig";
inline constexpr const char* REASON_STRIKE_OUT_OF_RANGE = "Strike außerhalb Bereich";

inline constexpr int max_details_per_reason = 20;

struct FilterThresholds {
    double min_premium = 0.0;
    double max_bid_ask_spread = 0.0;
    double min_return = 0.0;
    int min_open_interest = 0;
    double min_strike = 0.0;
    double max_strike = 0.0;
};

struct FilterOutcome {
    std::vector<OptionPtr> passed;  // in input order
    FilterReasons reasons;
    FilterDetails details;
};

// "KO Strike 45.0 Exp 2025-01-17"
std::string _opt_label(const Option& option);
// Appends a detail line while the reason holds fewer than max_details_per_reason.
void _add_detail(FilterDetails& details, const std::string& reason, std::string line);

// The tests of the chain, in their order.
enum class FilterTest {
    NoBid,
    BelowMinPremium,
    NoSpread,
    SpreadTooWide,
    ReturnTooLow,
    NoDelta,
    OpenInterestTooLow,
    StrikeOutOfRange,
};

// The first test the option fails; none when it passes them all. Completes a missing ask in
// place (from the bid, else the premium) once the option gets past the first test.
std::optional<FilterTest> first_failed_test(Option& option, const FilterThresholds& thresholds);

// Whether the option, as it stands, passes every test before open interest: only then can its
// open interest be seen in the result (the scan asks for no other).
bool reaches_open_interest_test(Option option, const FilterThresholds& thresholds);

// Runs every option through the chain. Completes a missing ask in place (from the bid, else
// the premium) for options that get past the first test.
FilterOutcome apply_filters(const std::vector<OptionPtr>& options, const FilterThresholds& thresholds);

}  // namespace velmora
