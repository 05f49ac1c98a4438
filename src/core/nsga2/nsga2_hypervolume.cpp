// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/nsga2/nsga2_hypervolume.h"

#include <algorithm>
#include <vector>

namespace velmora::nsga2 {

double hypervolume_2d(std::span<const Point2> points, Point2 reference) {
    std::vector<Point2> inside;
    for (const Point2& p : points)
        if (p[0] < reference[0] && p[1] < reference[1]) inside.push_back(p);
    std::sort(inside.begin(), inside.end());
    // Sweep along the first objective: each point that lowers the second objective adds the
    // strip between its second objective and the lowest one so far.
    double area = 0.0, lowest = reference[1];
    for (const Point2& p : inside) {
        if (p[1] >= lowest) continue;
        area += (reference[0] - p[0]) * (lowest - p[1]);
        lowest = p[1];
    }
    return area;
}

}  // namespace velmora::nsga2
