// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of one-line entries that is never narrower than its longest line, so that an entry is
// read whole instead of being cut at the list's edge. Layouts and splitters honour the width
// through the minimum size hint, which follows every change of the entries, the font or the style.

#include <QListWidget>

namespace velmora {

class FittedListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit FittedListWidget(QWidget* parent = nullptr);
    ~FittedListWidget() override;

    QSize minimumSizeHint() const override;
    // The widest entry as the list's delegate lays it out, padding included.
    int lines_width() const;
    // What the list needs beside its entries: frame, padding and a vertical scroll bar.
    int chrome_width() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void _lines_changed();

    mutable int lines_width_ = -1;  // measured on demand: a long list is measured once per change
};

}  // namespace velmora
