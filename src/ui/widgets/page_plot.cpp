// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/page_plot.h"

#include "core/support/i18n.h"
#include "core/support/shown_text.h"

namespace velmora {

PagePlot::PagePlot(QWidget* parent) : QCustomPlot(parent) {
    // QCustomPlot keeps every mouse event to itself, even one it ignores; the wheel must reach the
    // page. The events it handles it accepts, so they stay here as before.
    setAttribute(Qt::WA_NoMousePropagation, false);
    apply_number_notation();
}

void PagePlot::set_own_locale(const QLocale& locale) {
    own_locale_ = locale;
    apply_number_notation();
}

void PagePlot::apply_number_notation() {
    if (i18n::one_language()) {
        QLocale shown = i18n::shown_numbers() == NumberConvention::German ? QLocale(QLocale::German, QLocale::Germany)
                                                                          : QLocale::c();
        shown.setNumberOptions(QLocale::OmitGroupSeparator);
        setLocale(shown);
    } else if (own_locale_) {
        setLocale(*own_locale_);
    } else {
        unsetLocale();
    }
    replot(QCustomPlot::rpQueuedReplot);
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
