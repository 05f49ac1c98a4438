// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSettings>

#include <limits>
#include <stdexcept>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "option_ev/metrics.h"
#include "ui/pages/ev_texts.h"

using namespace velmora;
using namespace velmora::ui;

namespace {

// Checks the texts the expected-value page shows: the option's name and details, the result
// figures, the contribution per exit reason and the translated reason labels. `option` and
// `summary` supply known input, which each test copies and alters in the one place it is about.
// The texts come from ev_result_texts and option_detail_texts, while ev_contributions is also
// tested as plain numbers. The language is shared state, so the fixture sets it up before each
// test and puts it back afterwards.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

class EvTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removed before initialize, so that a stored choice cannot decide the language in which
        // the texts below are compared.
        QSettings().remove(i18n::SETTINGS_KEY);
        i18n::initialize(resource_path("i18n"));
    }
    // The German test switches the language for the whole process; without this, later tests would
    // compare English texts with German ones.
    void TearDown() override { i18n::set_language("en"); }
};

// Sets only what the display name needs. Greeks, quotes and spot stay unset, which the bare option
// in OptionDetails relies on.
Option option() {
    Option o;
    o.ticker = "KO";
    o.strike = 55.0;
    o.expiry = Date{std::chrono::year{2025}, std::chrono::month{3}, std::chrono::day{21}};
    o.option_type = "put";
    o.premium = 0.85;
    return o;
}

// A summary as the metrics produce it, with one figure per key.
ev::SummaryMap summary() {
    // The order matters: tests below reach entries by position, 0 being ev_mean, 8 var_95, 13
    // prob_by_reason and 14 avg_pnl_by_reason. A key put in between must shift those indexes too.
    ev::SummaryMap s;
    auto add = [&](const char* key, ev::SummaryValue v) { s.push_back({key, v}); };
    add("ev_mean", 12.5);
    add("ev_median", -0.004);
    add("prob_profit", 0.8125);
    add("prob_breakeven", 0.8125);
    add("expected_return_margin", 0.0022727);
    // The monostate stands for a figure that could not be given; it is shown as a dash.
    add("expected_return_annualized", std::monostate{});
    add("margin_per_contract", 5500.0);
    add("worst_case", -1234.567);
    add("var_95", -300.0);
    add("var_99", -450.25);
    add("cvar_95", -400.0);
    add("cvar_99", -500.0);
    add("std_dev", 80.0);
    // The slots are stop, buyback, max time and expiry, in that order; the shares add up to 1.
    add("prob_by_reason", ev::PerReason{{0.123, 0.456, 0.0, 0.421}});
    add("avg_pnl_by_reason", ev::PerReason{{-100.0, 40.0, 0.0, 83.0}});
    add("avg_holding_days_by_reason", ev::PerReason{{3.25, 2.0, 0.0, 31.0}});
    add("avg_loss_given_stop", -100.0);
    add("prob_itm_at_expiry", 0.05);
    add("expected_payoff_at_expiry", 0.1);
    add("skewness", -2.34567);
    add("kurtosis", std::monostate{});
    return s;
}

}  // namespace

TEST_F(EvTextsTest, DisplayName) {
    EXPECT_EQ(option_display_name(option()), "KO K=55 2025-03-21 Put 0.85");
    Option o = option();
    o.strike = 152.5;  // halves to even
    o.premium = 1.0;
    o.option_type = "call";  // the word stays "Put"
    EXPECT_EQ(option_display_name(o), "KO K=152 2025-03-21 Put 1.00");
}

TEST_F(EvTextsTest, OptionDetails) {
    Option full = option();
    full.strike = 1234.5;
    full.delta = -0.12345;
    full.theta = -0.02;
    // Not a number is shown like an absent value.
    full.gamma = NaN;
    full.vega = 0.15;
    full.implied_volatility = 0.2345;
    full.bid = 1.2;
    full.ask = 1.25;
    full.open_interest = 1895;
    full.spot_price = 1300.0;
    const OptionDetailTexts t = option_detail_texts(&full);
    EXPECT_EQ(t.strike, "1,234.50");
    EXPECT_EQ(t.delta, "-0.1235");  // -0.12345 lies just beyond the half in binary
    EXPECT_EQ(t.theta, "-0.0200");
    EXPECT_EQ(t.gamma, "—");
    EXPECT_EQ(t.vega, "0.1500");
    EXPECT_EQ(t.iv, "23.45%");
    EXPECT_EQ(t.spread, "0.05 (1.20 / 1.25)");
    EXPECT_EQ(t.open_interest, "1895");
    EXPECT_EQ(t.spot, "1,300.00");
    // Strike over spot: 1234.5 / 1300 = 0.9496. The figure below is the rest to 100%, 5.04%, with
    // one decimal.
    EXPECT_EQ(t.moneyness, "94.96%");
    EXPECT_EQ(t.pct_under, "5.0%");

    Option bare = option();
    bare.strike = 95.0;
    bare.bid = 1.0;  // no ask: no spread
    const OptionDetailTexts b = option_detail_texts(&bare);
    EXPECT_EQ(b.strike, "95.00");
    for (const QString& s : {b.delta, b.theta, b.gamma, b.vega, b.iv, b.spread, b.open_interest, b.spot, b.moneyness,
                             b.pct_under})
        EXPECT_EQ(s, "—");

    // Both figures need a positive spot and a positive strike, otherwise they are dashes. A strike
    // above the spot gives a negative distance: (100 − 110) / 100 = -10%.
    struct Case {
        double strike;
        std::optional<double> spot;
        const char* moneyness;
        const char* under;
    };
    const Case cases[] = {{95.0, 100.0, "95.00%", "5.0%"},
                          {95.0, 0.0, "—", "—"},
                          {95.0, -10.0, "—", "—"},
                          {0.0, 100.0, "—", "—"},
                          {110.0, 100.0, "110.00%", "-10.0%"}};
    for (const Case& c : cases) {
        Option o = option();
        o.strike = c.strike;
        o.spot_price = c.spot;
        const OptionDetailTexts d = option_detail_texts(&o);
        EXPECT_EQ(d.moneyness, c.moneyness) << c.strike << " / " << c.spot.value_or(-1);
        EXPECT_EQ(d.pct_under, c.under) << c.strike << " / " << c.spot.value_or(-1);
    }

    // A null option is allowed and gives dashes, so the page can ask with nothing selected.
    const OptionDetailTexts none = option_detail_texts(nullptr);
    EXPECT_EQ(none.strike, "—");
    EXPECT_EQ(none.pct_under, "—");
}

TEST_F(EvTextsTest, ResultFigures) {
    const ResultTexts t = ev_result_texts(summary());
    // The median of -0.004 must lose its sign when it rounds to zero. contribution_ev has no entry
    // in the summary: it is share times average result for each reason, such as 0.456 × 40 = 18.24
    // for the buyback.
    const std::pair<const char*, const char*> expected[] = {
        {"ev_mean", "12.50 $"},
        {"ev_median", "0.00 $"},
        {"prob_profit", "81.25%"},
        {"prob_breakeven", "81.25%"},
        {"expected_return_margin", "0.23%"},
        {"expected_return_annualized", "—"},
        {"worst_case", "-1234.57 $"},
        {"var_95", "-300.00 $"},
        {"var_99", "-450.25 $"},
        {"cvar_95", "-400.00 $"},
        {"cvar_99", "-500.00 $"},
        {"std_dev", "80.00 $"},
        {"prob_by_reason", "Stop: 12.3%, Buyback: 45.6%, Max time: 0.0%, Expiry: 42.1%"},
        {"avg_pnl_by_reason", "Stop: -100.00 $, Buyback: 40.00 $, Max time: 0.00 $, Expiry: 83.00 $"},
        {"contribution_ev", "Stop: -12.30 $, Buyback: 18.24 $, Max time: 0.00 $, Expiry: 34.94 $"},
        {"avg_holding_days_by_reason", "Stop: 3.2d, Buyback: 2.0d, Max time: 0.0d, Expiry: 31.0d"},
        {"avg_loss_given_stop", "-100.00 $"},
        {"prob_itm_at_expiry", "5.00%"},
        {"expected_payoff_at_expiry", "0.10 $"},
        {"skewness", "-2.346"},
        {"kurtosis", "—"},
    };
    // The loop only looks up the ids in the table, so a surplus text would go unnoticed without
    // this count.
    EXPECT_EQ(t.size(), RESULT_IDS.size());
    for (const auto& [id, text] : expected) EXPECT_EQ(t.at(id).toStdString(), text) << id;
}

// Shares of the paths near certainty: never "100.00%" while one path loses, never "0.00%" (or
// "0.0%" for an exit reason) while one path has it; exactly 1 and 0 as they are.
TEST_F(EvTextsTest, ProbabilitiesNeverRoundToACertaintyThePathsDeny) {
    // The two columns differ because single probabilities have two decimals and shares one: 0.9995
    // is exactly 99.95%, but has no one-decimal form below 100% other than a bound. Likewise
    // 0.0004 shows as 0.04%, yet as a share it would round to 0.0%.
    const struct {
        double fraction;
        const char* probability;  // prob_profit, prob_breakeven, prob_itm_at_expiry
        const char* share;        // the first exit reason's share
    } cases[] = {
        {0.99999, "> 99.99%", "> 99.9%"},
        {0.9995, "99.95%", "> 99.9%"},
        {0.00001, "< 0.01%", "< 0.1%"},
        {0.0004, "0.04%", "< 0.1%"},
        {1.0, "100.00%", "100.0%"},
        {0.0, "0.00%", "0.0%"},
    };
    for (const auto& c : cases) {
        ev::SummaryMap s = summary();
        for (auto& [key, value] : s) {
            if (key == "prob_profit" || key == "prob_breakeven" || key == "prob_itm_at_expiry") value = c.fraction;
            // The remainder goes to the second reason, so that the shares still add up to 1.
            if (key == "prob_by_reason") value = ev::PerReason{{c.fraction, 1.0 - c.fraction, 0.0, 0.0}};
        }
        const ResultTexts t = ev_result_texts(s);
        for (const char* key : {"prob_profit", "prob_breakeven", "prob_itm_at_expiry"})
            EXPECT_EQ(t.at(key).toStdString(), c.probability) << key << " " << c.fraction;
        // The comma closes the first share, so the whole of its text is compared and not just its
        // beginning.
        EXPECT_TRUE(t.at("prob_by_reason").startsWith(QString("Stop: ") + c.share + ","))
            << c.fraction << ": " << t.at("prob_by_reason").toStdString();
    }
}

TEST_F(EvTextsTest, AbsentFiguresShowTheDash) {
    ev::SummaryMap s = summary();
    for (auto& e : s) e.value = std::monostate{};
    const ResultTexts t = ev_result_texts(s);
    // Money figures keep their unit behind the dash; percentages, plain ratios and texts per
    // reason are the dash alone.
    EXPECT_EQ(t.at("ev_mean"), "— $");
    EXPECT_EQ(t.at("avg_loss_given_stop"), "— $");
    EXPECT_EQ(t.at("prob_profit"), "—");
    EXPECT_EQ(t.at("prob_by_reason"), "—");
    EXPECT_EQ(t.at("contribution_ev"), "—");
    EXPECT_EQ(t.at("skewness"), "—");
    // With both the shares and the average results absent there is nothing to multiply, so the map
    // is empty and not filled with zeros.
    EXPECT_TRUE(ev_contributions(s).empty());

    ev::SummaryMap nan = summary();
    nan[0].value = NaN;
    EXPECT_EQ(ev_result_texts(nan).at("ev_mean"), "— $");
}

TEST_F(EvTextsTest, OneMissingMapCountsAsZeroInTheContribution) {
    ev::SummaryMap s = summary();
    // Only one factor is taken away. The shares are still there, so all four reasons stay in the
    // map, each with share × 0 = 0.
    s[14].value = std::monostate{};  // avg_pnl_by_reason
    const ContributionMap c = ev_contributions(s);
    ASSERT_EQ(c.size(), 4u);
    for (const auto& [reason, v] : c) EXPECT_EQ(v, 0.0) << reason;
    const ContributionMap full = ev_contributions(summary());
    // 0.123 × -100 for the stop; the contributions are not rounded, unlike their texts.
    EXPECT_DOUBLE_EQ(full.at("stop"), -12.3);
    EXPECT_DOUBLE_EQ(full.at("expiry"), 0.421 * 83.0);
}

TEST_F(EvTextsTest, BrokenSummariesAreRefusedWithTheKey) {
    ev::SummaryMap missing = summary();
    missing.erase(missing.begin() + 8);  // var_95
    // Caught by hand, as EXPECT_THROW would not show whether the message names the missing key.
    try {
        ev_result_texts(missing);
        FAIL() << "no error for a missing figure";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("var_95"), std::string::npos) << e.what();
    }
    ev::SummaryMap wrong = summary();
    // A value of the wrong kind is refused in both directions: here a number where a figure per
    // reason belongs, further down a figure per reason where a number belongs. Neither may pass as
    // an absent value.
    wrong[13].value = 0.5;  // prob_by_reason as a plain number
    EXPECT_THROW(ev_result_texts(wrong), std::runtime_error);
    EXPECT_THROW(ev_contributions(wrong), std::runtime_error);
    ev::SummaryMap wrong_scalar = summary();
    wrong_scalar[0].value = ev::PerReason{};
    EXPECT_THROW(ev_result_texts(wrong_scalar), std::runtime_error);
}

TEST_F(EvTextsTest, ReasonLabelsInGerman) {
    // Needs the translations loaded by SetUp. Only the words change: the numbers keep their
    // decimal point in German.
    i18n::set_language("de");
    const ResultTexts t = ev_result_texts(summary());
    EXPECT_EQ(t.at("prob_by_reason"), "Stop: 12.3%, Rückkauf: 45.6%, Max. Zeit: 0.0%, Verfall: 42.1%");
    // A reason without a label comes back as it is, so an unfamiliar key stays visible.
    EXPECT_EQ(exit_reason_label("somewhere"), "somewhere");
}
