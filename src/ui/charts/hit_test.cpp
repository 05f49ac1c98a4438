// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/hit_test.h"

namespace velmora {

// Converts pixels to data units and finds the plotted point under a position. An axis without
// pixels gives 0, which makes every hit radius on it 0, so hit_test then finds nothing.
double data_per_pixel(double lower, double upper, double pixels) {
    if (!(pixels > 0.0)) return 0.0;
    return (upper - lower) / pixels;
}

std::optional<std::size_t> hit_test(std::span<const HitPoint> points, double x, double y, double px, double py) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const HitPoint& p = points[i];
        const double rx = p.radius_px * px;
        const double ry = p.radius_px * py;
        // Also rejects NaN, which a collapsed view can produce.
        if (!(rx > 0.0) || !(ry > 0.0)) continue;
        const double dx = (x - p.x) / rx;
        const double dy = (y - p.y) / ry;
        // With rx 2 and ry 1 an offset of (1, 0.5) sums to 0.5 and hits; a sum of exactly 1 still
        // counts.
        if (dx * dx + dy * dy <= 1.0) return i;
    }
    return std::nullopt;
}

}  // namespace velmora
