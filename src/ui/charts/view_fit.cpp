// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/view_fit.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Leaves part of the axis for the data themselves when labels are huge.
constexpr double MAX_EXTENT_SHARE = 0.8;
constexpr int MAX_FIT_ROUNDS = 200;

}  // namespace

std::optional<AxisSpan> fit_span(std::span<const PixelExtent> extents, double pixels, double relative_padding) {
    if (extents.empty()) return std::nullopt;
    double lower = extents.front().value;
    double upper = lower;
    double most_below = 0.0;
    double most_above = 0.0;
    for (const PixelExtent& e : extents) {
        lower = std::min(lower, e.value);
        upper = std::max(upper, e.value);
        most_below = std::max(most_below, e.below_px);
        most_above = std::max(most_above, e.above_px);
    }
    double span = upper - lower;
    if (span <= 0.0) {
        span = lower != 0.0 ? std::abs(lower) * 0.1 : 1.0;
        lower -= span / 2.0;
        upper += span / 2.0;
    }
    lower -= relative_padding * span;
    upper += relative_padding * span;
    if (!(pixels > 0.0) || most_below + most_above <= 0.0) return AxisSpan{lower, upper};

    // The range grows with the data per pixel it needs, a fixed point that the rounds approach
    // from below; the growth per round stays below 1 while the extents leave room for data.
    const double scale = std::min(1.0, MAX_EXTENT_SHARE * pixels / (most_below + most_above));
    double lo = lower;
    double hi = upper;
    for (int round = 0; round < MAX_FIT_ROUNDS; ++round) {
        const double per_pixel = (hi - lo) / pixels;
        double next_lo = lower;
        double next_hi = upper;
        for (const PixelExtent& e : extents) {
            next_lo = std::min(next_lo, e.value - e.below_px * scale * per_pixel);
            next_hi = std::max(next_hi, e.value + e.above_px * scale * per_pixel);
        }
        const bool settled = (next_hi - next_lo) - (hi - lo) <= 1e-12 * (hi - lo);
        lo = next_lo;
        hi = next_hi;
        if (settled) break;
    }
    return AxisSpan{lo, hi};
}

namespace {

bool meets(const PixelBox& a, const PixelBox& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

std::vector<bool> visible_labels(std::span<const PixelBox> boxes, const PixelBox& view, std::size_t kept) {
    std::vector<bool> visible(boxes.size(), false);
    std::vector<PixelBox> shown;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const PixelBox& box = boxes[i];
        if (i < kept) {
            visible[i] = true;
            shown.push_back(box);
            continue;
        }
        if (!meets(box, view)) continue;
        bool free = true;
        for (const PixelBox& other : shown) free = free && !meets(box, other);
        if (!free) continue;
        visible[i] = true;
        shown.push_back(box);
    }
    return visible;
}

BoxPlacement place_box(double x, double y, double width, double height, const PixelBox& area) {
    BoxPlacement p;
    p.left_of_point = x + width > area.right && x - width >= area.left;
    p.below_point = y - height < area.top && y + height <= area.bottom;
    return p;
}

}  // namespace velmora
