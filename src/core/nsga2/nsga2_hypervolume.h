// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hypervolume of a set of points in two minimized objectives: the area that the points
// dominate up to a reference point (E. Zitzler, L. Thiele 1998). One figure for how far and
// how evenly a front reaches, used to compare runs.

#include <array>
#include <span>

namespace velmora::nsga2 {

using Point2 = std::array<double, 2>;

// Area dominated by `points` and bounded by `reference`; points that do not lie strictly below
// the reference in both objectives add nothing, nor do dominated or repeated ones. Not-a-number
// points are ignored.
double hypervolume_2d(std::span<const Point2> points, Point2 reference);

}  // namespace velmora::nsga2
