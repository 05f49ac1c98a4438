// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/triangle_geometry.h"

#include <algorithm>
#include <cmath>

namespace velmora::ui {

namespace {

constexpr double CAPTION_MARGIN = 5.0;
constexpr double RETURN_CAPTION_RISE = 80.0;
constexpr double BOTTOM_CAPTION_DROP = 20.0;
constexpr double BOTTOM_CAPTION_FLOOR = 10.0;
// Room kept between a caption and the marker's rim.
constexpr double MARKER_GAP = 2.0;
// How far right the triangle's right edge runs per pixel down from the top corner (tan 30°).
const double EDGE_RUN_PER_PIXEL = 1.0 / std::sqrt(3.0);

int trunc_px(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

TriangleGeometry triangle_geometry(double width, double height) {
    const double ah = height - TRIANGLE_PAD_TOP - TRIANGLE_PAD_BOTTOM;
    const double aw = width - 2.0 * TRIANGLE_PAD_SIDE;
    const double s = std::min(aw, ah);
    const double cx = width / 2.0;
    const double cy = TRIANGLE_PAD_TOP + ah / 2.0;
    const double h = s * std::sqrt(3.0) / 2.0;
    return {QPointF(cx, cy - 2.0 * h / 3.0), QPointF(cx - s / 2.0, cy + h / 3.0), QPointF(cx + s / 2.0, cy + h / 3.0), s};
}

QPointF weights_to_point(const TriangleGeometry& g, const TriangleWeights& w) {
    return w.return_weight * g.top + w.profit_probability_weight * g.bottom_left + w.diversification_weight * g.bottom_right;
}

TriangleWeights point_to_weights(const TriangleGeometry& g, QPointF p) {
    const QPointF a = g.bottom_left - g.top, b = g.bottom_right - g.top, c = p - g.top;
    const double aa = QPointF::dotProduct(a, a), ab = QPointF::dotProduct(a, b), ac = QPointF::dotProduct(a, c);
    const double bb = QPointF::dotProduct(b, b), bc = QPointF::dotProduct(b, c);
    const double det = aa * bb - ab * ab;
    // A triangle squeezed to nothing (widget smaller than its paddings) has no inside.
    if (!(std::abs(det) > 0.0)) return {};
    const double k = 1.0 / det;
    const double u = (bb * ac - ab * bc) * k;
    const double v = (aa * bc - ab * ac) * k;
    const double w = 1.0 - u - v;
    const double wc = std::clamp(w, 0.0, 1.0), uc = std::clamp(u, 0.0, 1.0), vc = std::clamp(v, 0.0, 1.0);
    const double sum = wc + uc + vc;
    if (!(sum > 0.0)) return {};
    return {wc / sum, uc / sum, vc / sum};
}

std::array<int, 3> weight_shares(const TriangleWeights& w) {
    const auto share = [](double x) { return static_cast<int>(std::trunc(x * 100.0)); };
    return {share(w.return_weight), share(w.profit_probability_weight), share(w.diversification_weight)};
}

std::array<QPoint, 3> caption_positions(const TriangleGeometry& g, QSizeF widget, const std::array<QSizeF, 3>& labels) {
    const double W = widget.width(), H = widget.height();
    const QSizeF r = labels[0], p = labels[1], d = labels[2];
    const double marker_reach = TRIANGLE_MARKER_RADIUS + TRIANGLE_MARKER_PEN / 2.0 + MARKER_GAP;
    const double above_y = std::max(CAPTION_MARGIN, g.top.y() - RETURN_CAPTION_RISE);
    double ret_x = std::max(CAPTION_MARGIN, std::min(g.top.x() - r.width() / 2.0, W - r.width() - CAPTION_MARGIN));
    if (above_y + r.height() > g.top.y() - marker_reach) {
        // No room above: beside the corner, clear of the edge where the caption's bottom meets it.
        // A marker on the edge just below the caption reaches up to it by its own reach.
        const double edge_x =
            g.top.x() + EDGE_RUN_PER_PIXEL * std::max(0.0, above_y + r.height() + marker_reach - g.top.y());
        ret_x = std::min(edge_x + marker_reach, W - r.width() - CAPTION_MARGIN);
    }
    const QPoint ret(trunc_px(ret_x), trunc_px(above_y));
    const QPoint prob(trunc_px(std::max(CAPTION_MARGIN, g.bottom_left.x() - p.width() / 2.0)),
                      trunc_px(std::min(g.bottom_left.y() + BOTTOM_CAPTION_DROP, H - p.height() - BOTTOM_CAPTION_FLOOR)));
    const QPoint div(trunc_px(std::min(g.bottom_right.x() - d.width() / 2.0, W - d.width() - CAPTION_MARGIN)),
                     trunc_px(std::min(g.bottom_right.y() + BOTTOM_CAPTION_DROP, H - d.height() - BOTTOM_CAPTION_FLOOR)));
    return {ret, prob, div};
}

}  // namespace velmora::ui
