// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/main_tile_group_box.h"

#include <QPalette>

namespace velmora {

// Sets up a group box with a white background, a larger title font and the property that the style
// sheet selects on.
MainTileGroupBox::MainTileGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {
    setProperty("mainTile", QStringLiteral("true"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(pal);
    // Set on the box, this font also passes to children without their own.
    QFont title_font = font();
    title_font.setPointSize(TITLE_POINT_SIZE);
    title_font.setWeight(QFont::DemiBold);
    setFont(title_font);
}

}  // namespace velmora
