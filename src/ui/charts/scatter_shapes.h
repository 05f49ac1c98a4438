// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Point symbols. QCustomPlot's own star is drawn with lines only, so the filled star (and the
// square, for the same look) are custom shapes.

#include <QColor>
#include <QPainterPath>
#include <QPen>

#include <qcustomplot.h>

namespace velmora::chart {

// A five-pointed star and a square in QCustomPlot's custom-shape box (6 units across, centred).
QPainterPath star_path();
QPainterPath square_path();

// The outline every symbol gets unless a chart states another: 1 pixel in the foreground colour.
QPen symbol_outline();

QCPScatterStyle circle_style(double size_px, const QColor& fill);
// Custom shapes are scaled to their size, so the outline is cosmetic to stay `outline` wide.
QCPScatterStyle shape_style(const QPainterPath& path, double size_px, const QColor& fill, QPen outline);

}  // namespace velmora::chart
