// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plot on a page that scrolls: the mouse wheel over it scrolls the page, as everywhere else on
// the page. Ctrl + wheel zooms a plot that allows zooming; a plot that does not lets it pass too.

#include <qcustomplot.h>

namespace velmora {

class PagePlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit PagePlot(QWidget* parent = nullptr);

    // Whether a wheel event with these modifiers zooms this plot rather than scrolling the page.
    bool zooms_on_wheel(Qt::KeyboardModifiers modifiers) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
};

}  // namespace velmora
