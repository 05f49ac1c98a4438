// SPDX-License-Identifier: GPL-3.0-or-later
// Labels at points and the info box texts of both charts, in both languages.
#include <gtest/gtest.h>

#include "chart_test_support.h"
#include "core/support/i18n.h"
#include "ui/charts/chart_texts.h"

using namespace velmora;
using test::put;

namespace {

// Builds option and portfolio records in memory and compares the complete texts made from them
// with literal strings, so each decimal, separator and line break is part of the check. The texts
// are made when asked for, in the language set at that moment. The base fixture starts in English
// and goes back to it, which is why a test may switch the language and leave it switched.
class ChartTexts : public test::ChartTest {};

// Rates are fractions, so 0.1875 reads as 18.75%, and total_delta carries the sign that the info
// box drops. Fields not set here keep their defaults.
OptimizedPortfolio portfolio(const std::string& name, int rank, double total_delta, double return_on_capital,
                             double capital, double max_margin, int contracts) {
    OptimizedPortfolio p;
    p.name = name;
    p.pareto_rank = rank;
    p.total_delta = total_delta;
    p.annualized_return_on_capital = return_on_capital;
    p.total_capital = capital;
    p.max_margin = max_margin;
    p.num_contracts = contracts;
    return p;
}

}  // namespace

// The info box shows the signed delta to four decimals, -0.123456 as -0.1235, and the return as a
// percentage with two. A whole strike keeps one decimal, 60.0.
TEST_F(ChartTexts, OptionLabelAndInfoBox) {
    struct Case { OptionPtr option; const char* label; const char* info; };
    const Case cases[] = {
        {put("KO", 60.0, -0.25, 0.1234), "KO 2025-01-17 60.0", "KO 2025-01-17 PUT 60.0\nDelta: -0.2500\nRendite: 12.34%"},
        {put("JNJ", 152.5, -0.05, 0.4), "JNJ 2025-01-17 152.5", "JNJ 2025-01-17 PUT 152.5\nDelta: -0.0500\nRendite: 40.00%"},
        // Shortest form that reads back as the same strike, also for an awkward binary value.
        {put("T", 0.1 + 0.2, -0.123456, 0.08), "T 2025-01-17 0.30000000000000004",
         "T 2025-01-17 PUT 0.30000000000000004\nDelta: -0.1235\nRendite: 8.00%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(option_label_text(*c.option).toStdString(), c.label);
        EXPECT_EQ(option_info_text(*c.option).toStdString(), c.info);
    }
    // "Delta:" and "Rendite:" are not translated.
    i18n::set_language("de");
    EXPECT_EQ(option_info_text(*cases[0].option).toStdString(), cases[0].info);
}

// The share is capital over margin: 48,500 of 50,000 is 97%, and 1,234,567.4 of 2,000,000 is
// 61.7%, shown as 62%. A custom portfolio shows neither its name, its front nor the share, even
// with a positive margin.
TEST_F(ChartTexts, PortfolioInfoBoxFollowsTheLanguage) {
    const OptimizedPortfolio optimized = portfolio("Front 1 - 2", 1, -2.5, 0.1875, 48500.0, 50000.0, 7);
    // A copy that differs in the margin alone, so nothing else can account for the missing share.
    OptimizedPortfolio no_margin = optimized;
    no_margin.max_margin = 0.0;
    const OptimizedPortfolio big = portfolio("Front 3 - 12", 3, -12.0, 0.0, 1234567.4, 2000000.0, 123);
    struct Case { const char* language; const OptimizedPortfolio* portfolio; bool custom; const char* want; };
    const Case cases[] = {
        {"en", &optimized, false,
         "Front 1 - 2 (Front 1)\nNet return on capital: 18.75%\nΔ sum: 2.50\nCapital: $48,500 (97%)\nContracts: 7"},
        {"en", &optimized, true,
         "Custom Portfolio\nNet return on capital: 18.75%\nΔ sum: 2.50\nCapital: $48,500\nContracts: 7"},
        // Without a positive margin there is no share to show (and nothing to divide by).
        {"en", &no_margin, false,
         "Front 1 - 2 (Front 1)\nNet return on capital: 18.75%\nΔ sum: 2.50\nCapital: $48,500\nContracts: 7"},
        {"en", &big, false,
         "Front 3 - 12 (Front 3)\nNet return on capital: 0.00%\nΔ sum: 12.00\nCapital: $1,234,567 (62%)\nContracts: 123"},
        {"de", &optimized, false,
         "Front 1 - 2 (Front 1)\nNettorendite auf Kapital: 18.75%\nΔ-Summe: 2.50\nKapital: $48,500 (97%)\nKontrakte: 7"},
        {"de", &optimized, true,
         "Eigenes Portfolio\nNettorendite auf Kapital: 18.75%\nΔ-Summe: 2.50\nKapital: $48,500\nKontrakte: 7"},
    };
    for (const Case& c : cases) {
        // Set for each row, since the language of the row before would otherwise still apply.
        i18n::set_language(c.language);
        EXPECT_EQ(portfolio_info_text(*c.portfolio, c.custom).toStdString(), c.want) << c.language;
    }
}
