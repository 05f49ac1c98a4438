// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A compact combo box that always shows its drop-down arrow, whatever the platform style or a
// style sheet does with the drop-down button.

#include <QComboBox>

namespace velmora {

class ComboBoxWithArrow : public QComboBox {
    Q_OBJECT
public:
    static constexpr int DROP_BUTTON_WIDTH = 28;
    static constexpr int FIXED_HEIGHT = 24;

    explicit ComboBoxWithArrow(QWidget* parent = nullptr);

    // The toolkit's width, our height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Where the arrow goes in a combo box of the given size; empty when there is no room for one.
QRect combo_arrow_rect(const QSize& size);

}  // namespace velmora
