// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixtures of the chart tests: records, a shown chart and the plot's parts found by name.

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "core/model/models.h"

class QMenu;

namespace velmora {
class ChartPlot;
}

namespace velmora::test {

// English with the shipped translation files; back to English afterwards.
class ChartTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

inline const Date EXPIRY{std::chrono::year{2025}, std::chrono::month{1}, std::chrono::day{17}};

OptionPtr put(const std::string& ticker, double strike, std::optional<double> delta,
              std::optional<double> annualized_return, Date expiry = EXPIRY);

// Shows the widget at `size` and waits until it is on screen (headless: offscreen).
void show_at(QWidget& widget, QSize size = {900, 560});

// The integer pixel nearest to a data point.
QPoint pixel_of(const ChartPlot& plot, double x, double y);

// What a user's double click delivers: press, release, double click, release.
void double_click(QWidget* widget, QPoint pos);

QCPAbstractPlottable* plottable(QCustomPlot& plot, const QString& name);
std::vector<QString> plottable_names(QCustomPlot& plot);
// Every text item but the info box.
std::vector<QCPItemText*> labels(ChartPlot& plot);
std::vector<QPointF> graph_points(const QCPAbstractPlottable* plottable);

// Runs `choose` on the context menu that the next click opens; reports whether one opened.
class MenuWatcher {
public:
    using Choice = std::function<void(QMenu&)>;
    explicit MenuWatcher(Choice choose);
    // Processes pending events so that a watcher whose menu never came also finishes.
    bool menu_seen();
    QStringList texts() const { return texts_; }

private:
    QObject context_;  // cancels the pending check when the watcher goes first
    bool seen_ = false;
    bool done_ = false;
    QStringList texts_;
};

}  // namespace velmora::test
