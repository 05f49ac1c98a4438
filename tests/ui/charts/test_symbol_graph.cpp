// SPDX-License-Identifier: GPL-3.0-or-later
// The stamped symbols look like the shapes QCustomPlot paints itself, in the same place.
#include <gtest/gtest.h>

#include <QImage>

#include <qcustomplot.h>

#include "ui/charts/scatter_shapes.h"
#include "ui/charts/symbol_graph.h"

using namespace velmora;

namespace {

// Draws one data point in two ways, with a plain QCPGraph and with a SymbolGraph, and checks that
// the results agree. render paints the point off screen with either graph, and red_blot reduces
// the image to a pixel count and a mean position. The test compares the two blots for each style
// at two positions.
struct Blot {
    double x = 0, y = 0;
    int pixels = 0;
};

// Centre and size of the pixels that carry the symbol's red fill.
Blot red_blot(const QImage& image) {
    Blot b;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The test's fill (230, 30, 30) passes. White fails on green and blue, and so does an
            // edge pixel blended half with white, about (242, 142, 142).
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) {
                b.x += x;
                b.y += y;
                ++b.pixels;
            }
        }
    if (b.pixels > 0) {
        b.x /= b.pixels;
        b.y /= b.pixels;
    }
    return b;
}

Blot render(bool stamped, const QCPScatterStyle& style, double x, double y) {
    QCustomPlot plot;
    plot.setAntialiasedElements(QCP::aeAll);
    plot.xAxis->setRange(0, 10);
    plot.yAxis->setRange(0, 10);
    // The graph registers itself with the axes' plot, which deletes it when this function returns.
    QCPGraph* graph = stamped ? new SymbolGraph(plot.xAxis, plot.yAxis) : new QCPGraph(plot.xAxis, plot.yAxis);
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setPen(chart::symbol_outline());
    graph->setScatterStyle(style);
    graph->addData(x, y);
    return red_blot(plot.toPixmap(300, 200).toImage());
}

}  // namespace

TEST(SymbolGraph, StampMatchesThePaintedShape) {
    const QColor red(230, 30, 30);
    struct Case { const char* name; QCPScatterStyle style; };
    const Case cases[] = {
        {"circle 10", chart::circle_style(10, red)},
        {"circle 14", chart::circle_style(14, red)},
        {"star 18", chart::shape_style(chart::star_path(), 18, red, QPen(Qt::white, 1))},
        {"square 12", chart::shape_style(chart::square_path(), 12, red, chart::symbol_outline())},
    };
    for (const Case& c : cases)
        for (const QPointF at : {QPointF(5.0, 5.0), QPointF(2.37, 7.81)}) {
            const Blot painted = render(false, c.style, at.x(), at.y());
            const Blot stamped = render(true, c.style, at.x(), at.y());
            // Without this floor two blank images would agree, both with centre (0, 0) and count
            // 0.
            ASSERT_GT(painted.pixels, 10) << c.name;
            EXPECT_NEAR(stamped.x, painted.x, 0.75) << c.name << " at " << at.x();
            EXPECT_NEAR(stamped.y, painted.y, 0.75) << c.name << " at " << at.x();
            // With 100 painted pixels, 85 to 115 stamped ones pass.
            EXPECT_NEAR(stamped.pixels, painted.pixels, painted.pixels * 0.15) << c.name << " at " << at.x();
        }
}
