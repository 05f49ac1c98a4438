// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts the market-data lines the client holds open (streams plus snapshots not yet ended).
// TWS refuses more than about 100 at once (error 101); the client stays below its budget, and
// lowers the budget when TWS shows that other windows hold some of its lines.

#include <algorithm>

namespace velmora::tws {

inline constexpr int DEFAULT_LINE_BUDGET = 95;

class LineBudget {
public:
    explicit LineBudget(int budget = DEFAULT_LINE_BUDGET) : budget_(std::max(1, budget)) {}

    int free() const { return in_use_ < budget_ ? budget_ - in_use_ : 0; }
    int in_use() const { return in_use_; }
    int budget() const { return budget_; }
    void take() { ++in_use_; }
    void give_back() {
        if (in_use_ > 0) --in_use_;
    }
    // Never below one line: the client must be able to ask for something.
    void lower_to(int lines) { budget_ = std::clamp(lines, 1, budget_); }
    void reset() { in_use_ = 0; }

private:
    int budget_;
    int in_use_ = 0;
};

}  // namespace velmora::tws
