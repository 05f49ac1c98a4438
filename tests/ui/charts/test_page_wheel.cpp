// SPDX-License-Identifier: GPL-3.0-or-later
// Charts on pages that scroll: the wheel scrolls the page, Ctrl + wheel zooms the charts that
// zoom, and no zoom or drag takes a chart's view beyond its data.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

#include "chart_test_support.h"
#include "core/model/data_provider.h"
#include "core/model/optimizer.h"
#include "ui/charts/chart_plot.h"
#include "ui/charts/pareto_chart.h"
#include "ui/charts/sorted_pnl_chart.h"
#include "ui/charts/view_fit.h"
#include "ui/widgets/page_plot.h"

using namespace velmora;

namespace {

constexpr int NOTCH = 120;  // one step of a mouse wheel

// A page taller than its scroll area, with `chart` in its middle, scrolled so the chart shows.
struct ScrollingPage {
    QScrollArea area;
    QWidget* chart = nullptr;

    explicit ScrollingPage(QWidget* content_chart) : chart(content_chart) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addSpacing(600);
        chart->setFixedSize(800, 360);
        layout->addWidget(chart);
        layout->addSpacing(600);
        area.setWidgetResizable(true);
        area.setWidget(page);
        area.resize(860, 500);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        area.verticalScrollBar()->setValue(500);
    }

    // One wheel step over the middle of `target`; positive `steps` turn away from the user.
    void wheel(QWidget* target, int steps, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, steps * NOTCH), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // As from the mouse: only such events go on to the parents that a widget leaves them to
        // (sendEvent would mark it as the program's own).
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }
};

AxisSpan span_of(const QCPAxis* axis) { return {axis->range().lower, axis->range().upper}; }

class PageWheelTest : public test::ChartTest {};

}  // namespace

TEST_F(PageWheelTest, TheWheelScrollsThePageOverEveryKindOfChart) {
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        std::function<QCustomPlot*(QWidget*)> plot_of;
    } charts[] = {
        {"option chart", [] { return new ParetoChart; },
         [](QWidget* w) -> QCustomPlot* { return static_cast<ParetoChart*>(w)->plot(); }},
        {"sorted P&L chart", [] { return new SortedPnlChart; }, [](QWidget* w) { return static_cast<QCustomPlot*>(w); }},
        {"plain page plot", [] { return new PagePlot; }, [](QWidget* w) { return static_cast<QCustomPlot*>(w); }},
    };
    for (const auto& c : charts) {
        ScrollingPage page(c.make());
        QCustomPlot* plot = c.plot_of(page.chart);
        plot->xAxis->setRange(0.0, 1.0);
        const int before = page.scrolled();
        page.wheel(plot, -1);
        EXPECT_GT(page.scrolled(), before) << c.name;
        EXPECT_EQ(plot->xAxis->range(), QCPRange(0.0, 1.0)) << c.name << ": no zoom without Ctrl";
    }
}

TEST_F(PageWheelTest, CtrlWheelZoomsTheChartAndNeverBeyondItsData) {
    auto portfolio = std::make_shared<Portfolio>();
    for (const OptionPtr& o : get_pareto_test_options(test::EXPIRY)) portfolio->positions.push_back(make_position(o, 1));
    compute_pareto_front(portfolio);
    auto* chart = new ParetoChart;
    ScrollingPage page(chart);
    ChartPlot* plot = chart->plot();
    chart->update_portfolio(portfolio);
    const AxisSpan home_x = span_of(plot->xAxis), home_y = span_of(plot->yAxis);
    const int before = page.scrolled();

    page.wheel(plot, 1, Qt::ControlModifier);
    EXPECT_EQ(page.scrolled(), before) << "a zoom leaves the page where it is";
    EXPECT_LT(plot->xAxis->range().size(), home_x.upper - home_x.lower) << "Ctrl + wheel zooms in";

    for (int i = 0; i < 20; ++i) page.wheel(plot, -1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, home_x.lower) << "zoomed out no further than the data";
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, home_x.upper);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().lower, home_y.lower);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, home_y.upper);

    // Zoomed in, a drag far to the left and down stops at the data's edge.
    page.wheel(plot, 3, Qt::ControlModifier);
    const double width = plot->xAxis->range().size();
    plot->xAxis->setRange(home_x.lower - 10.0, home_x.lower - 10.0 + width);  // as a drag would
    plot->yAxis->setRange(home_y.lower - 500.0, home_y.upper - 500.0);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, home_x.lower);
    EXPECT_NEAR(plot->xAxis->range().size(), width, 1e-12);
    EXPECT_GE(plot->yAxis->range().lower, home_y.lower);
    EXPECT_GE(plot->xAxis->range().lower, 0.0) << "no |delta| below 0";
}

TEST(ViewFit, AMovedViewStaysInsideTheAutomaticOne) {
    const AxisSpan home{0.0, 10.0};
    const struct {
        const char* name;
        AxisSpan wanted;
        AxisSpan want;
    } cases[] = {
        {"inside", {2.0, 5.0}, {2.0, 5.0}},
        {"past the lower end: moved up whole", {-3.0, 1.0}, {0.0, 4.0}},
        {"past the upper end: moved down whole", {8.0, 13.0}, {5.0, 10.0}},
        {"wider than the data", {-5.0, 20.0}, {0.0, 10.0}},
        {"exactly as wide", {1.0, 11.0}, {0.0, 10.0}},
    };
    for (const auto& c : cases) {
        const AxisSpan got = keep_within(c.wanted, home);
        EXPECT_DOUBLE_EQ(got.lower, c.want.lower) << c.name;
        EXPECT_DOUBLE_EQ(got.upper, c.want.upper) << c.name;
    }
}
