// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The white tile that frames each large area of a page. The application style sheet finishes its
// look through the dynamic property mainTile; callers re-set the title on a language switch.

#include <QGroupBox>

namespace velmora {

class MainTileGroupBox : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int TITLE_POINT_SIZE = 14;
    // The margins of a tile's own layout around its content.
    static constexpr int CONTENT_MARGINS = 9;

    explicit MainTileGroupBox(const QString& title, QWidget* parent = nullptr);
};

}  // namespace velmora
