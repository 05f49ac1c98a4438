// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The account's positions and summary values as TWS sends them (POSITION_DATA, POSITION_END,
// ACCOUNT_SUMMARY, ACCOUNT_SUMMARY_END). Every position and summary row arrives with the
// account's number; it is private, so the decoder reads past it and no record here has a place
// for it.

#include <optional>
#include <string>

#include "core/scanner/tws/contract.h"

namespace velmora::tws {

namespace in {
inline constexpr int POSITION_DATA = 61;
inline constexpr int POSITION_END = 62;
inline constexpr int ACCOUNT_SUMMARY = 63;
inline constexpr int ACCOUNT_SUMMARY_END = 64;
}  // namespace in

// One position of one account: options and futures come with an empty exchange, stocks with
// their listing exchange (quote them by conId on SMART).
struct PositionData {
    Contract contract;
    std::optional<double> position;  // negative when short; may be fractional; absent when unset
    double avg_cost = 0.0;           // per unit of position, the multiplier included (premium × 100)

    bool operator==(const PositionData&) const = default;
};

struct PositionEnd {
    bool operator==(const PositionEnd&) const = default;
};

// One tag of one account; the value is text (money, a ratio, or words for other tags).
struct AccountSummaryRow {
    int req_id = 0;
    std::string tag;
    std::string value;
    std::string currency;  // empty for ratios such as Cushion

    bool operator==(const AccountSummaryRow&) const = default;
};

struct AccountSummaryEnd {
    int req_id = 0;
};

}  // namespace velmora::tws
