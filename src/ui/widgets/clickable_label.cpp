// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/clickable_label.h"

#include <QMouseEvent>

namespace velmora {

// Emits clicked() for a left release on an enabled label, then passes the event to QLabel.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isEnabled()) emit clicked();
    QLabel::mouseReleaseEvent(event);
}

}  // namespace velmora
