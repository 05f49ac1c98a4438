// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pure geometry of the TOPSIS weight triangle: where the triangle sits in a widget of a given
// size, the point of a weight triple, the weight triple of a point (outside points pulled onto
// the triangle by clamping), the shown percentages and the caption places. The widget only
// paints and forwards the mouse.

#include <QPointF>
#include <QSizeF>

#include <array>

#include "core/portfolio/quick_optimization.h"

namespace velmora::ui {

inline constexpr double TRIANGLE_PAD_TOP = 80.0;
inline constexpr double TRIANGLE_PAD_BOTTOM = 70.0;
inline constexpr double TRIANGLE_PAD_SIDE = 50.0;
inline constexpr double TRIANGLE_MARKER_RADIUS = 6.0;
inline constexpr int TRIANGLE_MARKER_PEN = 2;

// Return, profit probability, diversification.
struct TriangleWeights {
    double return_weight = QUICK_DEFAULT_WEIGHTS.return_weight;
    double profit_probability_weight = QUICK_DEFAULT_WEIGHTS.profit_probability_weight;
    double diversification_weight = QUICK_DEFAULT_WEIGHTS.diversification_weight;

    bool operator==(const TriangleWeights&) const = default;
};

struct TriangleGeometry {
    QPointF top;           // return
    QPointF bottom_left;   // profit probability
    QPointF bottom_right;  // diversification
    double side = 0.0;
};

TriangleGeometry triangle_geometry(double width, double height);

// Barycentric combination of the corners.
QPointF weights_to_point(const TriangleGeometry& g, const TriangleWeights& w);

// The exact barycentric triple inside the triangle; outside, each share clamped to [0, 1]
// and the three renormalized to sum 1.
TriangleWeights point_to_weights(const TriangleGeometry& g, QPointF p);

// Each weight × 100 truncated toward zero (they may add up to less than 100).
std::array<int, 3> weight_shares(const TriangleWeights& w);

// Top-left corners of the return, profit probability and diversification captions for
// captions of the given sizes in a widget of the given size, truncated to whole pixels. The
// return caption stands above the top corner where there is room for it and the marker there,
// else beside the corner, right of the triangle's edge, so it never covers the marker.
std::array<QPoint, 3> caption_positions(const TriangleGeometry& g, QSizeF widget, const std::array<QSizeF, 3>& labels);

}  // namespace velmora::ui
