// SPDX-License-Identifier: GPL-3.0-or-later
// The portfolio chart driven like a user: fronts, the recommendation star, the manual
// portfolio's square, selection sizes, hover texts and clicks.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "chart_test_support.h"
#include "core/model/data_provider.h"
#include "core/portfolio/portfolio_optimizer.h"
#include "core/portfolio/topsis.h"
#include "core/support/i18n.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/pareto_chart.h"
#include "ui/charts/portfolio_pareto_chart.h"

using namespace velmora;
using test::pixel_of;

namespace {

// Builds a record by hand, so a test sets rank and figures directly instead of running the
// optimizer. Deltas are passed negative, as the chart is expected to plot their absolute value.
// Rank 1 also sets is_pareto; rank 0 stands for a portfolio on no front.
OptimizedPortfolioPtr portfolio(const std::string& name, int rank, double total_delta, double return_on_capital,
                                double capital = 20000.0, int contracts = 4) {
    auto p = std::make_shared<OptimizedPortfolio>();
    p->name = name;
    p->pareto_rank = rank;
    p->is_pareto = rank == 1;
    p->total_delta = total_delta;
    p->annualized_return_on_capital = return_on_capital;
    p->total_capital = capital;
    // With the default capital the hover text's share follows from this limit: 20,000 / 50,000 =
    // 40%.
    p->max_margin = 50000.0;
    p->num_contracts = contracts;
    return p;
}

// Three fronts out of list order, one portfolio outside them, a manual portfolio, and the
// recommendation as a record of its own equal to the list's "Front 1 - 2".
struct Fronts {
    // Within front 1 both the absolute delta and the return rise from p1 to p3: (1.0, 10%), (2.0,
    // 20%), (3.0, 25%). The expected order along the line is therefore p1, p2, p3, while the list
    // below holds them as p2, p1, p3.
    OptimizedPortfolioPtr p1 = portfolio("Front 1 - 1", 1, -1.0, 0.10);
    OptimizedPortfolioPtr p2 = portfolio("Front 1 - 2", 1, -2.0, 0.20);
    OptimizedPortfolioPtr p3 = portfolio("Front 1 - 3", 1, -3.0, 0.25);
    OptimizedPortfolioPtr q1 = portfolio("Front 2 - 1", 2, -1.5, 0.09);
    OptimizedPortfolioPtr q2 = portfolio("Front 2 - 2", 2, -2.5, 0.15);
    OptimizedPortfolioPtr r1 = portfolio("Front 3 - 1", 3, -2.2, 0.08);
    OptimizedPortfolioPtr outside = portfolio("", 0, -2.0, 0.12);
    OptimizedPortfolioPtr custom = portfolio("Custom", 0, -0.5, 0.30, 10000.0, 2);
    // A copy has the same values as p2 but another address, so tests can tell a match by value
    // from a match by pointer. Members initialize in declaration order, so this one and the list
    // must stay below the portfolios they read.
    OptimizedPortfolioPtr recommendation = std::make_shared<OptimizedPortfolio>(*p2);
    std::vector<OptimizedPortfolioPtr> list{p2, q1, p1, r1, q2, p3, outside};
};

// Converts a record to plot coordinates: absolute delta on x, return in percent on y. A delta of
// -1.0 and a return of 0.10 become (1.0, 10).
QPointF at(const OptimizedPortfolioPtr& p) { return {std::abs(p->total_delta), p->annualized_return_on_capital * 100}; }

std::vector<QPointF> points_of(const std::vector<OptimizedPortfolioPtr>& ps) {
    std::vector<QPointF> out;
    for (const auto& p : ps) out.push_back(at(p));
    return out;
}

void expect_points(const std::vector<QPointF>& got, const std::vector<QPointF>& want, const std::string& what) {
    // The size check guards the indexing below. A failed ASSERT leaves only this helper, so the
    // calling test carries on with its next statement.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << what << " #" << i;
    }
}

// The optimizer's portfolios of the synthetic options with the default settings.
OptimizationResult optimized_test_set() {
    // Returns the whole result, error included, so each caller checks the error before it reads
    // the portfolios.
    Portfolio options;
    for (const OptionPtr& o : get_pareto_test_options(test::EXPIRY)) options.positions.push_back(make_position(o, 1));
    return optimize_portfolio(options, OptimizationSettings{});
}

// Gives each test a fresh chart that is already shown, together with the hand-made fronts. Tests
// fill the chart through update_portfolios, then inspect the plot or send it mouse events at
// positions computed by pixel().
class PortfolioChartTest : public test::ChartTest {
protected:
    void SetUp() override {
        ChartTest::SetUp();
        chart = std::make_unique<PortfolioParetoChart>();
        // Pixel positions depend on the widget's size, so the chart is shown before a test
        // converts coordinates or moves the mouse.
        test::show_at(*chart);
        plot = chart->plot();
    }
    // The result fits the axis ranges and widget size at the moment of the call. Call it after
    // update_portfolios, and again after anything that rescales or resizes the plot.
    QPoint pixel(const OptimizedPortfolioPtr& p) const { return pixel_of(*plot, at(p).x(), at(p).y()); }
    void hover(QPoint where) { QTest::mouseMove(plot, where); }
    // Collects the texts whether or not the labels are visible. Sorting makes comparisons
    // independent of creation order; the star's UTF-8 bytes compare higher than ASCII, so a
    // starred name comes last.
    std::vector<std::string> label_texts() {
        std::vector<std::string> texts;
        for (QCPItemText* label : test::labels(*plot)) texts.push_back(label->text().toStdString());
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    Fronts f;
    std::unique_ptr<PortfolioParetoChart> chart;
    // Borrowed from the chart and set in SetUp; it must not be used once the chart is gone.
    ChartPlot* plot = nullptr;
};

}  // namespace

TEST_F(PortfolioChartTest, FrontsBottomUpThenCustomThenTheStar) {
    chart->update_portfolios(f.list, std::nullopt, f.custom, f.recommendation);
    // Within a QCustomPlot layer later plottables paint over earlier ones. Front 3 comes first so
    // that front 1 covers it, and the star comes last so that nothing in this list hides it.
    const std::vector<QString> order = {"front_3_line", "front_3_points", "front_2_line", "front_2_points",
                                        "front_1_line", "front_1_points", "custom",       "recommendation"};
    EXPECT_EQ(test::plottable_names(*plot), order);
    // Line and circles are listed separately because they differ where the recommendation lies:
    // the line still runs through p2, but no circle is drawn there.
    struct Front { int rank; std::vector<OptimizedPortfolioPtr> line, circles; };
    const Front fronts[] = {
        {1, {f.p1, f.p2, f.p3}, {f.p1, f.p3}},  // the recommended one only as the star
        {2, {f.q1, f.q2}, {f.q1, f.q2}},
        {3, {f.r1}, {f.r1}},
    };
    for (const Front& front : fronts) {
        const QString name = QString("front_%1").arg(front.rank);
        const auto* line = test::plottable(*plot, name + "_line");
        // The scatter style belongs to QCPGraph, not to the general plottable, hence the cast. The
        // assertion below catches both a missing name and a plottable of another kind before
        // either pointer is used.
        const auto* circles = qobject_cast<QCPGraph*>(test::plottable(*plot, name + "_points"));
        ASSERT_TRUE(line && circles) << front.rank;
        EXPECT_EQ(line->pen(), QPen(FRONT_COLORS[front.rank], 2));
        // Compares points in sequence, so a line that followed the list order would fail: front 1
        // would start at |delta| 2.0 instead of 1.0.
        expect_points(test::graph_points(line), points_of(front.line), name.toStdString() + " line by |delta|");
        expect_points(test::graph_points(circles), points_of(front.circles), name.toStdString() + " circles");
        EXPECT_EQ(circles->scatterStyle().size(), 10);
        EXPECT_EQ(circles->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        EXPECT_EQ(circles->scatterStyle().brush().color(), FRONT_COLORS[front.rank]);
    }
    const auto* star = qobject_cast<QCPGraph*>(test::plottable(*plot, "recommendation"));
    expect_points(test::graph_points(star), {at(f.p2)}, "star");
    EXPECT_EQ(star->scatterStyle().shape(), QCPScatterStyle::ssCustom);
    EXPECT_EQ(star->scatterStyle().size(), 18);
    EXPECT_EQ(star->scatterStyle().brush().color(), QColor(18, 69, 89));
    EXPECT_EQ(star->scatterStyle().pen().color(), QColor(Qt::white));
    // Front 1 names, the recommendation's only in its star label.
    EXPECT_EQ(label_texts(), (std::vector<std::string>{"Custom", "Front 1 - 1", "Front 1 - 3", "⭐ Front 1 - 2"}));
    // The comparison above has already shown that exactly one starred label exists, so this loop
    // cannot pass by finding none. Centre and bottom alignment put the text above its anchor.
    for (QCPItemText* label : test::labels(*plot))
        if (label->text().startsWith(QString::fromUtf8("⭐"))) {
            EXPECT_EQ(label->positionAlignment(), Qt::AlignHCenter | Qt::AlignBottom);
            EXPECT_EQ(label->color(), QColor(180, 145, 0));
            EXPECT_TRUE(label->font().bold());
        }
}

TEST_F(PortfolioChartTest, SelectionGrowsTheChosenRecordOnly) {
    // Equal to p1 in every value but a separate object. Selection is expected to go by pointer, so
    // passing this copy must mark nothing.
    const OptimizedPortfolioPtr copy_of_p1 = std::make_shared<OptimizedPortfolio>(*f.p1);
    // One row gives a selection and what it should change: the extra graph for a selected circle,
    // or the size and fill of the manual portfolio's square. Only one of the two changes in a row.
    struct Case {
        std::string name;
        std::optional<PortfolioSelection> selection;
        QString selected_graph;  // empty: none
        QPointF selected_at;
        double custom_size;
        QColor custom_fill;
    };
    const Case cases[] = {
        {"front 1 keeps its colour", PortfolioSelection{f.p1}, "front_1_selected", at(f.p1), 12, CUSTOM_COLOR},
        {"front 2 turns dark teal", PortfolioSelection{f.q2}, "front_2_selected", at(f.q2), 12, CUSTOM_COLOR},
        {"an equal but distinct record is not the selection", PortfolioSelection{copy_of_p1}, "", {}, 12,
         CUSTOM_COLOR},
        {"custom", PortfolioSelection{CustomPortfolioChoice{}}, "", {}, 16, SELECTED_COLOR},
        {"nothing", std::nullopt, "", {}, 12, CUSTOM_COLOR},
    };
    for (const Case& c : cases) {
        // The same chart is updated for each case, so a selection graph left over from the
        // previous case would show up in the count below.
        chart->update_portfolios(f.list, c.selection, f.custom, f.recommendation);
        int selected_graphs = 0;
        // Each match adds one, as the bool converts to 0 or 1. Counting over all names also
        // catches a second selection graph on another front.
        for (const QString& name : test::plottable_names(*plot)) selected_graphs += name.endsWith("_selected");
        EXPECT_EQ(selected_graphs, c.selected_graph.isEmpty() ? 0 : 1) << c.name;
        if (!c.selected_graph.isEmpty()) {
            const auto* graph = qobject_cast<QCPGraph*>(test::plottable(*plot, c.selected_graph));
            ASSERT_NE(graph, nullptr) << c.name;
            expect_points(test::graph_points(graph), {c.selected_at}, c.name);
            // A selected circle grows from 10 to 14 pixels, just as the selected square grows from
            // 12 to 16.
            EXPECT_EQ(graph->scatterStyle().size(), 14) << c.name;
            EXPECT_EQ(graph->scatterStyle().brush().color(), SELECTED_COLOR) << c.name;
        }
        const auto* square = qobject_cast<QCPGraph*>(test::plottable(*plot, "custom"));
        ASSERT_NE(square, nullptr) << c.name;
        EXPECT_EQ(square->scatterStyle().shape(), QCPScatterStyle::ssCustom) << c.name;
        EXPECT_EQ(square->scatterStyle().size(), c.custom_size) << c.name;
        EXPECT_EQ(square->scatterStyle().brush().color(), c.custom_fill) << c.name;
    }
}

TEST_F(PortfolioChartTest, HoverShowsKeyFiguresOfWhatIsDrawn) {
    chart->update_portfolios(f.list, std::nullopt, f.custom, f.recommendation);
    QCPItemText* box = plot->info_box();
    // An empty text means that the box must be hidden, not that it shows an empty string.
    struct Case { const char* name; QPoint where; std::optional<std::string> text; };
    // The pixels are computed here, after the update has set the axes. The delta sum is expected
    // without its sign, so -1.0 reads 1.00, and the manual portfolio's capital carries no
    // percentage.
    const Case cases[] = {
        {"front 1", pixel(f.p1),
         "Front 1 - 1 (Front 1)\nNet return on capital: 10.00%\nΔ sum: 1.00\nCapital: $20,000 (40%)\nContracts: 4"},
        {"the star is the list's portfolio", pixel(f.p2),
         "Front 1 - 2 (Front 1)\nNet return on capital: 20.00%\nΔ sum: 2.00\nCapital: $20,000 (40%)\nContracts: 4"},
        {"custom", pixel(f.custom),
         "Custom Portfolio\nNet return on capital: 30.00%\nΔ sum: 0.50\nCapital: $10,000\nContracts: 2"},
        {"outside the fronts: not drawn, not hovered", pixel(f.outside), std::nullopt},
        {"the title", QPoint(plot->width() / 2, 3), std::nullopt},
    };
    // The order of the cases matters: the box is visible after the manual portfolio, so the move
    // to the undrawn record must hide it again.
    for (const Case& c : cases) {
        hover(c.where);
        EXPECT_EQ(box->visible(), c.text.has_value()) << c.name;
        if (c.text) {
            EXPECT_EQ(box->text().toStdString(), *c.text) << c.name;
        }
    }
    // Neither update_portfolios nor retranslate_ui runs after the switch, so the German text shows
    // that the box is composed during the mouse move. The pointer was last on the title, which
    // makes this a real move onto p1.
    i18n::set_language("de");
    hover(pixel(f.p1));
    EXPECT_TRUE(box->text().startsWith("Front 1 - 1 (Front 1)\nNettorendite auf Kapital: 10.00%")) << "read at each move";
}

TEST_F(PortfolioChartTest, AnyButtonSelectsAndOptimizedWinsOverlaps) {
    // Puts the manual portfolio exactly on p1, at (1.0, 10), so that one click hits both markers.
    // A copy is used to leave the shared fixture record as it is.
    auto on_p1 = std::make_shared<OptimizedPortfolio>(*f.custom);
    on_p1->total_delta = f.p1->total_delta;
    on_p1->annualized_return_on_capital = f.p1->annualized_return_on_capital;
    chart->update_portfolios(f.list, std::nullopt, on_p1, f.recommendation);
    QSignalSpy clicks(chart.get(), &PortfolioParetoChart::portfolio_clicked);
    struct Case { const char* name; Qt::MouseButton button; QPoint where; std::optional<PortfolioSelection> want; };
    // The star case expects the pointer from the list, not the recommendation's own copy, although
    // both have equal values. The empty spot (3.0, 10.0) lies below p3, which is at (3.0, 25).
    const Case cases[] = {
        {"left on front 2", Qt::LeftButton, pixel(f.q1), PortfolioSelection{f.q1}},
        {"right selects too", Qt::RightButton, pixel(f.r1), PortfolioSelection{f.r1}},
        {"the star gives the list's record", Qt::LeftButton, pixel(f.p2), PortfolioSelection{f.p2}},
        {"custom under front 1: front 1", Qt::LeftButton, pixel(f.p1), PortfolioSelection{f.p1}},
        {"empty area", Qt::LeftButton, pixel_of(*plot, 3.0, 10.0), std::nullopt},
    };
    for (const Case& c : cases) {
        clicks.clear();
        QTest::mouseClick(plot, c.button, {}, c.where);
        // The count must be exact before the first entry is read; a click on empty ground must
        // emit nothing at all.
        ASSERT_EQ(clicks.count(), c.want ? 1 : 0) << c.name;
        if (!c.want) continue;
        const auto got = clicks.at(0).at(0).value<PortfolioSelection>();
        // Yields null when the selection holds the manual portfolio's choice instead, so the
        // overlap case fails here if the wrong marker wins.
        const auto* got_ptr = std::get_if<OptimizedPortfolioPtr>(&got);
        ASSERT_NE(got_ptr, nullptr) << c.name;
        // Comparing shared pointers compares addresses, so an equal copy would fail.
        EXPECT_EQ(*got_ptr, std::get<OptimizedPortfolioPtr>(*c.want)) << c.name << ": the very record";
    }
    clicks.clear();
    test::double_click(plot, pixel(f.q2));
    EXPECT_EQ(clicks.count(), 1) << "the second click of a double click adds nothing";
}

TEST_F(PortfolioChartTest, OnlyACustomPortfolioOrNothingAtAll) {
    // The spy lives through both halves of the test, so the final count of one proves that the
    // click on the emptied chart added nothing.
    QSignalSpy clicks(chart.get(), &PortfolioParetoChart::portfolio_clicked);
    chart->update_portfolios({}, std::nullopt, f.custom, nullptr);
    EXPECT_EQ(test::plottable_names(*plot), std::vector<QString>{"custom"});
    EXPECT_EQ(label_texts(), std::vector<std::string>{"Custom"});
    hover(pixel(f.custom));
    EXPECT_TRUE(plot->info_box()->text().startsWith("Custom Portfolio\n"));
    QTest::mouseClick(plot, Qt::LeftButton, {}, pixel(f.custom));
    ASSERT_EQ(clicks.count(), 1);
    // The manual portfolio is reported as a CustomPortfolioChoice without a record pointer, unlike
    // the optimized ones.
    EXPECT_TRUE(std::holds_alternative<CustomPortfolioChoice>(clicks.at(0).at(0).value<PortfolioSelection>()));

    // Updating the filled chart with nothing must remove the square and its label. The earlier
    // hover left the info box showing, so the check further down also covers hiding it.
    chart->update_portfolios({}, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(plot->plottableCount(), 0);
    EXPECT_TRUE(test::labels(*plot).empty());
    // Without data there is no point to aim at, so the middle of the axis area is used.
    const QPoint centre = plot->axisRect()->rect().center();
    hover(centre);
    EXPECT_FALSE(plot->info_box()->visible());
    QTest::mouseClick(plot, Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks.count(), 1);
}

// The usual delta sums lie between 0 and 1: the axis shows four to eight labelled values across
// them, whatever the spread, and thins out when zoomed far out.
TEST_F(PortfolioChartTest, DeltaSumAxisCarriesFourToEightLabelledValues) {
    struct Case {
        const char* name;
        std::vector<double> deltas;
    };
    const Case cases[] = {
        {"the usual 0 to 1", {-0.05, -0.31, -0.52, -0.77, -0.96}},
        {"close together", {-0.41, -0.43, -0.44, -0.47}},
        {"up to three", {-0.2, -1.4, -2.9}},
    };
    for (const Case& c : cases) {
        std::vector<OptimizedPortfolioPtr> list;
        // The return rises by five percentage points per entry, 10%, 15%, 20% and so on, which
        // spreads the points vertically while the deltas under test set the x axis.
        for (std::size_t i = 0; i < c.deltas.size(); ++i)
            list.push_back(portfolio("Front 1 - " + std::to_string(i + 1), 1, c.deltas[i], 0.1 + 0.05 * double(i)));
        chart->update_portfolios(list, std::nullopt, nullptr, nullptr);
        // Ticks are worked out during a replot. The immediate refresh makes it happen now; a
        // queued one would leave the old ticks to be read below.
        plot->replot(QCustomPlot::rpImmediateRefresh);
        const QCPRange range = plot->xAxis->range();
        int labelled = 0;
        const QVector<double> ticks = plot->xAxis->tickVector();
        const QVector<QString> texts = plot->xAxis->tickVectorLabels();
        // Counts only ticks that lie inside the range and carry text, since unlabelled ticks are
        // no help in reading a value.
        for (int i = 0; i < ticks.size(); ++i)
            if (range.contains(ticks[i]) && !texts[i].isEmpty()) ++labelled;
        EXPECT_GE(labelled, 4) << c.name;
        EXPECT_LE(labelled, 8) << c.name;
        // Guards against meeting the label count with a range that cuts off some of the points.
        for (double delta : c.deltas) EXPECT_TRUE(range.contains(std::abs(delta))) << c.name;
    }
    // A step kept from the usual range would explode here: 0.1 across one million means ten
    // million ticks. The limit applies to all ticks, labelled or not.
    plot->xAxis->setRange(0, 1e6);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_LT(plot->xAxis->tickVector().size(), 20);
}

// Front-1 names crowd on a short front: they give way, but the star's name and the selected
// portfolio's stay whatever covers them.
TEST_F(PortfolioChartTest, CrowdedNamesGiveWayButNotTheStarsOrTheSelected) {
    std::vector<OptimizedPortfolioPtr> list;
    // Thirty points fill only x 0.40 to 0.458 and y 10% to 12.9%. The manual portfolio at (0.5,
    // 30%) also stretches the y axis, so the names have little room.
    for (int i = 0; i < 30; ++i)
        list.push_back(portfolio("Front 1 - " + std::to_string(i + 1), 1, -0.40 - 0.002 * i, 0.10 + 0.001 * i));
    // Index 14 is "Front 1 - 15" and index 15 is "Front 1 - 16". They are neighbours, at 0.428 and
    // 0.430, so the two names that must stay compete for the same space.
    const OptimizedPortfolioPtr selected = list[14];
    const OptimizedPortfolioPtr recommendation = std::make_shared<OptimizedPortfolio>(*list[15]);
    // Both passes hold a value, so the selection can be dereferenced below. The second pass checks
    // that a selected manual portfolio keeps its name as well.
    for (const std::optional<PortfolioSelection>& selection :
         {std::optional<PortfolioSelection>(PortfolioSelection{selected}), std::optional<PortfolioSelection>(PortfolioSelection{CustomPortfolioChoice{}})}) {
        chart->update_portfolios(list, selection, f.custom, recommendation);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        const bool custom_selected = std::holds_alternative<CustomPortfolioChoice>(*selection);
        int hidden = 0;
        // Both start as false, so a label that is missing altogether fails just like a hidden one.
        bool star = false, chosen = false;
        for (QCPItemText* label : test::labels(*plot)) {
            const QString text = label->text();
            if (text.startsWith(QString::fromUtf8("\u2B50"))) star = label->visible();
            if (text == (custom_selected ? QString("Custom") : QString("Front 1 - 15"))) chosen = label->visible();
            hidden += !label->visible();
        }
        EXPECT_TRUE(star) << custom_selected;
        EXPECT_TRUE(chosen) << custom_selected;
        // Shows that the scene really is crowded; without it the two checks above would also pass
        // on a chart that hides nothing.
        EXPECT_GT(hidden, 10) << "the names are crowded enough to give way";
    }
}

// The left axis's caption is longer than the usual minimum chart height: at its readable height
// a chart shows it whole along its plot, in both languages.
TEST_F(PortfolioChartTest, AtItsReadableHeightTheLeftCaptionIsWhole) {
    for (const char* language : {"en", "de"}) {
        i18n::set_language(language);
        // Both charts are built while the tested language is active and keep their axis captions
        // when it returns to English, so the German pass still measures the German caption.
        PortfolioParetoChart portfolios;
        ParetoChart options;
        i18n::set_language("en");
        portfolios.update_portfolios(f.list, std::nullopt, f.custom, f.recommendation);
        for (QWidget* chart : {static_cast<QWidget*>(&portfolios), static_cast<QWidget*>(&options)}) {
            ChartPlot* p = chart->findChild<ChartPlot*>();
            // Shown at exactly the height the plot itself reports as readable, which makes this
            // the tightest case the caption must fit.
            test::show_at(*chart, QSize(700, p->readable_min_height()));
            p->replot(QCustomPlot::rpImmediateRefresh);
            // The left caption runs along the vertical axis, so its horizontal text width is
            // compared with the height of the axis area.
            const int caption = QFontMetrics(p->yAxis->labelFont()).horizontalAdvance(p->yAxis->label());
            EXPECT_GE(p->axisRect()->height(), caption) << language << ": " << p->yAxis->label().toStdString();
            EXPECT_GT(p->readable_min_height(), 180) << "the usual minimum would cut it";
        }
    }
}

TEST_F(PortfolioChartTest, MarksAndTitlesKeepTheirLanguageUntilAsked) {
    i18n::set_language("de");
    PortfolioParetoChart german;
    // Filled while German is active, so the English label checked at the end can only appear if
    // the language switch reaches marks that already exist.
    german.update_portfolios(f.list, std::nullopt, f.custom, f.recommendation);
    i18n::set_language("en");
    // The call changes only part of the chart: title and axis captions must remain German, while
    // the manual portfolio's label must turn English.
    german.retranslate_ui();
    auto* title = qobject_cast<QCPTextElement*>(german.plot()->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Portfolio-Optimierung (Pareto-Fronten)");
    EXPECT_EQ(german.plot()->xAxis->label(), "Gewichtete Delta-Summe");
    EXPECT_EQ(german.plot()->yAxis->label(), "Annualisierte Kapitalrendite (%)");
    bool english_custom = false;
    for (QCPItemText* label : test::labels(*german.plot())) english_custom |= label->text() == "Custom";
    EXPECT_TRUE(english_custom) << "the manual portfolio's label follows the language";
}

TEST_F(PortfolioChartTest, AnOptimizerRunShowsItsRecommendationOnceAsAStar) {
    const OptimizationResult run = optimized_test_set();
    // The error text is dereferenced only when the assertion fails, which is when an error exists.
    ASSERT_FALSE(run.error) << *run.error;
    std::vector<OptimizedPortfolioPtr> front1;
    int drawn = 0;
    for (const auto& p : run.portfolios) {
        if (p->pareto_rank == 1) front1.push_back(p);
        // Counts the portfolios on fronts 1 to 3, the ones the chart draws; others may be in the
        // result but get no marker.
        drawn += p->pareto_rank >= 1 && p->pareto_rank <= 3;
    }
    ASSERT_GE(front1.size(), 2u);
    TopsisWeights weights;
    const auto recommended = recommend_portfolio(front1, weights);
    ASSERT_TRUE(recommended);
    // Selects the first front 1 portfolio too, so the run is checked with a selection and a
    // recommendation together.
    chart->update_portfolios(run.portfolios, PortfolioSelection{front1.front()}, nullptr, recommended->portfolio);

    // A selected portfolio moves from its front's circles to a separate graph, so both kinds are
    // added up to count each marker once.
    int circles = 0;
    for (const QString& name : test::plottable_names(*plot))
        if (name.endsWith("_points") || name.endsWith("_selected"))
            circles += int(test::graph_points(test::plottable(*plot, name)).size());
    // One less than the drawn portfolios, because the recommended one appears only as the star:
    // with 12 on the three fronts, 11 circles remain.
    EXPECT_EQ(circles, drawn - 1);
    expect_points(test::graph_points(test::plottable(*plot, "recommendation")), {at(recommended->portfolio)},
                  "the star");
    // Compares the whole text, star and name, so a second star label or a wrong name changes the
    // count.
    int stars = 0;
    for (QCPItemText* label : test::labels(*plot))
        stars += label->text() == QString::fromUtf8("⭐ ") + QString::fromStdString(recommended->portfolio->name);
    EXPECT_EQ(stars, 1);
    hover(pixel(recommended->portfolio));
    EXPECT_TRUE(plot->info_box()->text().startsWith(QString::fromStdString(recommended->portfolio->name)));
}

// The names of front 1 take a side of their point where they cover neither another name nor
// another portfolio's point, at the page's sizes; a name with no such side gives way.
TEST_F(PortfolioChartTest, NamesKeepOffOtherPointsAndEachOther) {
    const OptimizationResult run = optimized_test_set();
    ASSERT_FALSE(run.error) << *run.error;
    // With no recommendation and no selection passed below, each portfolio on fronts 1 to 3 is a
    // plain circle, so one marker size fits them all.
    std::vector<QPointF> drawn;
    for (const auto& p : run.portfolios)
        if (p->pareto_rank >= 1 && p->pareto_rank <= 3) drawn.push_back(at(p));
    constexpr double MARKER_RADIUS = 5.0;  // a 10-pixel circle
    for (const QSize size : {QSize(1100, 330), QSize(900, 560), QSize(1700, 420)}) {
        // Free space is a matter of pixels, so each size needs the resize first, then the update,
        // then a replot before label positions are read.
        chart->resize(size);
        chart->update_portfolios(run.portfolios, std::nullopt, nullptr, nullptr);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        // Holds the boxes already checked, so each pair of visible names is compared once and no
        // name is compared with itself.
        std::vector<QRectF> names;
        int visible = 0;
        for (QCPItemText* label : test::labels(*plot)) {
            if (!label->visible()) continue;
            ++visible;
            // Normalizing gives the rectangle a positive width and height whichever way the
            // corners lie, which the intersection tests rely on.
            const QRectF box = QRectF(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition()).normalized();
            // The label's anchor is in plot coordinates and identifies its own point, which is
            // skipped below because a name may touch its own marker. Another portfolio at the same
            // coordinates is skipped with it.
            const QPointF own = label->position->coords();
            for (const QPointF& p : drawn) {
                if (std::abs(p.x() - own.x()) < 1e-12 && std::abs(p.y() - own.y()) < 1e-12) continue;
                const QPointF centre = plot->to_pixel(p.x(), p.y());
                // The square around the circle: a centre at (100, 50) covers 95 to 105 and 45 to
                // 55. Its corners reach beyond the circle, so the check is slightly stricter than
                // the drawn shape.
                const QRectF marker(centre - QPointF(MARKER_RADIUS, MARKER_RADIUS), QSizeF(2, 2) * MARKER_RADIUS);
                EXPECT_FALSE(box.intersects(marker))
                    << label->text().toStdString() << " covers the point at " << p.x() << ", " << p.y() << " at "
                    << size.width() << " x " << size.height();
            }
            for (const QRectF& other : names) EXPECT_FALSE(box.intersects(other)) << label->text().toStdString();
            names.push_back(box);
        }
        // Hidden names are skipped above, so without a minimum the test would also pass on a chart
        // that hides all of them.
        EXPECT_GE(visible, 3) << "most names find a free side at " << size.width();
    }
}
