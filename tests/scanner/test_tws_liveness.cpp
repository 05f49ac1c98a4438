// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "core/scanner/tws/liveness.h"

using namespace velmora::tws;

namespace {

// Feeds a Liveness watch with timed events and checks its verdict, its active time and the next
// check it names. Time is passed in as plain seconds, so nothing waits and the limits can be
// tested right at their edges. A table of steps is replayed through a switch, one watch per case,
// and a second test follows a single watch through an outage and a stop.
enum class Event { Start, Received, ProbeSent, OutageBegan, OutageEnded };

// Steps are replayed in the order listed, so their times must not go backwards.
struct Step {
    double at;
    Event event;
};

}  // namespace

// Limits 20 s of quiet before a probe, 5 s for its answer, 30 s for IB to come back.
TEST(TwsLiveness, VerdictsAndActiveTime) {
    // Active time is the check time less the outages since the last start: outages from 5 to 8 and
    // from 10 to 14 take 7 s from 20 and leave 13. An outage still running freezes it at its
    // beginning. An answer restarts the quiet, so one at 21 puts the next probe at 41, and 40.9 is
    // still fine.
    const struct {
        const char* name;
        std::vector<Step> steps;
        double check_at;
        Liveness::Verdict verdict;
        double active;
    } cases[] = {
        {"not started: never a probe", {}, 100.0, Liveness::Verdict::Fine, 100.0},
        {"quiet just under the limit", {{0, Event::Start}}, 19.9, Liveness::Verdict::Fine, 19.9},
        {"quiet for the limit", {{0, Event::Start}}, 20.0, Liveness::Verdict::SendProbe, 20.0},
        {"a message resets the quiet", {{0, Event::Start}, {15, Event::Received}}, 34.0, Liveness::Verdict::Fine, 34.0},
        {"probe waiting", {{0, Event::Start}, {20, Event::ProbeSent}}, 24.9, Liveness::Verdict::Fine, 24.9},
        {"probe unanswered", {{0, Event::Start}, {20, Event::ProbeSent}}, 25.0, Liveness::Verdict::Silent, 25.0},
        {"probe answered", {{0, Event::Start}, {20, Event::ProbeSent}, {21, Event::Received}}, 40.9,
         Liveness::Verdict::Fine, 40.9},
        {"outage: quiet is no reason to probe", {{0, Event::Start}, {5, Event::OutageBegan}}, 34.9,
         Liveness::Verdict::Fine, 5.0},
        {"outage too long", {{0, Event::Start}, {5, Event::OutageBegan}}, 35.0, Liveness::Verdict::OutageTooLong, 5.0},
        {"second 1100 changes nothing", {{0, Event::Start}, {5, Event::OutageBegan}, {20, Event::OutageBegan}}, 35.0,
         Liveness::Verdict::OutageTooLong, 5.0},
        {"outage over: its time does not count",
         {{0, Event::Start}, {5, Event::OutageBegan}, {8, Event::Received}, {8, Event::OutageEnded}}, 10.0,
         Liveness::Verdict::Fine, 7.0},
        {"two outages add up",
         {{0, Event::Start}, {5, Event::OutageBegan}, {8, Event::OutageEnded}, {10, Event::OutageBegan},
          {14, Event::Received}, {14, Event::OutageEnded}},
         20.0, Liveness::Verdict::Fine, 13.0},
        {"a restart forgets earlier outages",
         {{0, Event::Start}, {5, Event::OutageBegan}, {8, Event::OutageEnded}, {50, Event::Start}}, 60.0,
         Liveness::Verdict::Fine, 60.0},
    };
    for (const auto& k : cases) {
        // A new watch for each case, so no outage or probe carries over from the case before.
        Liveness live(LivenessLimits{20.0, 5.0, 30.0});
        for (const Step& s : k.steps) {
            switch (s.event) {
                case Event::Start: live.start(s.at); break;
                case Event::Received: live.received(s.at); break;
                case Event::ProbeSent: live.probe_sent(s.at); break;
                case Event::OutageBegan: live.outage_began(s.at); break;
                case Event::OutageEnded: live.outage_ended(s.at); break;
            }
        }
        EXPECT_EQ(live.check(k.check_at), k.verdict) << k.name;
        EXPECT_DOUBLE_EQ(live.active(k.check_at), k.active) << k.name;
        // The verdict never changes before the next check time the watch names.
        if (const auto next = live.next_check(); next && k.verdict == Liveness::Verdict::Fine) {
            // Checked for Fine only; with another verdict the time to act has already come.
            EXPECT_GT(*next, k.check_at) << k.name;
        }
    }
}

TEST(TwsLiveness, OutageLengthIsToldOnceItEnds) {
    Liveness live(LivenessLimits{20.0, 5.0, 30.0});
    live.start(0.0);
    // The result is empty when no outage was under way, so the caller can tell that from an outage
    // of some length.
    EXPECT_FALSE(live.outage_ended(3.0)) << "1102 without 1100";
    live.outage_began(10.0);
    EXPECT_TRUE(live.in_outage());
    // 13.5 less 10 gives 3.5 s. Ending the outage also clears it, which is why the next call
    // returns nothing.
    EXPECT_EQ(live.outage_ended(13.5), 3.5);
    EXPECT_FALSE(live.in_outage());
    EXPECT_FALSE(live.outage_ended(14.0));
    live.stop();
    EXPECT_EQ(live.check(1000.0), Liveness::Verdict::Fine) << "a stopped watch says nothing";
    // With the watch stopped there is no further check to wait for, so the result is empty.
    EXPECT_FALSE(live.next_check());
}
