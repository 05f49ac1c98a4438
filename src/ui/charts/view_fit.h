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

struct PixelBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Which way a box of width × height goes from an anchor point. Its place is right of and
// above the point (lower-left corner at the point); it flips to the other side on an axis where
// it would leave `area` and fits on that other side.
// Which labels to show, given their boxes in order of priority: a box outside `view`, or one
// that meets a box already shown, stays hidden. The first `kept` are always shown.
std::vector<bool> visible_labels(std::span<const PixelBox> boxes, const PixelBox& view, std::size_t kept = 0);

struct BoxPlacement {
    bool left_of_point = false;
    bool below_point = false;
    bool operator==(const BoxPlacement&) const = default;
};
BoxPlacement place_box(double x, double y, double width, double height, const PixelBox& area);

}  // namespace velmora
