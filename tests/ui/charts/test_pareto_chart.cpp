// SPDX-License-Identifier: GPL-3.0-or-later
// The option chart driven like a user: points and their roles, the front and its labels, the
// automatic view, hover, clicks and the context menu.
#include <gtest/gtest.h>

#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "chart_test_support.h"
#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "core/support/i18n.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/label_text.h"
#include "ui/charts/pareto_chart.h"

using namespace velmora;
using test::pixel_of;
using test::put;

namespace {

// A (|Δ| 0.10, 8 %), B (0.20, 15 %), C (0.30, 12 %), D (0.40, 20 %): A, B and D form the front.
// E lacks a return and F a delta, so neither is plotted.
struct SmallSet {
    PortfolioPtr portfolio = std::make_shared<Portfolio>();
    // Kept by name so that tests can compare the record a signal carries with the very one put in.
    PositionPtr a, b, c, d, e, f;

    SmallSet() {
        // Deltas of puts are negative and the chart plots their size. C is off the front because B
        // offers more, 15 % against 12 %, for less, 0.20 against 0.30.
        a = make_position(put("KO", 55.0, -0.10, 0.08), 1);
        b = make_position(put("KO", 57.5, -0.20, 0.15), 1);
        c = make_position(put("MO", 40.0, -0.30, 0.12), 1);
        d = make_position(put("T", 18.0, -0.40, 0.20), 1);
        e = make_position(put("INTC", 27.0, -0.25, std::nullopt), 1);
        f = make_position(put("JNJ", 140.0, std::nullopt, 0.10), 1);
        portfolio->positions = {a, b, c, d, e, f};
        // Has to follow the filling of the portfolio, as the front is worked out from its
        // positions.
        compute_pareto_front(portfolio);
    }
};

// The same option (ticker, expiry, strike) in a record of its own, as the page's portfolio holds it.
PositionPtr same_option(const PositionPtr& p) {
    // The copy has another address, another premium and another second argument to make_position,
    // so only ticker, expiry and strike are left to recognise the option by.
    auto option = std::make_shared<Option>(*p->option);
    option->premium += 0.5;
    return make_position(option, 3);
}

// Where the chart should draw the option: A lies at 0.10, 8. Both optionals are dereferenced
// unchecked, so E and F must not be passed.
QPointF at(const PositionPtr& p) { return {std::abs(*p->option->delta), *p->option->annualized_return * 100.0}; }

// Compares point by point, so the order counts too. The size is asserted first to keep the indexes
// in range; that assertion leaves only this helper, and the calling test goes on.
void expect_points(const std::vector<QPointF>& got, const std::vector<QPointF>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x(), want[i].x(), 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].y(), want[i].y(), 1e-9) << what << " #" << i;
    }
}

// The synthetic set with its front marked: front options enough to crowd their labels.
PortfolioPtr marked_test_set() {
    auto portfolio = std::make_shared<Portfolio>();
    for (const OptionPtr& o : get_pareto_test_options(test::EXPIRY)) portfolio->positions.push_back(make_position(o, 1));
    compute_pareto_front(portfolio);
    return portfolio;
}

class ParetoChartTest : public test::ChartTest {
protected:
    void SetUp() override {
        // First, because the chart takes its titles in the language set when it is built.
        ChartTest::SetUp();
        chart = std::make_unique<ParetoChart>();
        // Pixel positions depend on the laid-out size of the plot, so the chart is on screen
        // before a test asks for any.
        test::show_at(*chart);
        plot = chart->plot();
    }
    // Holds only for the present axis ranges and size: take it again after a zoom, a resize or an
    // update.
    QPoint pixel(const PositionPtr& p) const { return pixel_of(*plot, at(p).x(), at(p).y()); }
    void hover(QPoint where) { QTest::mouseMove(plot, where); }

    SmallSet set;
    std::unique_ptr<ParetoChart> chart;
    // Belongs to the chart and is valid as long as that lives.
    ChartPlot* plot = nullptr;
};

}  // namespace

// An option has one role, with active before selected before ordinary: D is both selected and
// active in the second case and appears only as active. Labels go to front options that are
// ordinary, so that case labels A alone, and C, off the front, is never labelled.
TEST_F(ParetoChartTest, RolesDecideColourAndSizeAndLabels) {
    const std::string label_a = "KO 2025-01-17 55.0", label_b = "KO 2025-01-17 57.5", label_d = "T 2025-01-17 18.0";
    struct Case {
        std::string name;
        // nullopt means that no portfolio is shown, as after a scan; an empty list is a portfolio
        // without positions.
        std::optional<std::vector<PositionPtr>> selected;
        PositionPtr active;
        std::vector<PositionPtr> ordinary, in_portfolio, active_points;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {"a scan: all ordinary", std::nullopt, nullptr, {set.a, set.b, set.c, set.d}, {}, {},
         {label_a, label_b, label_d}},
        {"active inside the shown portfolio is drawn only as active",
         std::vector{same_option(set.b), same_option(set.c), same_option(set.d)}, same_option(set.d), {set.a},
         {set.b, set.c}, {set.d}, {label_a}},
        {"active alone", std::vector<PositionPtr>{}, same_option(set.a), {set.b, set.c, set.d}, {}, {set.a},
         {label_b, label_d}},
    };
    struct Role { const char* name; double size; QColor fill; };
    const Role roles[] = {{"ordinary", 10, QColor(200, 200, 200, 200)},
                          {"selected", 10, QColor(89, 131, 146, 220)},
                          {"active", 12, QColor(18, 69, 89, 255)}};
    for (const Case& c : cases) {
        chart->update_portfolio(set.portfolio, c.selected, c.active);
        // In the same order as roles, since one index runs through both arrays below.
        const std::vector<PositionPtr>* want[] = {&c.ordinary, &c.in_portfolio, &c.active_points};
        for (int r = 0; r < 3; ++r) {
            auto* graph = qobject_cast<QCPGraph*>(test::plottable(*plot, roles[r].name));
            if (want[r]->empty()) {
                // A role without options has no graph at all, not an empty one.
                EXPECT_EQ(graph, nullptr) << c.name << ": " << roles[r].name;
                continue;
            }
            ASSERT_NE(graph, nullptr) << c.name << ": " << roles[r].name;
            std::vector<QPointF> expected;
            // In the order of the portfolio, which the graph has to keep for expect_points to
            // pass.
            for (const PositionPtr& p : *want[r]) expected.push_back(at(p));
            expect_points(test::graph_points(graph), expected, c.name + ": " + roles[r].name);
            EXPECT_EQ(graph->scatterStyle().size(), roles[r].size) << c.name;
            EXPECT_EQ(graph->scatterStyle().brush().color(), roles[r].fill) << c.name;
            // The points are not joined; the line of the front is a plottable of its own.
            EXPECT_EQ(graph->lineStyle(), QCPGraph::lsNone) << c.name;
        }
        // The front line runs through every front option, labelled or not, by ascending |delta|.
        const auto* line = test::plottable(*plot, "pareto_line");
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(line->pen(), QPen(QColor(18, 69, 89), 2)) << c.name;
        expect_points(test::graph_points(line), {at(set.a), at(set.b), at(set.d)}, c.name + ": front line");
        std::vector<std::string> texts;
        for (QCPItemText* label : test::labels(*plot)) {
            texts.push_back(label->text().toStdString());
            EXPECT_EQ(label->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom) << c.name;
            EXPECT_EQ(label->color(), QColor(50, 50, 50)) << c.name;
        }
        EXPECT_EQ(texts, c.labels) << c.name;
    }
}

TEST_F(ParetoChartTest, ASingleFrontOptionIsLabelledWithoutAVisibleLine) {
    // Shares the record of A, on which compute_pareto_front has already run for the small set; it
    // is not run again here.
    auto one = std::make_shared<Portfolio>(Portfolio{{set.a}});
    chart->update_portfolio(one);
    EXPECT_EQ(test::graph_points(test::plottable(*plot, "pareto_line")).size(), 1u);
    ASSERT_EQ(test::labels(*plot).size(), 1u);
    EXPECT_EQ(test::labels(*plot)[0]->text(), "KO 2025-01-17 55.0");
}

// Covers both a portfolio whose options all lack a coordinate and no portfolio at all.
TEST_F(ParetoChartTest, NothingPlottableGivesAnEmptyPlotThatIgnoresTheMouse) {
    QSignalSpy clicks(chart.get(), &ParetoChart::position_clicked);
    const PortfolioPtr no_plottable = std::make_shared<Portfolio>(Portfolio{{set.e, set.f}});
    for (const PortfolioPtr& portfolio : {no_plottable, PortfolioPtr()}) {
        // Fills the chart first, so that the next update has points, line and labels to take away.
        chart->update_portfolio(set.portfolio);
        chart->update_portfolio(portfolio);
        EXPECT_EQ(plot->plottableCount(), 0);
        EXPECT_TRUE(test::labels(*plot).empty());
        EXPECT_TRUE(chart->points().empty());
        const QPoint centre = plot->axisRect()->rect().center();
        hover(centre);
        EXPECT_FALSE(plot->info_box()->visible());
        QTest::mouseClick(plot, Qt::LeftButton, {}, centre);
    }
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ParetoChartTest, HoverShowsTheInfoBoxOnItsOwnLayerWithoutAFullReplot) {
    chart->update_portfolio(set.portfolio);
    // Draws everything before the spy exists, so that its count covers the hovering alone.
    plot->replot(QCustomPlot::rpImmediateRefresh);
    QSignalSpy full_replots(plot, &QCustomPlot::afterReplot);
    QCPItemText* box = plot->info_box();
    EXPECT_EQ(box->layer()->name(), ChartPlot::INFO_LAYER);
    // A buffered layer has a paint buffer of its own and can be redrawn by itself, which is what
    // lets the box come and go without afterReplot.
    EXPECT_EQ(box->layer()->mode(), QCPLayer::lmBuffered);
    EXPECT_FALSE(box->visible());

    hover(pixel(set.c));
    ASSERT_TRUE(box->visible());
    EXPECT_EQ(box->text(), "MO 2025-01-17 PUT 40.0\nDelta: -0.3000\nRendite: 12.00%");
    // The box stands right of and above its point, so its lower left corner is the one on the
    // point. One pixel of tolerance covers the rounding to whole pixels.
    const QPointF corner = box->bottomLeft->pixelPosition();
    EXPECT_NEAR(corner.x(), pixel(set.c).x(), 1.0);
    EXPECT_NEAR(corner.y(), pixel(set.c).y(), 1.0);

    hover(pixel(set.a));
    EXPECT_EQ(box->text(), "KO 2025-01-17 PUT 55.0\nDelta: -0.1000\nRendite: 8.00%");
    // Far from every point, then outside the plotting area (the title).
    hover(pixel_of(*plot, 0.4, 8.0));
    EXPECT_FALSE(box->visible());
    // Brings the box back first, so that leaving the plotting area really has something to hide.
    hover(pixel(set.b));
    EXPECT_TRUE(box->visible());
    hover(QPoint(plot->width() / 2, 3));
    EXPECT_FALSE(box->visible());
    EXPECT_EQ(full_replots.count(), 0);

    // Shows the box before the update; otherwise it would be hidden already and the last check
    // would prove nothing.
    hover(pixel(set.b));
    chart->update_portfolio(set.portfolio);
    // The update rebuilds every item, the info box included: the old one is gone.
    ASSERT_NE(plot->info_box(), nullptr);
    EXPECT_FALSE(plot->info_box()->visible()) << "an update hides the box";
}

// The signal carries the record the chart was given, compared by pointer and not by content. Left
// and middle button act alike, and a click without an option under it emits nothing.
TEST_F(ParetoChartTest, ClicksEmitTheRecordUnderTheMouse) {
    chart->update_portfolio(set.portfolio);
    QSignalSpy clicks(chart.get(), &ParetoChart::position_clicked);
    QSignalSpy adds(chart.get(), &ParetoChart::position_add_requested);
    // A null want means that no signal may come.
    struct Case { const char* name; Qt::MouseButton button; QPoint where; PositionPtr want; };
    const Case cases[] = {
        {"left on C", Qt::LeftButton, pixel(set.c), set.c},
        {"middle on B", Qt::MiddleButton, pixel(set.b), set.b},
        {"left on empty area", Qt::LeftButton, pixel_of(*plot, 0.4, 8.0), nullptr},
        {"left on the title", Qt::LeftButton, QPoint(plot->width() / 2, 3), nullptr},
    };
    for (const Case& c : cases) {
        clicks.clear();
        QTest::mouseClick(plot, c.button, {}, c.where);
        if (!c.want) {
            EXPECT_EQ(clicks.count(), 0) << c.name;
            continue;
        }
        ASSERT_EQ(clicks.count(), 1) << c.name;
        EXPECT_EQ(clicks.at(0).at(0).value<PositionPtr>(), c.want) << c.name << ": the very record";
    }
    // The second click of a double click adds nothing to the first.
    clicks.clear();
    // Two presses reach the plot, but only the first counts as a click, so an option is not chosen
    // twice.
    test::double_click(plot, pixel(set.a));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<PositionPtr>(), set.a);
    EXPECT_EQ(adds.count(), 0);
}

// Both options plot at 0.2, 10, so distance cannot separate them and their order in the portfolio
// decides. Hover and click must agree, or the box would describe another option than the one
// emitted.
TEST_F(ParetoChartTest, OptionsAtTheSameSpotResolveToTheFirst) {
    const PositionPtr first = make_position(put("KO", 50.0, -0.2, 0.1), 1);
    const PositionPtr second = make_position(put("MO", 30.0, -0.2, 0.1), 1);
    chart->update_portfolio(std::make_shared<Portfolio>(Portfolio{{first, second, set.d}}));
    hover(pixel(first));
    EXPECT_TRUE(plot->info_box()->text().startsWith("KO 2025-01-17 PUT 50.0"));
    QSignalSpy clicks(chart.get(), &ParetoChart::position_clicked);
    QTest::mouseClick(plot, Qt::LeftButton, {}, pixel(first));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<PositionPtr>(), first);
}

TEST_F(ParetoChartTest, RightClickOffersAddInTheCurrentLanguage) {
    chart->update_portfolio(set.portfolio);
    QSignalSpy clicks(chart.get(), &ParetoChart::position_clicked);
    QSignalSpy adds(chart.get(), &ParetoChart::position_add_requested);
    // Return triggers the entry that is active, so the first entry is made active before the key
    // is sent.
    const auto choose = [](QMenu& menu) {
        menu.setActiveAction(menu.actions().front());
        QTest::keyClick(&menu, Qt::Key_Return);
    };
    const auto dismiss = [](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); };
    struct Case {
        const char* name;
        const char* language;
        QPoint where;
        test::MenuWatcher::Choice action;
        bool menu;
        QString text;
        PositionPtr added;
    };
    const Case cases[] = {
        {"Add chosen", "en", pixel(set.b), choose, true, "Add", set.b},
        {"German", "de", pixel(set.c), choose, true, "Hinzufügen", set.c},
        {"dismissed", "en", pixel(set.b), dismiss, true, "Add", nullptr},
        {"empty area has no menu", "en", pixel_of(*plot, 0.4, 8.0), dismiss, false, "", nullptr},
    };
    for (const Case& c : cases) {
        // Before the click, because the menu takes its text from the language set when it opens.
        i18n::set_language(c.language);
        adds.clear();
        // Has to exist before the click, as it acts on the menu which that click opens.
        test::MenuWatcher watcher(c.action);
        QTest::mouseClick(plot, Qt::RightButton, {}, c.where);
        // Asked before anything else is read: it processes the pending events, also when no menu
        // came.
        EXPECT_EQ(watcher.menu_seen(), c.menu) << c.name;
        if (c.menu) {
            EXPECT_EQ(watcher.texts(), QStringList{c.text}) << c.name;
        }
        EXPECT_EQ(adds.count(), c.added ? 1 : 0) << c.name;
        // The count is tested again because a failed expectation does not stop the test, and at(0)
        // needs an entry.
        if (c.added && adds.count() == 1) {
            EXPECT_EQ(adds.at(0).at(0).value<PositionPtr>(), c.added) << c.name;
        }
    }
    EXPECT_EQ(clicks.count(), 0) << "a right click never makes an option active";
}

// Ordinary points react within 6 px and front options within 8, so 7 px from B still hits. The
// inner offset is taken along x and the outer along y, which covers both axes.
TEST_F(ParetoChartTest, HitRadiusIsInScreenPixelsAtAnyZoom) {
    chart->update_portfolio(set.portfolio);
    struct Case { const char* name; PositionPtr target; int inside, outside; };
    const Case cases[] = {
        {"ordinary C, 6 px", set.c, 4, 8},
        {"front option B, 8 px", set.b, 7, 10},
    };
    for (const double zoom : {1.0, 4.0}) {
        for (const Case& c : cases) {
            const QPointF centre = at(c.target);
            // Divides the range as it stands, and there is no reset between the two cases: at zoom
            // 4 C is seen at 4 times and B at 16 times the automatic scale.
            plot->xAxis->setRange(centre.x(), plot->xAxis->range().size() / zoom, Qt::AlignCenter);
            plot->yAxis->setRange(centre.y(), plot->yAxis->range().size() / zoom, Qt::AlignCenter);
            plot->replot(QCustomPlot::rpImmediateRefresh);
            // The pixel is taken after the ranges are set. The plot keeps its view inside the data
            // and may shift it, so the option need not be in the centre.
            hover(pixel(c.target) + QPoint(c.inside, 0));
            EXPECT_TRUE(plot->info_box()->visible()) << c.name << " zoom " << zoom;
            hover(pixel(c.target) + QPoint(0, -c.outside));
            EXPECT_FALSE(plot->info_box()->visible()) << c.name << " zoom " << zoom;
        }
        chart->update_portfolio(std::make_shared<Portfolio>(*set.portfolio));
        // Back to the automatic view, from which the next zoom starts.
        plot->reset_view();
    }
}

TEST_F(ParetoChartTest, AutomaticViewKeepsEveryPointAndLabelInside) {
    const PortfolioPtr portfolio = marked_test_set();
    // Five selected options and one active, so that markers of all sizes take part in the fit.
    const std::vector<PositionPtr> shown(portfolio->positions.begin(), portfolio->positions.begin() + 5);
    for (const QSize size : {QSize(900, 560), QSize(620, 380), QSize(1400, 700)}) {
        chart->resize(size);
        // Lets the resize reach the plot first, because the view is fitted to the pixels the axes
        // have at the update.
        QTest::qWait(20);
        chart->update_portfolio(portfolio, shown, portfolio->positions[7]);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        // One pixel wider on each side, against rounding.
        const QRectF inside = QRectF(plot->axisRect()->rect()).adjusted(-1, -1, 1, 1);
        const auto labels = test::labels(*plot);
        // Makes sure that the loop below has labels to check; hidden ones are among them.
        EXPECT_GT(labels.size(), 2u);
        for (QCPItemText* label : labels) {
            const std::string where = label->text().toStdString() + " at " + std::to_string(size.width());
            EXPECT_TRUE(inside.contains(label->topLeft->pixelPosition())) << where;
            EXPECT_TRUE(inside.contains(label->bottomRight->pixelPosition())) << where;
        }
        for (const auto& point : chart->points()) {
            const QPointF centre = plot->to_pixel(point.x, point.y);
            // 6 px is half of the largest marker, size 12, so the whole marker has to be inside
            // and not just its centre.
            EXPECT_TRUE(inside.contains(centre + QPointF(6, 6)) && inside.contains(centre - QPointF(6, 6)))
                << point.position->option->ticker << " at " << size.width();
        }
    }
}

TEST_F(ParetoChartTest, CrowdedLabelsGiveWayAndComeBackWhenZoomedIn) {
    const PortfolioPtr portfolio = marked_test_set();
    chart->update_portfolio(portfolio);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    // Includes the hidden labels, which stay in the plot as invisible items.
    const auto all = test::labels(*plot);
    std::vector<QRectF> shown;
    QCPItemText* hidden = nullptr;
    for (QCPItemText* label : all) {
        const QRectF box(label->topLeft->pixelPosition(), label->bottomRight->pixelPosition());
        if (!label->visible()) {
            if (!hidden) hidden = label;
            continue;
        }
        // Each visible label is compared with those accepted before it, so each pair is checked
        // once.
        for (const QRectF& other : shown) EXPECT_FALSE(box.intersects(other)) << label->text().toStdString();
        shown.push_back(box);
    }
    ASSERT_NE(hidden, nullptr) << "the test set's front is crowded enough to hide some labels";
    EXPECT_GE(shown.size(), 5u);
    // The ends of the front, least risk and most return, keep their labels.
    const auto [lowest, highest] = std::minmax_element(all.begin(), all.end(), [](QCPItemText* l, QCPItemText* r) {
        return l->position->coords().x() < r->position->coords().x();
    });
    EXPECT_TRUE((*lowest)->visible());
    EXPECT_TRUE((*highest)->visible());

    const QPointF spot = hidden->position->coords();
    // A fiftieth of the range spreads neighbours fifty times further apart on screen, while labels
    // keep their size in pixels. The hidden item may still be used because a replot, unlike
    // update_portfolio, does not rebuild the items.
    plot->xAxis->setRange(spot.x(), plot->xAxis->range().size() / 50, Qt::AlignCenter);
    plot->yAxis->setRange(spot.y(), plot->yAxis->range().size() / 50, Qt::AlignCenter);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_TRUE(hidden->visible()) << hidden->text().toStdString();
}

// Labels are drawn above the points, and one that would run out of the view, right or top,
// goes to the other side of its point: after panning, the rightmost label reads whole.
TEST_F(ParetoChartTest, LabelsStayOverThePointsAndInsideAMovedView) {
    const PortfolioPtr portfolio = marked_test_set();
    chart->update_portfolio(portfolio);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const auto labels = test::labels(*plot);
    ASSERT_FALSE(labels.empty());
    for (QCPItemText* label : labels) {
        // One layer above the points, so that a marker never covers the text.
        EXPECT_EQ(label->layer()->index(), plot->layer("main")->index() + 1);
        EXPECT_NE(qobject_cast<LabelText*>(label), nullptr) << "on a light ground";
    }

    QCPItemText* rightmost = *std::max_element(labels.begin(), labels.end(), [](QCPItemText* l, QCPItemText* r) {
        return l->position->coords().x() < r->position->coords().x();
    });
    const QPointF spot = rightmost->position->coords();
    // The point a few pixels inside the right and top edges, as a drag would leave it.
    const double x_size = plot->xAxis->range().size(), y_size = plot->yAxis->range().size();
    // The range is 0.92 of its former size, with 0.9 of that left of the point: about 2 % of the
    // axis remains on the right, too little for the label. The y axis is moved the same way.
    plot->xAxis->setRange(spot.x() - 0.9 * x_size, spot.x() + 0.02 * x_size);
    plot->yAxis->setRange(spot.y() - 0.9 * y_size, spot.y() + 0.02 * y_size);
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QRectF inside = QRectF(plot->axisRect()->rect()).adjusted(-1, -1, 1, 1);
    ASSERT_TRUE(rightmost->visible());
    EXPECT_TRUE(inside.contains(rightmost->topLeft->pixelPosition())) << rightmost->text().toStdString();
    EXPECT_TRUE(inside.contains(rightmost->bottomRight->pixelPosition())) << rightmost->text().toStdString();
    // The text's upper right corner is now on the point, which puts the label left of and below
    // it.
    EXPECT_EQ(rightmost->positionAlignment(), Qt::AlignRight | Qt::AlignTop);
    // Back in the automatic view it sits right of and above its point again.
    plot->reset_view();
    EXPECT_EQ(rightmost->positionAlignment(), Qt::AlignLeft | Qt::AlignBottom);
}

// What counts is whether the points change. New roles for the same portfolio keep the moved view,
// while other points bring back the automatic one.
TEST_F(ParetoChartTest, AViewTheUserMovedStaysWhileThePointsStay) {
    chart->update_portfolio(set.portfolio);
    const QCPRange automatic = plot->xAxis->range();
    plot->xAxis->setRange(0.15, 0.25);  // as a drag or the wheel would
    chart->update_portfolio(set.portfolio, std::vector{same_option(set.b)}, same_option(set.c));
    EXPECT_EQ(plot->xAxis->range(), QCPRange(0.15, 0.25)) << "recolouring keeps the user's view";

    const PortfolioPtr other = std::make_shared<Portfolio>(Portfolio{{set.a, set.b}});
    chart->update_portfolio(other);
    EXPECT_NE(plot->xAxis->range(), QCPRange(0.15, 0.25)) << "new points get the automatic view";

    chart->update_portfolio(set.portfolio);
    plot->xAxis->setRange(0.15, 0.25);
    plot->yAxis->setRange(0.0, 100.0);
    // With 0.15 to 0.25 shown the centre is at |delta| 0.20, which is B's, so the spot is moved 40
    // px down. The check after the hover makes sure that no option is under it; a double click on
    // one would not reset the view.
    const QPoint empty = plot->axisRect()->rect().center() + QPoint(0, 40);
    hover(empty);
    ASSERT_FALSE(plot->info_box()->visible());
    test::double_click(plot, empty);
    EXPECT_NEAR(plot->xAxis->range().lower, automatic.lower, 1e-9) << "a double click on empty area resets";
    EXPECT_NEAR(plot->xAxis->range().upper, automatic.upper, 1e-9);
}

TEST_F(ParetoChartTest, TicksReadWithAPointInAnyLocaleAndTitlesKeepTheStartLanguage) {
    // A default-made QLocale holds the current default, so it must be taken before the next line
    // changes that.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    i18n::set_language("de");
    // A chart of its own, built after the switch to German; the fixture's was built in English.
    ParetoChart german;
    test::show_at(german);
    german.update_portfolio(set.portfolio);
    german.plot()->replot(QCustomPlot::rpImmediateRefresh);
    i18n::set_language("en");
    // Even when told to retranslate, the chart keeps the titles it was built with.
    german.retranslate_ui();
    auto* title = qobject_cast<QCPTextElement*>(german.plot()->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Rendite–Risiko (Pareto-Front)");
    EXPECT_EQ(german.plot()->xAxis->label(), "|Delta| (Risiko →)");
    EXPECT_EQ(german.plot()->yAxis->label(), "Annualisierte Rendite (%)");
    bool has_fraction = false;
    for (const QString& tick : german.plot()->xAxis->tickVectorLabels()) {
        EXPECT_FALSE(tick.contains(',')) << tick.toStdString();
        // At least one tick needs a fraction, or the absence of commas would say nothing.
        has_fraction |= tick.contains('.');
    }
    EXPECT_TRUE(has_fraction);
    // With this policy Qt delivers right clicks to the plot as ordinary mouse events, which the
    // chart needs to open its own menu.
    EXPECT_EQ(german.plot()->contextMenuPolicy(), Qt::PreventContextMenu);
    QLocale::setDefault(saved);
}
