#include "ui/widgets/fitted_line_edit.h"

#include <QFontMetrics>

#include <algorithm>

namespace velmora {

namespace {
// QLineEdit's own size hint is room for this many x's plus its frame, padding and margins.
constexpr int HINT_CHARS = 17;
constexpr int CURSOR_WIDTH = 2;
}  // namespace

FittedLineEdit::FittedLineEdit(int min_width, int max_width, QWidget* parent)
    : QLineEdit(parent), min_width_(min_width), max_width_(std::max(min_width, max_width)) {
    setMinimumWidth(0);  // the hint below decides
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

QSize FittedLineEdit::minimumSizeHint() const {
    QSize hint = QLineEdit::minimumSizeHint();
    const QFontMetrics fm(font());
    const int chrome = sizeHint().width() - HINT_CHARS * fm.horizontalAdvance(QLatin1Char('x'));
    const int text = std::max(fm.horizontalAdvance(this->text()), fm.horizontalAdvance(placeholderText()));
    hint.setWidth(std::clamp(chrome + text + CURSOR_WIDTH, min_width_, max_width_));
    return hint;
}

}  // namespace velmora
