// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "chart_test_support.h"
#include "core/model/volatility.h"
#include "core/support/i18n.h"
#include "ui/charts/iv_history_chart.h"

using namespace velmora;

namespace {

// Gives the chart made-up histories through set_history and reads back its graphs, today's marker,
// the labels and the range lines. The history supplies the lines, and the ticker's figures supply
// today's value, the rank and the low and high, provided they belong to the ticker shown.
// Successive histories go into the same chart, so the checks also cover that nothing of the
// previous one remains. Volatilities go in as fractions and are drawn in percent: 0.3234 becomes
// 32.34.
Date day(int n) { return add_days(Date{std::chrono::year{2026}, std::chrono::month{1}, std::chrono::day{5}}, n); }

// `n` days; the IV rises by a point a day from 20 %, every third day without HV, day 1 without IV.
std::vector<HistoryDay> days(int n) {
    std::vector<HistoryDay> out;
    for (int i = 0; i < n; ++i) {
        HistoryDay d{.date = day(i), .iv = 0.20 + 0.01 * i, .close = 50.0, .hv = 0.15, .source = DAY_SOURCE_TWS};
        // Of 30 days this takes out 2, 5, 8 and so on up to 29, ten in all, which leaves the 20 HV
        // points expected below; the next line leaves 29 IV points.
        if (i % 3 == 2) d.hv.reset();
        if (i == 1) d.iv.reset();
        out.push_back(d);
    }
    return out;
}

// Low and high are those of a 30-day history from days(): 0.20 on day 0 and 0.20 + 29 × 0.01 =
// 0.49 on the last.
TickerVolatility figures(const char* ticker, double iv_now, std::optional<double> rank) {
    TickerVolatility v;
    v.ticker = ticker;
    v.iv_now = iv_now;
    v.iv_low = 0.20;
    v.iv_high = 0.49;
    v.iv_rank = rank;
    return v;
}

class IvHistoryChartTest : public test::ChartTest {};

}  // namespace

// Today's value comes from figures of the same ticker and otherwise from the last day, which is
// why PEP's 0.9 is ignored and 49.0 shown. The range lines need matching figures too, but no rank.
TEST_F(IvHistoryChartTest, DrawsTheYearTodayAndTheRangeOrSaysThereIsNoHistory) {
    struct Case {
        const char* name;
        std::vector<HistoryDay> days;
        std::optional<TickerVolatility> figures;
        int iv_points, hv_points;  // -1: no graph
        double today;              // percent
        QString label;
        bool range;
    };
    // Five days less the one without IV give the 4 points expected, and day 4 has the 0.24 that
    // the figures name.
    std::vector<HistoryDay> no_hv = days(5);
    for (HistoryDay& d : no_hv) d.hv.reset();
    // Overwrites every day, also day 1 that had no value, so the history holds numbers and yet
    // nothing to draw.
    std::vector<HistoryDay> no_iv = days(4);
    for (HistoryDay& d : no_iv) d.iv = 0.0;  // not an implied volatility
    // 45.25 is exact in binary, halfway between two decimals, and is expected as 45.2, not 45.3.
    const Case cases[] = {
        {"the figures' today", days(30), figures("KO", 0.3234, 45.25), 29, 20, 32.34, "Today: IV 32.3% · IV rank 45.2",
         true},
        {"no rank yet", days(30), figures("KO", 0.25, std::nullopt), 29, 20, 25.0, "Today: IV 25.0%", true},
        {"another ticker's figures: the last day stands for today", days(30), figures("PEP", 0.9, 80.0), 29, 20, 49.0,
         "Today: IV 49.0%", false},
        {"without figures", days(30), std::nullopt, 29, 20, 49.0, "Today: IV 49.0%", false},
        {"without HV", no_hv, figures("KO", 0.24, 10.0), 4, -1, 24.0, "Today: IV 24.0% · IV rank 10.0", true},
    };
    // One chart for all rows: the last expects no HV graph right after four that had one, so
    // set_history has to remove the old graphs.
    IvHistoryChart chart;
    for (const Case& c : cases) {
        chart.set_history("KO", c.days, c.figures);
        ASSERT_TRUE(chart.iv_graph()) << c.name;
        EXPECT_EQ(chart.iv_graph()->dataCount(), c.iv_points) << c.name;
        // -1 tells a missing graph from one that exists without points.
        EXPECT_EQ(chart.hv_graph() ? chart.hv_graph()->dataCount() : -1, c.hv_points) << c.name;
        ASSERT_TRUE(chart.today_marker()) << c.name;
        EXPECT_NEAR(chart.today_marker()->data()->at(0)->value, c.today, 1e-9) << c.name;
        EXPECT_EQ(chart.today_label()->text(), c.label) << c.name;
        EXPECT_EQ(chart.low_line() != nullptr && chart.high_line() != nullptr, c.range) << c.name;
        EXPECT_FALSE(chart.empty_label()->visible()) << c.name;
        // Every point and today's marker lie within the axes.
        const QCPRange y = chart.yAxis->range();
        for (auto it = chart.iv_graph()->data()->begin(); it != chart.iv_graph()->data()->end(); ++it)
            EXPECT_TRUE(y.contains(it->value)) << c.name;
        EXPECT_TRUE(y.contains(c.today)) << c.name;
    }
    // No day with an IV: no lines, the reason instead, in the language shown.
    for (const auto& [lang, text] : {std::pair{"en", "No implied volatility history (KO)"},
                                     std::pair{"de", "Kein Verlauf der impliziten Volatilität (KO)"}}) {
        i18n::set_language(lang);
        // The figures match and have a value for today, but without a usable day in the history
        // not even the marker is drawn.
        chart.set_history("KO", no_iv, figures("KO", 0.3, 50.0));
        EXPECT_FALSE(chart.iv_graph()) << lang;
        EXPECT_FALSE(chart.today_marker()) << lang;
        EXPECT_TRUE(chart.empty_label()->visible()) << lang;
        EXPECT_EQ(chart.empty_label()->text(), text) << lang;
    }
    // The language is still German from the last pass, and without a history the message names no
    // ticker.
    chart.clear_history();
    EXPECT_FALSE(chart.iv_graph());
    EXPECT_EQ(chart.empty_label()->text(), "Kein Verlauf der impliziten Volatilität");
}

TEST_F(IvHistoryChartTest, TodaysLabelAndTheAxisFollowTheLanguage) {
    IvHistoryChart chart;
    chart.set_history("KO", days(30), figures("KO", 0.3234, 45.25));
    EXPECT_EQ(chart.yAxis->label(), "Volatility (%)");
    i18n::set_language("de");
    // Stands alone, with no new set_history: the chart has to rebuild the label from the figures
    // it was given before. The decimal point stays in German.
    chart.retranslate_ui();
    EXPECT_EQ(chart.today_label()->text(), "Heute: IV 32.3% · IV-Rank 45.2");
    EXPECT_EQ(chart.yAxis->label(), "Volatilität (%)");
    EXPECT_EQ(chart.objectName(), "ivHistoryChart");
}
