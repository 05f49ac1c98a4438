// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which plotted point lies under the mouse. Pure geometry: the caller supplies the size of one
// screen pixel in data units per axis, so the hit areas stay the same on screen at any zoom.

#include <cstddef>
#include <optional>
#include <span>

namespace velmora {

struct HitPoint {
    double x = 0.0;
    double y = 0.0;
    double radius_px = 0.0;  // hit radius in screen pixels
};

// Data units covered by one pixel of an axis showing [lower, upper] over `pixels` pixels;
// 0 when the axis has no pixels.
double data_per_pixel(double lower, double upper, double pixels);

// The first point, in the given order, whose elliptic hit area (radius_px × px wide, radius_px
// × py high) contains (x, y); not necessarily the nearest. Points whose radius in data units is
// not positive on either axis are skipped.
std::optional<std::size_t> hit_test(std::span<const HitPoint> points, double x, double y, double px, double py);

}  // namespace velmora
