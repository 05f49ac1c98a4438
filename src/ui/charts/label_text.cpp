// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/label_text.h"

namespace velmora {

namespace {
constexpr double GROUND_RADIUS = 2.0;
}  // namespace

LabelText::LabelText(QCustomPlot* plot) : QCPItemText(plot) {}

void LabelText::draw(QCPPainter* painter) {
    // The text's place as QCPItemText works it out: its box (text and padding) aligned at the position.
    painter->setFont(mainFont());
    QRectF text_rect = painter->fontMetrics().boundingRect(0, 0, 0, 0, Qt::TextDontClip | textAlignment(), text());
    const QMargins pad = padding();
    const QRectF box = text_rect.adjusted(-pad.left(), -pad.top(), pad.right(), pad.bottom());
    const QPointF box_corner = getTextDrawPoint(position->pixelPosition(), box, positionAlignment());
    text_rect.moveTopLeft(box_corner + QPointF(pad.left(), pad.top()));
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(GROUND);
    painter->drawRoundedRect(text_rect, GROUND_RADIUS, GROUND_RADIUS);
    painter->restore();
    QCPItemText::draw(painter);
}

}  // namespace velmora
