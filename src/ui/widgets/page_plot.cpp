// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/page_plot.h"

namespace velmora {

PagePlot::PagePlot(QWidget* parent) : QCustomPlot(parent) {
    // QCustomPlot keeps every mouse event to itself, even one it ignores; the wheel must reach the
    // page. The events it handles it accepts, so they stay here as before.
    setAttribute(Qt::WA_NoMousePropagation, false);
}

bool PagePlot::zooms_on_wheel(Qt::KeyboardModifiers modifiers) const {
    return modifiers.testFlag(Qt::ControlModifier) && interactions().testFlag(QCP::iRangeZoom);
}

void PagePlot::wheelEvent(QWheelEvent* event) {
    // QCustomPlot accepts every wheel event, zooming or not; an ignored one goes on to the page.
    if (zooms_on_wheel(event->modifiers())) QCustomPlot::wheelEvent(event);
    else event->ignore();
}

}  // namespace velmora
