// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every simulated P&L of an expected-value run, sorted ascending and drawn as one line over the
// run number, with a dashed line at P&L 0. Tens of thousands of points stay fluid through the
// plot's adaptive sampling.

#include "ui/widgets/page_plot.h"

#include <vector>

namespace velmora {

class SortedPnlChart : public PagePlot {
    Q_OBJECT
public:
    static constexpr int MIN_HEIGHT = 252;

    explicit SortedPnlChart(QWidget* parent = nullptr);

    // Redraws the chart from the P&Ls of one run (any order). An empty list leaves the chart as
    // it was; values that are not a number are left out.
    void set_pnl(const std::vector<double>& pnl);

    void set_axis_labels(const QString& left, const QString& bottom);

    QCPGraph* pnl_graph() const { return graph_; }
    QCPItemStraightLine* zero_line() const { return zero_line_; }

private:
    QString left_label_;
    QCPGraph* graph_ = nullptr;
    QCPItemStraightLine* zero_line_ = nullptr;
};

}  // namespace velmora
