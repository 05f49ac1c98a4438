// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/caption_column.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <QVBoxLayout>

namespace velmora::ui {

namespace {

// Builds a caption above an input and later finds its parts again by their place in the layouts.
// _label_above() puts either a CaptionLabel or a row of label, icon and stretch on top;
// caption_title_label() and caption_tooltip_icon() tell the two shapes apart through
// caption_row(). The order in which items are added therefore binds builder and finders together.
// CaptionLabel wraps its text while painting and reports a height that fits its present width.
constexpr int ICON_DISC_ORIGIN = 1;
constexpr int ICON_DISC_DIAMETER = 11;
constexpr int ICON_LETTER_POINT_SIZE = 7;
const QColor ICON_DISC_COLOUR(0x8a, 0x8a, 0x8a);

// One line while the column has room for it, wrapped at word breaks when it has not, so a narrow
// grid column shows the whole caption instead of cutting it off. The wrap is drawn, not put into
// the text, and the height follows the width through the size hint (rows grow by it).
class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(const QString& text) : QLabel(text) {}

    // Pairs the width of the unwrapped text with the height at the present width, so a squeezed
    // label asks for more height and still wishes for its full width.
    QSize sizeHint() const override { return {one_line_width(), text_height(width())}; }
    // The label may shrink to its widest word but no further, as wrapping happens only between
    // words.
    QSize minimumSizeHint() const override { return {widest_word_width(), text_height(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const int height = text_height(width());
        // updateGeometry() makes the layout read the hints again, which may resize the label once
        // more. Acting only on a changed height ends that circle; the starting value of -1 lets
        // the first resize count.
        if (height != shown_height_) {
            shown_height_ = height;
            updateGeometry();
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The wrap flag is given here and to the measuring in text_height(); both must agree or
        // lines would be cut off. Bottom alignment keeps a short caption close to its input when
        // the row is taller.
        style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, palette(),
                              isEnabled(), text(), foregroundRole());
    }

private:
    int horizontal_margins() const {
        const QMargins m = contentsMargins();
        return m.left() + m.right() + 2 * margin();
    }
    int one_line_width() const { return fontMetrics().horizontalAdvance(text()) + horizontal_margins() + 1; }
    int widest_word_width() const {
        int widest = 0;
        // Skipping empty parts ignores doubled spaces. An empty caption leaves the widest word at
        // 0.
        for (const QString& word : text().split(' ', Qt::SkipEmptyParts))
            widest = std::max(widest, fontMetrics().horizontalAdvance(word));
        return widest + horizontal_margins() + 1;
    }
    int text_height(int width) const {
        const QMargins m = contentsMargins();
        // A width of 0 falls back to the one-line width. The result is at least 1, since margins
        // can use up a very narrow label.
        const int inner = std::max(1, (width > 0 ? width : one_line_width()) - horizontal_margins());
        // The 10000 is only a roomy limit; the height returned is that of the wrapped lines.
        const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, inner, 10000), Qt::TextWordWrap, text());
        // Never less than one line of the font, so an empty caption keeps its place.
        return std::max(fontMetrics().height(), bounds.height()) + m.top() + m.bottom() + 2 * margin();
    }

    int shown_height_ = -1;
};

QWidget* transparent_container() {
    auto* w = new QWidget;
    w->setProperty("transparentContainer", QStringLiteral("true"));
    return w;
}

QLabel* label_at(const QLayout* layout, int index) {
    if (!layout || index >= layout->count()) return nullptr;
    // A stretch has no widget, and qobject_cast passes that null on; it also gives null for a
    // widget that is not a label.
    return qobject_cast<QLabel*>(layout->itemAt(index)->widget());
}

QWidget* caption_row(const QWidget* column) {
    if (!column || !column->layout() || column->layout()->count() == 0) return nullptr;
    QWidget* first = column->layout()->itemAt(0)->widget();
    // A row has a layout of its own and a bare title label has none, which is how the two shapes
    // are told apart.
    return (first && first->layout()) ? first : nullptr;
}

}  // namespace

QPixmap tooltip_icon_pixmap() {
    QPixmap pixmap(TOOLTIP_ICON_SIZE, TOOLTIP_ICON_SIZE);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ICON_DISC_COLOUR);
    // Starting at 1 with a diameter of 11, the disc ends at 12 and leaves one pixel free on each
    // side of the 13.
    painter.drawEllipse(ICON_DISC_ORIGIN, ICON_DISC_ORIGIN, ICON_DISC_DIAMETER, ICON_DISC_DIAMETER);
    QFont letter_font;
    letter_font.setPointSize(ICON_LETTER_POINT_SIZE);
    letter_font.setBold(true);
    painter.setFont(letter_font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, TOOLTIP_ICON_SIZE, TOOLTIP_ICON_SIZE), Qt::AlignCenter, QStringLiteral("i"));
    return pixmap;
}

QLabel* _tooltip_icon_label(const QString& tooltip) {
    auto* icon = new QLabel;
    icon->setPixmap(tooltip_icon_pixmap());
    icon->setToolTip(tooltip);
    icon->setCursor(Qt::WhatsThisCursor);
    // Scoped to the icon: Qt makes the tooltip a child of the icon, and a rule without selector
    // would reach it too and paint it transparent (black on screens without compositing).
    icon->setObjectName(QStringLiteral("tooltipIcon"));
    icon->setStyleSheet(QStringLiteral("QLabel#tooltipIcon { background: transparent; border: none; }"));
    return icon;
}

QWidget* _label_above(QWidget* widget, const QString& title, const std::optional<QString>& tooltip) {
    QWidget* column = transparent_container();
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(CAPTION_SPACING);
    if (tooltip && !tooltip->isEmpty()) {
        QWidget* row = transparent_container();
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->setSpacing(CAPTION_SPACING);
        row_layout->addWidget(new CaptionLabel(title));
        // Must be the row's second item, where caption_tooltip_icon() looks for it.
        row_layout->addWidget(_tooltip_icon_label(*tooltip), 0, Qt::AlignBottom);
        row_layout->addStretch();
        layout->addWidget(row);
    } else {
        layout->addWidget(new CaptionLabel(title));
    }
    // The layout makes the column the parent of the input, so deleting the column deletes the
    // input too.
    layout->addWidget(widget);
    return column;
}

QLabel* caption_title_label(const QWidget* column) {
    if (const QWidget* row = caption_row(column)) return label_at(row->layout(), 0);
    return column ? label_at(column->layout(), 0) : nullptr;
}

QLabel* caption_tooltip_icon(const QWidget* column) {
    const QWidget* row = caption_row(column);
    return row ? label_at(row->layout(), 1) : nullptr;
}

}  // namespace velmora::ui
