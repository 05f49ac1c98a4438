#pragma once
// A one-line field that widens with its text up to a cap, so that a usual entry (the test
// tickers, a handful of symbols) is read whole; a longer one scrolls inside the field as usual.
// Layouts honour the width through the minimum size hint, which follows the text and the font.

#include <QLineEdit>

namespace velmora {

class FittedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    FittedLineEdit(int min_width, int max_width, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

private:
    int min_width_;
    int max_width_;
};

}  // namespace velmora
