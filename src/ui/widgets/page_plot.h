// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A plot on a page that scrolls: the mouse wheel over it scrolls the page, as everywhere else on
// the page. Ctrl + wheel zooms a plot that allows zooming; a plot that does not lets it pass too.

#include <qcustomplot.h>

#include <QLocale>

#include <optional>

namespace velmora {

class PagePlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit PagePlot(QWidget* parent = nullptr);

    // Whether a wheel event with these modifiers zooms this plot rather than scrolling the page.
    bool zooms_on_wheel(Qt::KeyboardModifiers modifiers) const;

    // Tick labels with the decimal mark of the numbers the window shows (i18n::shown_numbers) and
    // no thousands marks; with the one-language option off, in the plot's own locale as before.
    void apply_number_notation();

protected:
    void wheelEvent(QWheelEvent* event) override;
    // The locale of the tick labels with the one-language option off (else the widget's default).
    void set_own_locale(const QLocale& locale);

private:
    std::optional<QLocale> own_locale_;
};

}  // namespace velmora
