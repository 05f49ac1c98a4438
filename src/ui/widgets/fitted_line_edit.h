// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line field never narrower than its text (up to a cap), so that what it shows is read
// whole: a field too narrow scrolls its text and hides the start ("$ 50000.00" would read
// "50000.00"). Beyond the cap the text scrolls inside the field as usual. Layouts honour the
// width through the minimum size hint, which follows the text and the font.

#include <QLineEdit>
#include <QWidget>

namespace velmora {

class FittedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit FittedLineEdit(QWidget* parent = nullptr, int min_width = 0, int max_width = QWIDGETSIZE_MAX);

    QSize minimumSizeHint() const override;

private:
    int min_width_;
    int max_width_;
};

}  // namespace velmora
