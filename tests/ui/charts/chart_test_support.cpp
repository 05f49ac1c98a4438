// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_test_support.h"

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "core/support/i18n.h"
#include "core/support/resources.h"
#include "ui/charts/chart_plot.h"

namespace velmora::test {

// Gives chart tests a known language, sample options, visible windows, mouse input and a view of
// what a plot has drawn. The stored language is removed before initialize(), so a choice made by
// an earlier test does not carry over. Tests turn data coordinates into pixels with pixel_of(),
// click there, and read plottables and labels back. A MenuWatcher has to exist before the click
// that opens a menu.
void ChartTest::SetUp() {
    QSettings().remove(i18n::SETTINGS_KEY);
    i18n::initialize(resource_path("i18n"));
}

void ChartTest::TearDown() { i18n::set_language("en"); }

OptionPtr put(const std::string& ticker, double strike, std::optional<double> delta,
              std::optional<double> annualized_return, Date expiry) {
    OptionPtr o = make_option(ticker, strike, expiry, "put", 1.0);
    o->delta = delta;
    o->annualized_return = annualized_return;
    return o;
}

void show_at(QWidget& widget, QSize size) {
    widget.resize(size);
    widget.show();
    // A failed ASSERT leaves only this helper; the calling test continues with the failure
    // recorded.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

QPoint pixel_of(const ChartPlot& plot, double x, double y) { return plot.to_pixel(x, y).toPoint(); }

void double_click(QWidget* widget, QPoint pos) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

// Gives the first match if names repeat, and null if there is none.
QCPAbstractPlottable* plottable(QCustomPlot& plot, const QString& name) {
    for (int i = 0; i < plot.plottableCount(); ++i)
        if (plot.plottable(i)->name() == name) return plot.plottable(i);
    return nullptr;
}

std::vector<QString> plottable_names(QCustomPlot& plot) {
    std::vector<QString> names;
    for (int i = 0; i < plot.plottableCount(); ++i) names.push_back(plot.plottable(i)->name());
    return names;
}

std::vector<QCPItemText*> labels(ChartPlot& plot) {
    std::vector<QCPItemText*> found;
    for (int i = 0; i < plot.itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(plot.item(i)); text && text != plot.info_box())
            found.push_back(text);
    return found;
}

// Null or a plottable of another kind gives an empty list. Graph points come sorted by key, curve
// points in the order of their parameter.
std::vector<QPointF> graph_points(const QCPAbstractPlottable* plottable) {
    std::vector<QPointF> points;
    if (const auto* graph = qobject_cast<const QCPGraph*>(plottable)) {
        for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
            points.emplace_back(it->key, it->value);
    } else if (const auto* curve = qobject_cast<const QCPCurve*>(plottable)) {
        for (auto it = curve->data()->constBegin(); it != curve->data()->constEnd(); ++it)
            points.emplace_back(it->key, it->value);
    }
    return points;
}

MenuWatcher::MenuWatcher(Choice choose) {
    // Fires inside the menu's own event loop when a menu opens, else at the next event round.
    QTimer::singleShot(0, &context_, [this, choose] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen_ = true;
            for (QAction* a : menu->actions()) texts_ << a->text();
            choose(*menu);
        }
        // Set even when no menu was open, so menu_seen() can tell "no menu" from "not checked
        // yet".
        done_ = true;
    });
}

bool MenuWatcher::menu_seen() {
    // Waits up to 2000 ms in steps of 10; qWait() runs the event loop, which the timer needs in
    // order to fire.
    for (int waited = 0; !done_ && waited < 2000; waited += 10) QTest::qWait(10);
    EXPECT_TRUE(done_) << "the menu check never ran";
    return seen_;
}

}  // namespace velmora::test
