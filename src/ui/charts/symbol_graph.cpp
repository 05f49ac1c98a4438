// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/symbol_graph.h"

#include <cmath>

namespace velmora {

namespace {
// Room around the shape for its outline and antialiased edge.
constexpr double STAMP_MARGIN = 2.0;
}  // namespace

SymbolGraph::SymbolGraph(QCPAxis* key_axis, QCPAxis* value_axis) : QCPGraph(key_axis, value_axis) {
    setLineStyle(QCPGraph::lsNone);
    setAdaptiveSampling(false);
}

const QPixmap& SymbolGraph::_stamp(const QCPScatterStyle& style, double pixel_ratio, bool antialiased) const {
    const QPen pen = style.isPenDefined() ? style.pen() : mPen;
    if (!stamp_.isNull() && stamp_.devicePixelRatio() == pixel_ratio && stamp_size_ == style.size() &&
        stamp_shape_ == style.shape() && stamp_pen_ == pen && stamp_brush_ == style.brush() &&
        stamp_antialiased_ == antialiased)
        return stamp_;
    const double side = std::ceil(style.size() + pen.widthF() + 2 * STAMP_MARGIN);
    stamp_ = QPixmap(int(std::ceil(side * pixel_ratio)), int(std::ceil(side * pixel_ratio)));
    stamp_.setDevicePixelRatio(pixel_ratio);
    stamp_.fill(Qt::transparent);
    // An antialiasing QCPPainter shifts by half a pixel; the stamp keeps that shift so that its
    // edges fall on pixels as the painted shape's do (drawScatterPlot takes it off the position).
    QCPPainter painter(&stamp_);
    painter.setAntialiasing(antialiased);
    style.applyTo(&painter, mPen);
    style.drawShape(&painter, side / 2.0, side / 2.0);
    stamp_size_ = style.size();
    stamp_shape_ = style.shape();
    stamp_pen_ = pen;
    stamp_brush_ = style.brush();
    stamp_antialiased_ = antialiased;
    return stamp_;
}

void SymbolGraph::drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                                  const QCPScatterStyle& style) const {
    applyScattersAntialiasingHint(painter);
    if (painter->modes().testFlag(QCPPainter::pmVectorized) || painter->transform().type() > QTransform::TxTranslate ||
        style.shape() == QCPScatterStyle::ssPixmap) {
        QCPGraph::drawScatterPlot(painter, scatters, style);
        return;
    }
    const QPixmap& stamp = _stamp(style, painter->device()->devicePixelRatioF(), painter->antialiasing());
    const double offset = stamp.width() / stamp.devicePixelRatio() / 2.0 + (painter->antialiasing() ? 0.5 : 0.0);
    for (const QPointF& p : scatters) painter->drawPixmap(QPointF(p.x() - offset, p.y() - offset), stamp);
}

}  // namespace velmora
