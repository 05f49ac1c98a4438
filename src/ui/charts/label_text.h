// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text label of a chart on a light ground the size of its text, so that it reads over the
// points and lines it crosses. The padding that keeps it clear of its own point stays clear.

#include <qcustomplot.h>

namespace velmora {

class LabelText : public QCPItemText {
    Q_OBJECT
public:
    inline static const QColor GROUND{255, 255, 255, 215};

    explicit LabelText(QCustomPlot* plot);

protected:
    void draw(QCPPainter* painter) override;
};

}  // namespace velmora
