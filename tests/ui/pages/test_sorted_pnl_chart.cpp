// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <random>

#include "ui/charts/sorted_pnl_chart.h"

using namespace velmora;

namespace {

// Feeds set_pnl with small lists and one large sample, then reads the drawn state back from the
// graph, the axes and the zero line. values_of copies the graph's values in key order, so
// comparing them with an ascending list checks the order along the x axis as well. Each test
// builds its own chart, and the replacement test calls set_pnl repeatedly on one chart to see what
// survives from call to call.
std::vector<double> values_of(const QCPGraph* graph) {
    std::vector<double> out;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it) out.push_back(it->value);
    return out;
}

}  // namespace

TEST(SortedPnlChart, DrawsTheRunsSortedWithTheZeroLine) {
    SortedPnlChart chart;
    chart.set_axis_labels("P&L ($)", "Simulation run (sorted ascending)");
    // Five runs go in and four come out: the NaN is dropped before sorting, so the keys run from 1
    // to 4.
    chart.set_pnl({50.0, -300.0, 100.0, std::numeric_limits<double>::quiet_NaN(), -100.0});
    ASSERT_EQ(chart.graphCount(), 1);
    EXPECT_EQ(values_of(chart.pnl_graph()), (std::vector<double>{-300.0, -100.0, 50.0, 100.0}));
    EXPECT_EQ(chart.pnl_graph()->data()->constBegin()->key, 1.0);
    EXPECT_EQ((chart.pnl_graph()->data()->constEnd() - 1)->key, 4.0);
    EXPECT_EQ(chart.pnl_graph()->pen().color(), QColor("#1f77b4"));
    EXPECT_DOUBLE_EQ(chart.pnl_graph()->pen().widthF(), 1.2);
    EXPECT_TRUE(chart.pnl_graph()->adaptiveSampling());
    ASSERT_NE(chart.zero_line(), nullptr);
    EXPECT_EQ(chart.zero_line()->point1->coords().y(), 0.0);
    EXPECT_EQ(chart.zero_line()->point2->coords().y(), 0.0);
    EXPECT_EQ(chart.zero_line()->pen().style(), Qt::DashLine);
    EXPECT_EQ(chart.itemCount(), 1);
    EXPECT_EQ(chart.yAxis->label(), "P&L ($)");
    EXPECT_TRUE(chart.yAxis->range().contains(-300.0));
    EXPECT_TRUE(chart.yAxis->range().contains(100.0));
}

TEST(SortedPnlChart, ANewRunReplacesTheOldOneAndAnEmptyListChangesNothing) {
    SortedPnlChart chart;
    chart.set_pnl({3.0, 1.0, 2.0});
    chart.set_pnl({10.0, 20.0});
    EXPECT_EQ(chart.graphCount(), 1);
    EXPECT_EQ(chart.itemCount(), 1);
    EXPECT_EQ(values_of(chart.pnl_graph()), (std::vector<double>{10.0, 20.0}));
    chart.set_pnl({});
    EXPECT_EQ(values_of(chart.pnl_graph()), (std::vector<double>{10.0, 20.0}));
    // All gains: the zero line still lies inside the visible range.
    EXPECT_TRUE(chart.yAxis->range().contains(0.0));
}

TEST(SortedPnlChart, FiftyThousandPointsAreKeptWhole) {
    // The fixed seed gives the same sample on each run of the test.
    std::mt19937 gen(7);
    std::normal_distribution<double> normal(20.0, 80.0);
    std::vector<double> pnl(50000);
    for (double& v : pnl) v = normal(gen);
    SortedPnlChart chart;
    chart.resize(600, 300);
    chart.set_pnl(pnl);
    const std::vector<double> shown = values_of(chart.pnl_graph());
    ASSERT_EQ(shown.size(), pnl.size());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // Keys count from 1, so 50000 values put the last key, and the range's upper end, at 50000.
    EXPECT_EQ(chart.xAxis->range().upper, 50000.0);
}

TEST(SortedPnlChart, TheWheelIsLeftToThePageThatHoldsTheChart) {
    SortedPnlChart chart;
    chart.resize(400, 300);
    chart.set_pnl({1.0, 2.0, 3.0});
    const QCPRange before = chart.xAxis->range();
    // The event starts out accepted, so isAccepted() turning false shows that the chart passed it
    // on instead of zooming.
    QWheelEvent wheel(QPointF(200, 150), QPointF(200, 150), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(chart.xAxis->range(), before);
}
