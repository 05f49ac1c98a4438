// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/scatter_shapes.h"

#include <cmath>
#include <numbers>

#include "ui/charts/chart_colors.h"

namespace velmora::chart {

namespace {

// QCPScatterStyle scales a custom path by size / 6.
constexpr double SHAPE_HALF = 3.0;
constexpr int STAR_POINTS = 5;
// Inner to outer radius of a regular five-pointed star.
constexpr double STAR_INNER_RATIO = 0.381966;

}  // namespace

QPainterPath star_path() {
    QPainterPath path;
    for (int i = 0; i < 2 * STAR_POINTS; ++i) {
        // Even steps take the outer radius 3 and odd ones the inner radius, 3 × 0.381966 ≈ 1.146,
        // so the ten corners alternate between tip and notch.
        const double radius = i % 2 == 0 ? SHAPE_HALF : SHAPE_HALF * STAR_INNER_RATIO;
        // First point straight up; screen y grows downwards.
        const double angle = -std::numbers::pi / 2.0 + i * std::numbers::pi / STAR_POINTS;
        const QPointF p(radius * std::cos(angle), radius * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    // Joins the tenth corner to the first; without it the outline would lack that last edge.
    path.closeSubpath();
    return path;
}

QPainterPath square_path() {
    QPainterPath path;
    path.addRect(QRectF(-SHAPE_HALF, -SHAPE_HALF, 2 * SHAPE_HALF, 2 * SHAPE_HALF));
    return path;
}

QPen symbol_outline() {
    QPen pen(FOREGROUND, 1.0);
    // A cosmetic pen keeps its width whatever scale the painter has.
    pen.setCosmetic(true);
    return pen;
}

QCPScatterStyle circle_style(double size_px, const QColor& fill) {
    return QCPScatterStyle(QCPScatterStyle::ssCircle, symbol_outline(), QBrush(fill), size_px);
}

QCPScatterStyle shape_style(const QPainterPath& path, double size_px, const QColor& fill, QPen outline) {
    // `outline` is a copy, so the caller's pen stays unchanged. At size 18 the path is scaled by
    // 18 / 6 = 3, and a normal pen 1 wide would come out 3 wide.
    outline.setCosmetic(true);
    return QCPScatterStyle(path, outline, QBrush(fill), size_px);
}

}  // namespace velmora::chart
