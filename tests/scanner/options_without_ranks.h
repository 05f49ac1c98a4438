// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scan's options as they were before the volatility context: copies without the ticker's IV
// rank and percentile, for comparing a scan with that context to one without it field by field.

#include <vector>

#include "core/model/models.h"

namespace velmora::test {

inline std::vector<Option> options_without_ranks(const PortfolioPtr& portfolio) {
    std::vector<Option> out;
    if (!portfolio) return out;
    for (const auto& pos : portfolio->positions) {
        Option o = *pos->option;
        o.iv_rank.reset();
        o.iv_percentile.reset();
        out.push_back(o);
    }
    return out;
}

}  // namespace velmora::test
