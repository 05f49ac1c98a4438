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

inline const Message REASON_NO_BID{MessageCode::FilterNoBid};
inline const Message REASON_BELOW_MIN_PREMIUM{MessageCode::FilterBelowMinPremium};
inline const Message REASON_NO_SPREAD{MessageCode::FilterNoSpread};
inline const Message REASON_SPREAD_TOO_WIDE{MessageCode::FilterSpreadTooWide};
inline const Message REASON_RETURN_TOO_LOW{MessageCode::FilterReturnTooLow};
inline const Message REASON_NO_DELTA{MessageCode::FilterNoDelta};
inline const Message REASON_OPEN_INTEREST_TOO_LOW{MessageCode::FilterOpenInterestTooLow};
inline const Message REASON_STRIKE_OUT_OF_RANGE{MessageCode::FilterStrikeOutOfRange};
// Only with a minimum IV rank above 0; an option whose ticker has no rank is dropped too.
inline const Message REASON_IV_RANK_TOO_LOW{MessageCode::FilterIvRankTooLow};

inline constexpr int max_details_per_reason = 20;

struct FilterThresholds {
    double min_premium = 0.0;
    double max_bid_ask_spread = 0.0;
    double min_return = 0.0;
    int min_open_interest = 0;
    double min_strike = 0.0;
    double max_strike = 0.0;
    double min_iv_rank = 0.0;  // 0 to 100; 0: off
};

struct FilterOutcome {
    std::vector<OptionPtr> passed;  // in input order
    FilterReasons reasons;
    FilterDetails details;
};

// "KO Strike 45.0 Exp 2025-01-17"
std::string _opt_label(const Option& option);
// Appends a detail line while the reason holds fewer than max_details_per_reason.
void _add_detail(FilterDetails& details, const Message& reason, Message line);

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
    IvRankTooLow,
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
