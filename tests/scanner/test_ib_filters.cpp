// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "core/scanner/ib_filters.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::fixed;
using namespace std::chrono;

namespace {

// The values are positional, and the expected texts below show their meaning: minimum premium 0.2,
// maximum spread 0.1, minimum return 0.1, minimum open interest 100, strikes from 10 to 300. The
// minimum IV rank is not listed and keeps its default.
FilterThresholds defaults() { return {0.2, 0.1, 0.1, 100, 10.0, 300.0}; }

// A put that passes every default filter unless a case changes it.
OptionPtr good(double strike = 45.0) {
    // Each call has to build a new option, because apply_filters writes into the options it is
    // given. The values leave room on every limit: the spread is 0.05 against 0.1, and the open
    // interest 500 against 100.
    auto o = make_option("KO", strike, Date{year{2025}, month{1}, day{17}}, "put", 1.20);
    o->bid = 1.20;
    o->ask = 1.25;
    o->annualized_return = 0.35;
    o->delta = -0.25;
    o->open_interest = 500;
    o->dte = 30;
    return o;
}

// One row of the table: change spoils a good option, then reason and detail say what the chain
// must report. Both are nullptr for an option that passes.
struct Case {
    const char* name;
    std::function<void(Option&)> change;
    const char* reason;  // nullptr: passes
    // The whole rendered line is compared, so wording and number formats are pinned too.
    const char* detail;
};

}  // namespace

// Each row spoils one value, or a few that belong together, so that one test of the chain decides.
// An ask-only option at 0.90 gets past the premium test and stops at the spread, which needs both
// sides. At 0.15 it already fails the premium test, and the text shows 0.150 as the bid although
// none is set.
TEST(FilterChain, ReasonsAndDetailLines) {
    const Case cases[] = {
        {"passes", [](Option&) {}, nullptr, nullptr},
        {"no bid, no premium", [](Option& o) { o.bid.reset(); o.ask.reset(); o.premium = 0.0; }, "kein Bid",
         "KO Strike 45.0 Exp 2025-01-17"},
        {"ask only below the minimum premium", [](Option& o) { o.bid.reset(); o.ask = 0.15; o.premium = 0.15; },
         "Bid < min. Prämie", "KO Strike 45.0 Exp 2025-01-17: Bid=0.150, Vorgabe min_premium=0.2"},
        {"ask only above the minimum premium", [](Option& o) { o.bid.reset(); o.ask = 0.90; o.premium = 0.90; },
         "kein Bid/Ask-Spread",
         "KO Strike 45.0 Exp 2025-01-17: Bid/Ask nicht beide verfügbar – kann nicht gegen Max-Spread prüfen"},
        {"bid only: ask becomes the bid, spread 0", [](Option& o) { o.ask.reset(); }, nullptr, nullptr},
        {"spread 0.10000000000000009", [](Option& o) { o.bid = 1.20; o.ask = 1.30; }, "Spread zu groß",
         "KO Strike 45.0 Exp 2025-01-17: Spread=0.100, Vorgabe max=0.1"},
        {"dte 0 has no return", [](Option& o) { o.dte = 0; o.annualized_return.reset(); }, "Return zu niedrig",
         "KO Strike 45.0 Exp 2025-01-17: annualized_return=None, Vorgabe min=0.1"},
        {"return below", [](Option& o) { o.annualized_return = 0.08124; }, "Return zu niedrig",
         "KO Strike 45.0 Exp 2025-01-17: annualized_return=0.0812, Vorgabe min=0.1"},
        {"no delta", [](Option& o) { o.delta.reset(); }, "kein Delta", "KO Strike 45.0 Exp 2025-01-17"},
        {"open interest 0", [](Option& o) { o.open_interest = 0; }, "Open Interest zu niedrig",
         "KO Strike 45.0 Exp 2025-01-17: OI=0, Vorgabe min=100"},
        {"open interest absent", [](Option& o) { o.open_interest.reset(); }, "Open Interest zu niedrig",
         "KO Strike 45.0 Exp 2025-01-17: OI=0, Vorgabe min=100"},
        {"strike above range", [](Option& o) { o.strike = 302.5; }, "Strike außerhalb Bereich",
         "KO Strike 302.5 Exp 2025-01-17: strike=302.5, Vorgabe [10.0, 300.0]"},
        {"empty ticker label", [](Option& o) { o.ticker.clear(); o.strike = 42.5; o.delta.reset(); }, "kein Delta",
         "? Strike 42.5 Exp 2025-01-17"},
    };
    for (const auto& k : cases) {
        auto o = good();
        k.change(*o);
        // The option goes in alone, so passed, reasons and details describe just this row.
        const FilterOutcome out = apply_filters({o}, defaults());
        if (!k.reason) {
            EXPECT_EQ(out.passed.size(), 1u) << k.name;
            EXPECT_TRUE(out.reasons.empty()) << k.name;
            continue;
        }
        EXPECT_TRUE(out.passed.empty()) << k.name;
        // Comparing the whole map shows that a dropped option is counted once, under a single
        // reason.
        EXPECT_EQ(out.reasons, (FilterReasons{{fixed(k.reason), 1}})) << k.name;
        ASSERT_EQ(out.details.size(), 1u) << k.name;
        EXPECT_EQ(out.details.begin()->first, fixed(k.reason)) << k.name;
        ASSERT_EQ(out.details.begin()->second.size(), 1u) << k.name;
        // The chain hands out messages rather than finished text, so they are rendered here before
        // the comparison.
        EXPECT_EQ(render_message(out.details.begin()->second.front()), k.detail) << k.name;
    }
    // In doubles 1.30 - 1.20 gives 0.10000000000000009, just above the limit of 0.1, though the
    // detail line prints 0.100. In exact decimals the two would be equal.
    EXPECT_GT(1.30 - 1.20, 0.1) << "the spread case relies on double arithmetic";
}

// The minimum IV rank is off at 0, drops a ticker without a rank once it is set, and comes last,
// so the chain's other reasons keep their counts.
TEST(FilterChain, MinimumIvRank) {
    // The strike column exists for the last row, where 302.5 fails the range test before the rank
    // is looked at. The rank 42.25 is exact in binary, so rounding to one decimal meets a tie and
    // goes to the even digit: 42.2, not 42.3.
    const struct {
        const char* name;
        double minimum;
        std::optional<double> rank;
        double strike;
        const char* reason;
        const char* detail;
    } cases[] = {
        {"off: a missing rank passes", 0.0, std::nullopt, 45.0, nullptr, nullptr},
        {"at the minimum", 50.0, 50.0, 45.0, nullptr, nullptr},
        {"below it", 50.0, 42.25, 45.0, "IV-Rank zu niedrig", "KO Strike 45.0 Exp 2025-01-17: iv_rank=42.2, Vorgabe min=50.0"},
        {"no rank", 50.0, std::nullopt, 45.0, "IV-Rank zu niedrig",
         "KO Strike 45.0 Exp 2025-01-17: iv_rank=None, Vorgabe min=50.0"},
        {"an earlier test drops it first", 50.0, std::nullopt, 302.5, "Strike außerhalb Bereich",
         "KO Strike 302.5 Exp 2025-01-17: strike=302.5, Vorgabe [10.0, 300.0]"},
    };
    for (const auto& c : cases) {
        // The trace adds the row's name to each failure in this pass, which is why the checks
        // below do not repeat it.
        SCOPED_TRACE(c.name);
        auto o = good(c.strike);
        o->iv_rank = c.rank;
        FilterThresholds t = defaults();
        t.min_iv_rank = c.minimum;
        const FilterOutcome out = apply_filters({o}, t);
        if (!c.reason) {
            EXPECT_EQ(out.passed.size(), 1u);
            continue;
        }
        EXPECT_TRUE(out.passed.empty());
        EXPECT_EQ(out.reasons, (FilterReasons{{fixed(c.reason), 1}}));
        ASSERT_EQ(out.details.size(), 1u);
        EXPECT_EQ(out.details.begin()->first, fixed(c.reason));
        ASSERT_EQ(out.details.begin()->second.size(), 1u);
        EXPECT_EQ(render_message(out.details.begin()->second.front()), c.detail);
    }
}

// The result is ignored on purpose: what counts is the side effect on the caller's option, which
// is shared through the pointer. The bid of 1.20 is stored as the ask, giving a spread of 0.
TEST(FilterChain, BidOnlyOptionGetsItsAskFilledIn) {
    auto o = good();
    o->ask.reset();
    apply_filters({o}, defaults());
    EXPECT_EQ(o->ask, 1.20);
}

TEST(FilterChain, TwentyDetailLinesPerReasonAndTheRestCounted) {
    std::vector<OptionPtr> options;
    for (int i = 0; i < 25; ++i) {
        // The strikes run from 20 to 44, so each detail line can be told apart and the order of
        // the drops can be checked.
        auto o = good(20.0 + i);
        o->delta.reset();
        options.push_back(o);
    }
    options.push_back(good());
    // The reason counts all 25 drops, while its list of messages stops at 20. The log works out
    // the rest from the two.
    const FilterOutcome out = apply_filters(options, defaults());
    EXPECT_EQ(out.passed.size(), 1u);
    EXPECT_EQ(out.reasons.at(REASON_NO_DELTA), 25);
    ASSERT_EQ(out.details.at(REASON_NO_DELTA).size(), 20u);
    EXPECT_EQ(render_message(out.details.at(REASON_NO_DELTA).front()), "KO Strike 20.0 Exp 2025-01-17")
        << "the first drops in scan order";

    ScanSummary s;
    // apply_filters knows nothing of these totals, so they are set by hand to fit the input: 25
    // options without delta plus one that passes.
    s.n_qualified = 26;
    s.n_with_market_data = 26;
    s.n_after_filter = 1;
    s.filter_reasons = out.reasons;
    s.filter_details = out.details;
    std::ostringstream log;
    write_filter_log(log, s);
    const std::string text = log.str();
    // rfind with position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind("[IB-Scan] Qualifiziert: 26 | Mit Marktdaten: 26 | Nach Filter: 1\n"
                         "[IB-Scan] Ausschlussgründe: kein Delta: 25\n"
                         "[IB-Scan]   — kein Delta (Beispiele, Vorgabe in Klammern):\n"
                         "[IB-Scan]     KO Strike 20.0 Exp 2025-01-17\n",
                         0),
              0u);
    // The twentieth example has strike 20 + 19 = 39, and 25 - 20 leaves the 5 in the closing line.
    EXPECT_TRUE(text.ends_with("[IB-Scan]     KO Strike 39.0 Exp 2025-01-17\n[IB-Scan]     ... und 5 weitere\n"));
}

// Capital letters have lower codes than small ones, so "Open" and "Spread" come before "kein". The
// reason with the highest count stands last, which shows that counts do not decide the order.
TEST(FilterChain, LogSortsReasonsByCharacterCode) {
    std::vector<OptionPtr> options;
    auto spread = good();
    spread->ask = 2.0;
    auto no_bid = good();
    no_bid->bid.reset();
    // The ask of 1.25 is still there, so it is the premium of 0 that makes this "kein Bid" and not
    // a spread problem.
    no_bid->premium = 0.0;
    auto low_oi = good();
    low_oi->open_interest = 3;
    // The same option is listed twice and must count twice: the chain counts entries, not distinct
    // options.
    options = {spread, no_bid, no_bid, low_oi};
    const FilterOutcome out = apply_filters(options, defaults());
    ScanSummary s;
    s.filter_reasons = out.reasons;
    s.filter_details = out.details;
    std::ostringstream log;
    write_filter_log(log, s);
    EXPECT_NE(log.str().find("[IB-Scan] Ausschlussgründe: Open Interest zu niedrig: 1, Spread zu groß: 1, kein Bid: 2\n"),
              std::string::npos)
        << log.str();
}

TEST(FilterChain, AllPassingLeavesEmptyMapsAndOneLogLine) {
    const FilterOutcome out = apply_filters({good(), good(50.0)}, defaults());
    EXPECT_EQ(out.passed.size(), 2u);
    EXPECT_TRUE(out.reasons.empty());
    EXPECT_TRUE(out.details.empty());
    ScanSummary s;
    s.n_qualified = 2;
    s.n_with_market_data = 2;
    s.n_after_filter = 2;
    s.filter_reasons = out.reasons;
    s.filter_details = out.details;
    std::ostringstream log;
    write_filter_log(log, s);
    // The full text is compared, so no heading for reasons or examples may appear when nothing was
    // dropped.
    EXPECT_EQ(log.str(), "[IB-Scan] Qualifiziert: 2 | Mit Marktdaten: 2 | Nach Filter: 2\n");
}
