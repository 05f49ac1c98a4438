// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>

#include <qcustomplot.h>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "quick_fixtures.h"
#include "ui/widgets/quick_result_box.h"
#include "ui/widgets/quick_result_charts.h"
#include "ui/widgets/quick_result_style.h"

using namespace velmora;
using velmora::test::Leg;
using velmora::test::make_quick_portfolio;

namespace {

using namespace std::chrono;

// Collects the texts of labels at any depth below the widget. Without a name it takes them all,
// otherwise just those with that object name.
QStringList label_texts(const QWidget* w, const QString& name = {}) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>(name)) out << l->text();
    return out;
}

// Fills QuickPlace by position, so the arguments must stay in the order of its members. Six of
// them are doubles, and two swapped ones would still compile.
QuickPlace entry(OptimizedPortfolioPtr p, double score, double nr, double np, double nd, double prob, double enu) {
    return QuickPlace{std::move(p), score, nr, np, nd, prob, enu};
}

// Bars of the plot by place: keys and heights.
std::vector<std::pair<QVector<double>, QVector<double>>> bars_of(QCustomPlot* plot) {
    // Plottables that are not bars are skipped, so an index into the result counts bar series
    // alone: bars[0] is place 1 and bars[1] is place 2.
    std::vector<std::pair<QVector<double>, QVector<double>>> out;
    for (int i = 0; i < plot->plottableCount(); ++i) {
        auto* bars = qobject_cast<QCPBars*>(plot->plottable(i));
        if (!bars) continue;
        QVector<double> k, v;
        // QCustomPlot keeps the data sorted by key, so keys and heights come out from left to
        // right, whatever the order in which they were added.
        for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
            k << it->key;
            v << it->value;
        }
        out.emplace_back(k, v);
    }
    return out;
}

// Returns the texts in the order the items were added to the plot, not by their position on it.
// The expected lists below depend on that order, which runs through one place after another.
QStringList value_labels(QCustomPlot* plot) {
    QStringList out;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* t = qobject_cast<QCPItemText*>(plot->item(i))) out << t->text();
    return out;
}

// Loads the translations and selects English for the tests that check captions. No test here
// changes the language, so there is nothing to restore. Tests of plain formatting, colours and
// axis arithmetic use TEST and do without this setup.
class QuickResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        i18n::initialize(resource_path("i18n"));
        i18n::set_language("en");
    }
};

}  // namespace

TEST(QuickResultText, OptionLinesShowStrikeExpiryAndContracts) {
    // The strike has one decimal even when it is whole, and day and month are padded to two
    // digits. 402.25 is stored exactly in binary, so it is a true tie and shows the rounding rule:
    // 402.2, not 402.3.
    struct Case { const char* ticker; double strike; year_month_day expiry; int contracts; const char* text; } cases[] = {
        {"KO", 42.5, year{2025} / March / 5, 3, "KO 42.5 05.03.2025 (3x)"},
        {"INTC", 45.0, year{2025} / January / 17, 2, "INTC 45.0 17.01.2025 (2x)"},
        {"MSFT", 402.25, year{2026} / December / 31, 12, "MSFT 402.2 31.12.2026 (12x)"},  // halves to even
    };
    for (const auto& c : cases) {
        const auto p = make_position(make_option(c.ticker, c.strike, c.expiry, "P", 1.0), c.contracts);
        EXPECT_EQ(quick_option_line(*p), c.text);
    }
}

TEST(QuickResultStyle, PlaceColoursAndTheirShades) {
    // The shade is the colour with 30 taken from each channel, stopping at 0. Place 1 shows the
    // stop: 18, 69, 89 becomes 0, 39, 59.
    struct Case { int place; QColor colour, shade; } cases[] = {
        {1, {18, 69, 89}, {0, 39, 59}},
        {2, {89, 131, 146}, {59, 101, 116}},
        {3, {174, 195, 176}, {144, 165, 146}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::quick_place_colour(c.place), c.colour) << c.place;
        EXPECT_EQ(ui::quick_place_shade(c.colour), c.shade) << c.place;
    }
}

TEST_F(QuickResultsTest, BoxShowsKeyFiguresDetailsAndOptions) {
    // The second leg names no expiry and gets the fixture's default, which appears below as
    // 17.01.2025. The last argument is the premium, shown rounded as $1,234.57.
    auto p = make_quick_portfolio({{"KO", 42.5, 3, -0.2, year{2025} / March / 5}, {"INTC", 45.0, 1, -0.1234}}, 0.315, 1,
                                  1234.567);
    p->total_capital = 12250;
    // The box is built without a parent, so the unique_ptr owns it and deletes its child widgets
    // with it.
    std::unique_ptr<QFrame> box(build_quick_portfolio_box(entry(p, 0.5, 1, 0, 0.5, 0.78, 2.8), 2, ui::quick_place_colour(2)));
    EXPECT_GE(box->minimumWidth(), 400);
    EXPECT_GE(box->minimumHeight(), 80);
    // Never squeezed below what its texts need.
    for (QLabel* l : box->findChildren<QLabel*>()) EXPECT_LE(l->minimumSizeHint().width(), box->minimumWidth());
    box->resize(box->minimumSize());
    // Rendering makes Qt lay out a widget that was never shown. Without it the label widths
    // checked next would not reflect the minimum size just set.
    box->grab();
    for (QLabel* l : box->findChildren<QLabel*>("quickOptionLine"))
        EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
    EXPECT_EQ(label_texts(box.get(), "quickPlaceNumber"), QStringList{"2"});
    // The first figure comes from the portfolio's return of 0.315, the other two from the values
    // stored in the place, 0.78 and 2.8.
    EXPECT_EQ(label_texts(box.get(), "quickKeyFigure"), (QStringList{"31.5%", "78%", "2.8"}));
    EXPECT_EQ(box->findChild<QLabel*>("quickDetailOptionen")->text(), "2");
    EXPECT_EQ(box->findChild<QLabel*>("quickDetailKapital")->text(), "$12,250");
    // Contracts are summed over the legs, 3 + 1 = 4, whereas the option count above is the number
    // of legs.
    EXPECT_EQ(box->findChild<QLabel*>("quickDetailKontrakte")->text(), "4");
    EXPECT_EQ(box->findChild<QLabel*>("quickDetailPrämie")->text(), "$1,234.57");
    EXPECT_EQ(box->findChild<QLabel*>("quickDetailDelta")->text(), "0.723");  // |3 × -0.2 + -0.1234|
    EXPECT_EQ(box->findChild<QLabel*>("quickDetailScore")->text(), "0.500");
    EXPECT_EQ(label_texts(box.get(), "quickOptionLine"), (QStringList{"KO 42.5 05.03.2025 (3x)", "INTC 45.0 17.01.2025 (1x)"}));
    const QStringList all = label_texts(box.get());
    for (const char* caption : {"Return:", "Profit prob.:", "Diversification:", "Optionen:", "Kapital:", "Prämie:"})
        EXPECT_TRUE(all.contains(caption)) << caption;
    EXPECT_NE(box->graphicsEffect(), nullptr);
}

TEST(QuickResultCharts, BarKeysSitAroundEachDimension) {
    // The key is the dimension plus a quarter for each place away from the second: dimension 3,
    // place 1 gives 3 - 0.25 = 2.75. The second place sits on the whole number, so three bars stay
    // centred on it.
    struct Case { int dimension, place; double key; } cases[] = {
        {1, 1, 0.75}, {1, 2, 1.0}, {1, 3, 1.25}, {3, 1, 2.75}, {3, 3, 3.25},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(quick_bar_key(c.dimension, c.place), c.key);
}

TEST(QuickResultCharts, DimensionRangeLeavesRoomAboveTheTallestBar) {
    // The tallest value of all the rows counts, here 90 from the second one, which gives 108.
    EXPECT_DOUBLE_EQ(quick_dimension_range_top({{31.5, 78.0, 2.8}, {12.0, 90.0, 1.0}}), 1.2 * 90.0);
    // With nothing but zeros the rule above would give an axis of no height, so the top becomes
    // 1.0.
    EXPECT_DOUBLE_EQ(quick_dimension_range_top({{0.0, 0.0, 0.0}}), 1.0);
}

TEST_F(QuickResultsTest, ScoreChartOfAPortfolioBestInEveryDimensionShowsTheWeights) {
    auto p = make_quick_portfolio({{"KO", 40, 1, -0.2}}, 0.2);
    TopsisWeights w{0.5, 0.3, 0.2};
    // A bar's height is the scaled value times its weight. The three values of 1 passed here leave
    // the weights themselves: 0.5, 0.3 and 0.2.
    std::unique_ptr<QWidget> chart(build_quick_score_chart({entry(p, 1.0, 1, 1, 1, 0.8, 1.0)}, w));
    auto* plot = chart->findChild<QCustomPlot*>("quickChartPlot");
    ASSERT_NE(plot, nullptr);
    const auto bars = bars_of(plot);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].first, (QVector<double>{0.75, 1.75, 2.75}));
    EXPECT_EQ(bars[0].second, (QVector<double>{0.5, 0.3, 0.2}));
    EXPECT_EQ(value_labels(plot), (QStringList{"0.500", "0.300", "0.200"}));
    // The top of this axis is 1.1 although the tallest bar is 0.5, so it does not follow the bars
    // as the dimension chart's does.
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 1.1);
    // The legend names all three places even when only one is charted.
    EXPECT_EQ(label_texts(chart.get(), "quickLegendLabel"), (QStringList{"#1", "#2", "#3"}));
    EXPECT_EQ(chart->findChild<QLabel*>("quickChartTitle")->text(), "TOPSIS Scores");
    EXPECT_EQ(plot->yAxis->label(), "TOPSIS-Score");
}

TEST_F(QuickResultsTest, DimensionChartShowsActualValuesAndSkipsLabelsOfZeroBars) {
    auto a = make_quick_portfolio({{"KO", 40, 1, -0.2}, {"T", 20, 2, -0.1}}, 0.25);
    auto b = make_quick_portfolio({{"KO", 40, 1, -0.3}}, 0.0);
    const std::vector<QuickPlace> entries = {entry(a, 0.6, 1, 0, 1, 0.85, 2.0), entry(b, 0.4, 0, 1, 0, 0.7, 1.0)};
    std::unique_ptr<QWidget> chart(build_quick_dimension_chart(entries, "Portfolio-Vergleich"));
    auto* plot = chart->findChild<QCustomPlot*>("quickChartPlot");
    ASSERT_NE(plot, nullptr);
    const auto bars = bars_of(plot);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[1].first, (QVector<double>{1.0, 2.0, 3.0}));
    // Return and profit probability are drawn in percent, 0.25 as 25 and 0.85 as 85, while
    // diversification keeps its own unit. All three share one axis, so its top is 1.2 × 85 = 102.
    EXPECT_DOUBLE_EQ(bars[0].second[0], 25.0);
    EXPECT_DOUBLE_EQ(bars[0].second[1], 85.0);
    EXPECT_DOUBLE_EQ(bars[0].second[2], 2.0);
    EXPECT_DOUBLE_EQ(bars[1].second[0], 0.0);
    // Five labels: the zero return of b has none.
    EXPECT_EQ(value_labels(plot), (QStringList{"25.0", "85.0", "2.0", "70.0", "1.0"}));
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 1.2 * 85.0);
    EXPECT_EQ(chart->findChild<QLabel*>("quickChartTitle")->text(), "Portfolio-Vergleich");
    EXPECT_EQ(chart->findChild<QLabel*>("quickChartSubtitle")->text(), "Portfolio comparison by dimensions");
    EXPECT_EQ(plot->yAxis->label(), "Wert");
}

TEST_F(QuickResultsTest, BoxAndChartShowDiversificationInTheSameUnit) {
    // The place's ENU, as the box shows it, is the diversification bar's label.
    auto p = make_quick_portfolio({{"KO", 40, 1, -0.2}, {"T", 20, 2, -0.1}}, 0.25);
    const QuickPlace place = entry(p, 0.6, 1, 0, 1, 0.85, 2.0);
    std::unique_ptr<QFrame> box(build_quick_portfolio_box(place, 1, ui::quick_place_colour(1)));
    std::unique_ptr<QWidget> chart(build_quick_dimension_chart({place}, "Portfolio-Vergleich"));
    const QStringList figures = label_texts(box.get(), "quickKeyFigure");
    ASSERT_EQ(figures.size(), 3);
    EXPECT_EQ(figures[2], "2.0");
    const QStringList labels = value_labels(chart->findChild<QCustomPlot*>("quickChartPlot"));
    // A bar of height zero would have no label and would shift the ones after it. Three labels
    // confirm that index 2 really belongs to the third dimension.
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[2], figures[2]);
}

TEST_F(QuickResultsTest, ChartsWithoutEntriesAreEmpty) {
    std::unique_ptr<QWidget> a(build_quick_dimension_chart({}, "Portfolio-Vergleich"));
    std::unique_ptr<QWidget> b(build_quick_score_chart({}, TopsisWeights{}));
    // Without entries the builders still return a widget, so a caller can place it in a layout,
    // but it holds neither a plot nor a title or legend.
    for (QWidget* w : {a.get(), b.get()}) {
        EXPECT_EQ(w->findChild<QCustomPlot*>(), nullptr);
        EXPECT_TRUE(w->findChildren<QLabel*>().isEmpty());
    }
}
