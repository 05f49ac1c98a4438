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
    // A range without width could not be drawn. A single value 50 gets a span of 5, so 47.5 to
    // 52.5 before padding.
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
    // With values 0 and 10, no padding, 100 pixels and 10 pixels needed on each side, the first
    // round gives -1 to 11, the second -1.2 to 11.2, and the rounds close in on -1.25 to 11.25,
    // where 10 pixels are worth exactly 1.25.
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

AxisSpan keep_within(AxisSpan wanted, AxisSpan home) {
    const double width = wanted.upper - wanted.lower;
    // Written as a negated comparison so that a width that is not a number also falls back to
    // `home`.
    if (!(width < home.upper - home.lower)) return home;
    // Shifting keeps the zoom level: -5 to 5 inside a home of 0 to 20 becomes 0 to 10.
    if (wanted.lower < home.lower) return {home.lower, home.lower + width};
    if (wanted.upper > home.upper) return {home.upper - width, home.upper};
    return wanted;
}

namespace {

bool meets(const PixelBox& a, const PixelBox& b) {
    // Boxes that merely touch count as meeting.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

BoxPlacement place_box(double x, double y, double width, double height, const PixelBox& area) {
    BoxPlacement p;
    // A flip needs both conditions. A box that fits on neither side stays right of the point, and
    // the next line treats the vertical direction alike.
    p.left_of_point = x + width > area.right && x - width >= area.left;
    p.below_point = y - height < area.top && y + height <= area.bottom;
    return p;
}

namespace {

PixelBox on_side(const PixelBox& b, BoxPlacement side) {
    PixelBox out = b;
    // Mirrors the box at its point, which keeps the gap to it: left 5, right 65 becomes left -65,
    // right -5.
    if (side.left_of_point) out = {-b.right, out.top, -b.left, out.bottom};
    if (side.below_point) out = {out.left, -b.bottom, out.right, -b.top};
    return out;
}

PixelBox at(const PixelBox& b, double x, double y) { return {b.left + x, b.top + y, b.right + x, b.bottom + y}; }

bool inside(const PixelBox& b, const PixelBox& area) {
    return b.left >= area.left && b.right <= area.right && b.top >= area.top && b.bottom <= area.bottom;
}

bool holds(const PixelBox& b, double x, double y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; }

}  // namespace

std::vector<LabelPlace> place_labels(std::span<const LabelToPlace> labels, std::span<const PixelBox> obstacles,
                                     const PixelBox& view, std::size_t kept) {
    static constexpr BoxPlacement SIDES[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    std::vector<LabelPlace> places(labels.size());
    std::vector<PixelBox> shown;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const LabelToPlace& l = labels[i];
        const auto free = [&](const PixelBox& box) {
            for (const PixelBox& other : shown)
                if (meets(box, other)) return false;
            // A marker that covers the label's own point is skipped, otherwise it could block the
            // label it belongs to.
            for (const PixelBox& o : obstacles)
                if (!holds(o, l.x, l.y) && meets(box, o)) return false;
            return true;
        };
        std::vector<BoxPlacement> sides;
        for (const BoxPlacement& side : SIDES) {
            if (!l.flips && side != BoxPlacement{}) continue;
            if (inside(at(on_side(l.box, side), l.x, l.y), view)) sides.push_back(side);
        }
        const bool none_inside = sides.empty();
        // The box's right and negated top are its full reach from the point, gap included, which
        // is what place_box takes as width and height.
        if (none_inside)
            sides.push_back(l.flips ? place_box(l.x, l.y, l.box.right, -l.box.top, view) : BoxPlacement{});
        LabelPlace& place = places[i];
        // Set before the search, so a label that stays hidden still reports a definite side.
        place.side = sides.front();
        for (const BoxPlacement& side : sides) {
            const PixelBox box = at(on_side(l.box, side), l.x, l.y);
            // Kept labels skip all tests and may overlap each other, but they join `shown` as
            // well, so later labels avoid them.
            if (i < kept || (free(box) && (!none_inside || meets(box, view)))) {
                place = {true, side};
                shown.push_back(box);
                break;
            }
        }
    }
    return places;
}

}  // namespace velmora
