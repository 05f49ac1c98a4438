// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scatter graph that stamps one pre-drawn image of its symbol at every point instead of
// painting each antialiased shape again: hundreds of points redraw in a fraction of the time and
// look the same. Vector exports and scaled painters still get the shapes painted one by one.

#include <QPixmap>

#include <qcustomplot.h>

namespace velmora {

class SymbolGraph : public QCPGraph {
    Q_OBJECT
public:
    SymbolGraph(QCPAxis* key_axis, QCPAxis* value_axis);

protected:
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                         const QCPScatterStyle& style) const override;

private:
    const QPixmap& _stamp(const QCPScatterStyle& style, double pixel_ratio, bool antialiased) const;

    // The stamp and what it was drawn for.
    mutable QPixmap stamp_;
    mutable double stamp_size_ = -1.0;
    mutable int stamp_shape_ = -1;
    mutable QPen stamp_pen_;
    mutable QBrush stamp_brush_;
    mutable bool stamp_antialiased_ = false;
};

}  // namespace velmora
