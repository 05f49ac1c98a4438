// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/fitted_line_edit.h"

#include <QFontMetrics>

#include <algorithm>

namespace velmora {

namespace {
// QLineEdit's own size hint is room for this many x's plus its frame, padding and margins; the
// same room around the shown text (and the cursor) is what the field needs.
constexpr int HINT_CHARS = 17;
constexpr int CURSOR_WIDTH = 1;
}  // namespace

FittedLineEdit::FittedLineEdit(QWidget* parent, int min_width, int max_width)
    : QLineEdit(parent), min_width_(min_width), max_width_(std::max(min_width, max_width)) {
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

QSize FittedLineEdit::minimumSizeHint() const {
    QSize hint = QLineEdit::minimumSizeHint();
    const QFontMetrics fm(font());
    const int chrome = sizeHint().width() - HINT_CHARS * fm.horizontalAdvance(QLatin1Char('x'));
    const int text = std::max(fm.horizontalAdvance(this->text()), fm.horizontalAdvance(placeholderText()));
    hint.setWidth(std::max(hint.width(), std::clamp(chrome + text + CURSOR_WIDTH, min_width_, max_width_)));
    return hint;
}

}  // namespace velmora
