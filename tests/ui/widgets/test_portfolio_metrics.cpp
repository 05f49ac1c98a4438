// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLabel>

#include "ui/widgets/portfolio_metrics_widget.h"
#include "widget_fixtures.h"

using namespace velmora;
using namespace velmora::test;
using Row = PortfolioMetricsWidget::Row;

namespace {

// Checks a panel of portfolio figures at two levels: the texts its labels show and the raw numbers
// from compute_portfolio_figures. The helpers collect the labels in row order, so a whole panel is
// compared in one step. Figures change with update_metrics and captions with retranslate_ui, and
// the tests check that neither disturbs the other.
class MetricsTest : public LanguageTest {};

QStringList values(const PortfolioMetricsWidget& w) {
    QStringList out;
    for (int r = 0; r < Row::ROW_COUNT; ++r) out << w.value_label(static_cast<Row>(r))->text();
    return out;
}

QStringList captions(const PortfolioMetricsWidget& w) {
    QStringList out;
    for (int r = 0; r < Row::ROW_COUNT; ++r) out << w.caption_label(static_cast<Row>(r))->text();
    return out;
}

// The two counts read 0 for an empty list, while the seven figures after them show a dash.
const QStringList EMPTY = {"0", "0", "—", "—", "—", "—", "—", "—", "—"};

}  // namespace

TEST_F(MetricsTest, FiguresOfAPortfolio) {
    struct Case {
        const char* name;
        std::vector<PositionPtr> positions;
        std::optional<double> max_margin;
        QStringList shown;  // count, contracts, Δ sum, Ø Δ, capital, margin, premium, return, diversification
    };
    // In the first case capital is 50 × 100 × 2 = 10,000, a fifth of the margin, and the return is
    // 200 / 10,000 × 365 / 30 = 24.33%. In the third, the missing DTE counts as 30, so the average
    // is (10 + 30) / 2 = 20 and 2% × 365 / 20 = 36.50%; weighting by contracts would give 15 days.
    // Average delta does go by contracts: -1.1 / 4 = -0.2750.
    const Case cases[] = {
        {"one position of two contracts",
         {make_test_position({.strike = 50.0, .premium = 1.0, .delta = -0.25, .dte = 30}, 2)}, 50000.0,
         {"1", "2", "-0.5000", "-0.2500", "$10,000", "20.0%", "$200.00", "24.33%", "1.0"}},
        {"missing and zero DTE count as 30 days",
         {make_test_position({.strike = 50.0, .premium = 1.0, .delta = -0.25}),
          make_test_position({.strike = 50.0, .premium = 1.0, .delta = -0.25, .dte = 0})}, 50000.0,
         {"2", "2", "-0.5000", "-0.2500", "$10,000", "20.0%", "$200.00", "24.33%", "1.0"}},
        {"average DTE over positions, not contracts",
         {make_test_position({.strike = 50.0, .premium = 1.0, .dte = 10}, 3),
          make_test_position({.ticker = "T", .strike = 50.0, .premium = 1.0}, 1)}, std::nullopt,
         {"2", "4", "0.0000", "0.0000", "$20,000", "—", "$400.00", "36.50%", "1.8"}},
        {"no margin given, or 0",
         {make_test_position({.strike = 40.0, .premium = 0.5, .delta = -0.1, .dte = 20})}, 0.0,
         {"1", "1", "-0.1000", "-0.1000", "$4,000", "—", "$50.00", "22.81%", "1.0"}},
        {"two tickers with equal capital",
         {make_test_position({.ticker = "KO", .strike = 60.0, .premium = 1.0, .delta = -0.2, .dte = 30}, 1),
          make_test_position({.ticker = "T", .strike = 20.0, .premium = 0.3, .delta = -0.3, .dte = 30}, 3)}, 24000.0,
         {"2", "4", "-1.1000", "-0.2750", "$12,000", "50.0%", "$190.00", "19.26%", "2.0"}},
        {"large capital with grouping, absent delta counts 0",
         {make_test_position({.ticker = "MSFT", .strike = 1234.5, .premium = 12.345, .dte = 45}, 10)}, 2000000.0,
         {"1", "10", "0.0000", "0.0000", "$1,234,500", "61.7%", "$12,345.00", "8.11%", "1.0"}},
        {"empty", {}, 50000.0, EMPTY},
    };
    for (const auto& c : cases) {
        PortfolioMetricsWidget w;
        w.update_metrics(c.positions, c.max_margin);
        EXPECT_EQ(values(w), c.shown) << c.name;
    }
}

TEST_F(MetricsTest, StartEmptyAfterAListAndLanguageSwitch) {
    PortfolioMetricsWidget w;
    EXPECT_EQ(w.title(), "Kennzahlen");
    EXPECT_TRUE(w.font().bold());
    EXPECT_EQ(values(w), EMPTY);
    EXPECT_EQ(captions(w), (QStringList{"Option count:", "Contracts:", "Delta sum:", "Ø Delta:", "Capital:",
                                        "Margin utilization:", "Total premium:", "Net return:",
                                        "Diversification:"}));

    // A filled panel goes back to the empty figures for an empty list (after a new scan).
    w.update_metrics({make_test_position({.strike = 50.0, .delta = -0.25, .dte = 30}, 2)}, std::nullopt);
    const QStringList filled = values(w);
    // Index 5 is margin utilization: a filled panel still shows a dash there when no margin is
    // given.
    EXPECT_EQ(filled[5], "—");
    i18n::set_language("de");
    w.retranslate_ui();
    // The title reads the same in both languages; only the captions change.
    EXPECT_EQ(w.title(), "Kennzahlen");
    EXPECT_EQ(captions(w), (QStringList{"Anzahl Optionen:", "Kontrakte:", "Delta-Summe:", "Ø Delta:", "Kapital:",
                                        "Margin-Auslastung:", "Gesamtprämie:", "Nettorendite:",
                                        "Diversifikation:"}));
    EXPECT_EQ(values(w), filled);  // figures stay until the next update

    // A margin is passed here, yet an empty list must still show a dash and not 0.0%.
    w.update_metrics({}, 50000.0);
    EXPECT_EQ(values(w), EMPTY);
}

TEST(MetricsFigures, RawFiguresBehindTheTexts) {
    // Capital split 3 to 1 over two tickers: e^H with H = -(0.75 ln 0.75 + 0.25 ln 0.25).
    const auto f = compute_portfolio_figures(
        {make_test_position({.ticker = "KO", .strike = 30.0, .dte = 30}, 1),
         make_test_position({.ticker = "T", .strike = 10.0, .dte = 30}, 1),
         make_test_position({.ticker = "KO", .strike = 0.0, .premium = 0.0}, 5),
         nullptr},
        1000.0);
    EXPECT_EQ(f.option_count, 3);
    EXPECT_EQ(f.contracts, 7);
    EXPECT_DOUBLE_EQ(f.capital, 4000.0);
    EXPECT_NEAR(f.diversification, std::exp(-(0.75 * std::log(0.75) + 0.25 * std::log(0.25))), 1e-12);
    ASSERT_TRUE(f.margin_utilization_pct);
    // Utilization is not capped at 100: 4,000 against 1,000 gives 400.
    EXPECT_DOUBLE_EQ(*f.margin_utilization_pct, 400.0);

    // Without capital there is no return and no diversification.
    const auto zero = compute_portfolio_figures({make_test_position({.strike = 0.0, .premium = 1.0})}, 100.0);
    EXPECT_EQ(zero.return_on_capital_pct, 0.0);
    EXPECT_EQ(zero.diversification, 0.0);
    // A margin was given, so the value is present and is 0, unlike the absent value when there is
    // no margin.
    EXPECT_EQ(*zero.margin_utilization_pct, 0.0);
}
