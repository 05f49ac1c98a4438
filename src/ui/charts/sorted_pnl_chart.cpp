// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/sorted_pnl_chart.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Rebuilds the plot from scratch for each new set of values: filter, sort, number, draw, then fit
// both axes. The left label is kept in a member, so labels may be set before or after the data.
const QColor LINE_COLOR("#1f77b4");
constexpr double LINE_WIDTH = 1.2;
const QColor GRID_COLOR(0xb0, 0xb0, 0xb0, 77);  // opacity 0.3
constexpr double VALUE_MARGIN = 0.05;  // of the value span, above and below

}  // namespace

SortedPnlChart::SortedPnlChart(QWidget* parent) : PagePlot(parent) {
    setMinimumHeight(MIN_HEIGHT);
    setBackground(Qt::white);
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->grid()->setVisible(true);
        axis->grid()->setPen(QPen(GRID_COLOR, 1.0, Qt::SolidLine));
    }
}

void SortedPnlChart::set_axis_labels(const QString& left, const QString& bottom) {
    left_label_ = left;
    yAxis->setLabel(left);
    xAxis->setLabel(bottom);
    replot(QCustomPlot::rpQueuedReplot);
}

void SortedPnlChart::set_pnl(const std::vector<double>& pnl) {
    if (pnl.empty()) return;
    QVector<double> values;
    values.reserve(static_cast<qsizetype>(pnl.size()));
    for (double v : pnl)
        if (!std::isnan(v)) values.push_back(v);
    std::sort(values.begin(), values.end());
    QVector<double> runs(values.size());
    for (qsizetype i = 0; i < runs.size(); ++i) runs[i] = static_cast<double>(i + 1);

    // This deletes the objects behind graph_ and zero_line_, so pointers fetched earlier through
    // the getters end here; both members are set anew below.
    clearGraphs();
    clearItems();
    graph_ = addGraph();
    graph_->setPen(QPen(LINE_COLOR, LINE_WIDTH));
    graph_->setAdaptiveSampling(true);
    // `true` promises keys in ascending order, which the run numbers 1, 2, 3 … are.
    graph_->setData(runs, values, true);

    zero_line_ = new QCPItemStraightLine(this);
    zero_line_->setPen(QPen(QColor("gray"), 1.0, Qt::DashLine));
    zero_line_->point1->setCoords(0.0, 0.0);
    zero_line_->point2->setCoords(1.0, 0.0);

    // With only NaN values the graph is empty and both axes keep their ranges.
    if (!values.isEmpty()) {
        // The zero line stays in view: whether a run ends in profit is the first thing read here.
        const double low = std::min(values.front(), 0.0);
        const double high = std::max(values.back(), 0.0);
        // Values from -200 to 800 give a margin of 50, so -250 to 850; all zeros still get -1 to
        // 1.
        const double margin = std::max((high - low) * VALUE_MARGIN, 1.0);
        xAxis->setRange(1.0, std::max(2.0, static_cast<double>(values.size())));
        yAxis->setRange(low - margin, high + margin);
    }
    yAxis->setLabel(left_label_);
    replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace velmora
