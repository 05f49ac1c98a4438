#pragma once
// Counts the market-data lines the client holds open (streams plus snapshots not yet ended).
// TWS refuses more than about 100 at once (error 101); the client stays below its budget.

namespace velmora::tws {

inline constexpr int DEFAULT_LINE_BUDGET = 95;

class LineBudget {
public:
    explicit LineBudget(int budget = DEFAULT_LINE_BUDGET) : budget_(budget) {}

    int free() const { return in_use_ < budget_ ? budget_ - in_use_ : 0; }
    void take() { ++in_use_; }
    void give_back() {
        if (in_use_ > 0) --in_use_;
    }
    void reset() { in_use_ = 0; }

private:
    int budget_;
    int in_use_ = 0;
};

}  // namespace velmora::tws
