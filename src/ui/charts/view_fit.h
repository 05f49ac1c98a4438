// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the automatic view goes and where the info box goes: pure geometry in pixels and
// data units, without a window.

#include <optional>
#include <span>
#include <vector>

namespace velmora {

// A drawing at `value` on one axis that needs some pixels towards lower and towards higher
// values (a marker's radius, a label's width or height).
struct PixelExtent {
    double value = 0.0;
    double below_px = 0.0;
    double above_px = 0.0;
};

struct AxisSpan {
    double lower = 0.0;
    double upper = 0.0;
};

// The range over every value, widened by `relative_padding` of its span on each side, then just
// wide enough that every extent's pixels fit inside an axis of `pixels` pixels. A single value
// gets a span of a tenth of its size (1 around 0). Extents wider than the axis are scaled down so
// that a range still exists. Nothing for no extents.
std::optional<AxisSpan> fit_span(std::span<const PixelExtent> extents, double pixels, double relative_padding);

// Where a view the user zooms or pans may go on one axis: `wanted` moved inside `home` (the
// automatic view, which shows all data), or `home` itself where `wanted` is at least as wide.
AxisSpan keep_within(AxisSpan wanted, AxisSpan home);

struct PixelBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

struct BoxPlacement {
    bool left_of_point = false;
    bool below_point = false;
    bool operator==(const BoxPlacement&) const = default;
};
// Which way a box of width × height goes from an anchor point. Its place is right of and
// above the point (lower-left corner at the point); it flips to the other side on an axis where
// it would leave `area` and fits on that other side.
BoxPlacement place_box(double x, double y, double width, double height, const PixelBox& area);

// A label at the point (x, y) in pixels, with its box relative to that point where it sits right
// of and above it. One that `flips` may go to the point's other sides.
struct LabelToPlace {
    double x = 0.0;
    double y = 0.0;
    PixelBox box;
    bool flips = true;
};

struct LabelPlace {
    bool visible = false;
    BoxPlacement side;
    bool operator==(const LabelPlace&) const = default;
};

// Where labels go and which show, in order of priority. A label takes the first side of its
// point (right and above, left and above, right and below, left and below) that lies inside
// `view` and meets neither a label shown before it nor an obstacle (a marker) other than those
// holding its own point; without such a side it stays hidden. Where no side lies inside `view`,
// the side of place_box counts, shown when it is free and meets `view`. The first `kept` always
// show, on their first side inside `view`.
std::vector<LabelPlace> place_labels(std::span<const LabelToPlace> labels, std::span<const PixelBox> obstacles,
                                     const PixelBox& view, std::size_t kept = 0);

}  // namespace velmora
