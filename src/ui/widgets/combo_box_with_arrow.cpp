// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/combo_box_with_arrow.h"

#include <QEvent>
#include <QPainter>

namespace velmora {

namespace {
// Holds a combo box at one height and paints a triangle over its drop-down area. The height is set
// in the constructor, repeated in both size hints and set again in event() once styling has been
// applied. paintEvent() takes the arrow's place from combo_arrow_rect(), which depends on the size
// alone.
constexpr int MIN_ARROW_HEIGHT = 4;
const QColor ARROW_COLOUR(0x4a, 0x4a, 0x4a);

const char* const COMBO_STYLE =
    "QComboBox { background: #f0f0f0; border: 1px solid transparent; border-bottom-color: #cccccc;"
    " min-height: 24px; max-height: 24px; height: 24px; padding: 1px 11px 1px 11px; color: #4a4a4a; }"
    "QComboBox:focus { border-color: #124559; }"
    "QComboBox::drop-down { background: #f0f0f0; border-left: 1px solid #cccccc; }";
}  // namespace

ComboBoxWithArrow::ComboBoxWithArrow(QWidget* parent) : QComboBox(parent) {
    setFixedHeight(FIXED_HEIGHT);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
    setStyleSheet(QString::fromLatin1(COMBO_STYLE));
}

QSize ComboBoxWithArrow::sizeHint() const { return {QComboBox::sizeHint().width(), FIXED_HEIGHT}; }

QSize ComboBoxWithArrow::minimumSizeHint() const { return {QComboBox::minimumSizeHint().width(), FIXED_HEIGHT}; }

bool ComboBoxWithArrow::event(QEvent* event) {
    // The base class must go first: its handling of these events changes the height limits that
    // are then put back.
    const bool handled = QComboBox::event(event);
    // Polishing applies the sheet's min-height to the content box (24 plus padding and border);
    // the box itself must stay 24 high.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) setFixedHeight(FIXED_HEIGHT);
    return handled;
}

QRect combo_arrow_rect(const QSize& size) {
    const int w = size.width();
    const int h = size.height();
    if (w < ComboBoxWithArrow::DROP_BUTTON_WIDTH || h < MIN_ARROW_HEIGHT) return {};
    // A strip at the right edge over the full height: a box of 120 x 24 gives x = 92, width 28 and
    // height 24.
    return {w - ComboBoxWithArrow::DROP_BUTTON_WIDTH, 0, ComboBoxWithArrow::DROP_BUTTON_WIDTH, h};
}

void ComboBoxWithArrow::paintEvent(QPaintEvent* event) {
    // Painted first, so that the arrow lies on top of whatever the style draws.
    QComboBox::paintEvent(event);
    const QRect rect = combo_arrow_rect(size());
    if (rect.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(ARROW_COLOUR);
    painter.setFont(font());
    painter.drawText(rect, Qt::AlignCenter, QStringLiteral("\u25BC"));
}

}  // namespace velmora
