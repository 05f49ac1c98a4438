// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How far a scan has come beside its text and percentage: the contracts quoted so far out of
// those that will get quotes, and an estimate of the seconds left. The scanner counts, the
// workers pass it on, the progress dialog shows it.

#include <optional>

namespace velmora {

struct ProgressCounts {
    int contracts_quoted = 0;
    // Known once every ticker is qualified; until then the contracts qualified so far.
    int contracts_to_quote = 0;
    std::optional<double> seconds_left;

    bool operator==(const ProgressCounts&) const = default;
};

}  // namespace velmora
