// SPDX-License-Identifier: GPL-3.0-or-later
// The scan's queue of market-data requests, with the time passed in: order, lines, refusals for
// want of a line, and giving up.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/scanner/market_data_queue.h"

using namespace velmora;

namespace {

constexpr double TIMEOUT = 30.0;
const MarketDataJob S0{0, MarketDataKind::Snapshot}, S1{1, MarketDataKind::Snapshot}, S2{2, MarketDataKind::Snapshot};
const MarketDataJob O0{0, MarketDataKind::OpenInterest}, O1{1, MarketDataKind::OpenInterest};

std::string name(const std::optional<MarketDataJob>& j) {
    if (!j) return "-";
    return (j->kind == MarketDataKind::Snapshot ? "S" : "O") + std::to_string(j->index);
}

}  // namespace

// Which job goes next for the lines free: snapshots first while more than the reserve is free,
// open interest first below it, nothing without a line.
TEST(MarketDataQueue, NextDependsOnTheLinesFree) {
    const struct {
        const char* name;
        std::vector<MarketDataJob> queued;
        int free_lines;
        std::vector<std::string> taken;  // one next() per entry, same free lines each time
    } cases[] = {
        {"empty", {}, 95, {"-"}},
        {"no line free", {S0, O1}, 0, {"-"}},
        {"snapshots first with lines to spare", {O1, S0, S2}, OI_LINE_RESERVE + 1, {"S0", "S2", "O1", "-"}},
        {"open interest first at the reserve", {S0, S2, O1}, OI_LINE_RESERVE, {"O1", "S0", "S2", "-"}},
        {"one line left", {S0, O0, O1}, 1, {"O0", "O1", "S0"}},
    };
    for (const auto& k : cases) {
        MarketDataQueue q(TIMEOUT);
        for (const auto& j : k.queued) q.add(j);
        std::vector<std::string> taken;
        for (std::size_t i = 0; i < k.taken.size(); ++i) taken.push_back(name(q.next(0.0, k.free_lines)));
        EXPECT_EQ(taken, k.taken) << k.name;
    }
}

// A refused job goes to the front again; refused while the scan held no line, nothing is asked for
// during the retry pause. A snapshot gives up once its time since it was first sent is up, an
// open-interest stream after its last attempt.
TEST(MarketDataQueue, RefusalsForWantOfALine) {
    const struct {
        const char* name;
        MarketDataJob job;
        int refusals;          // in a row, each at `at`
        double at;             // seconds after the first send (at 0)
        bool holding_lines;
        bool still_queued;     // after the last refusal
        std::string next_now;  // right after the last refusal
        std::string next_after_pause;
    } cases[] = {
        {"snapshot, other lines held", S1, 1, 0.5, true, true, "S1", "S1"},
        {"snapshot, no line held: pause", S1, 1, 0.5, false, true, "-", "S1"},
        {"snapshot past its time", S1, 1, TIMEOUT, true, false, "S0", "S0"},
        {"open interest, second refusal", O1, OI_MAX_ATTEMPTS - 1, 0.5, true, true, "O1", "O1"},
        {"open interest, last attempt", O1, OI_MAX_ATTEMPTS, 0.5, true, false, "S0", "S0"},
    };
    constexpr int LINES = OI_LINE_RESERVE;  // open interest first, then snapshots in their order
    for (const auto& k : cases) {
        MarketDataQueue q(TIMEOUT);
        q.add(k.job);
        q.add(S0);
        ASSERT_EQ(q.next(0.0, LINES), k.job) << k.name;  // sent first
        q.sent(k.job, 0.0);
        bool queued = true;
        for (int i = 0; i < k.refusals; ++i) {
            if (i > 0) {
                ASSERT_EQ(q.next(k.at, LINES), k.job) << k.name;
            }
            queued = q.refused(k.job, k.at, k.holding_lines);
        }
        EXPECT_EQ(queued, k.still_queued) << k.name;
        MarketDataQueue copy = q;
        EXPECT_EQ(name(copy.next(k.at, LINES)), k.next_now) << k.name;
        EXPECT_EQ(name(q.next(k.at + LINE_RETRY_SECONDS, LINES)), k.next_after_pause) << k.name;
    }
}

// A snapshot that waits in the queue after a refusal lapses when its time is up; wake() says when.
TEST(MarketDataQueue, QueuedSnapshotsLapse) {
    MarketDataQueue q(TIMEOUT);
    q.add(S0);
    q.add(S1);
    EXPECT_FALSE(q.wake()) << "nothing sent yet, nothing to wait for";
    ASSERT_EQ(q.next(2.0, 50), S0);
    q.sent(S0, 2.0);
    ASSERT_TRUE(q.refused(S0, 3.0, false));
    ASSERT_TRUE(q.wake());
    EXPECT_DOUBLE_EQ(*q.wake(), 3.0 + LINE_RETRY_SECONDS);
    EXPECT_TRUE(q.lapsed(2.0 + TIMEOUT - 0.01).empty());
    EXPECT_EQ(q.lapsed(2.0 + TIMEOUT), std::vector<MarketDataJob>{S0});
    EXPECT_EQ(q.size(), 1u) << "S1 was never sent and does not lapse";
    EXPECT_EQ(q.next(2.0 + TIMEOUT, 50), S1);
    EXPECT_TRUE(q.empty());
}
