// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/triangle_weight_widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/support/i18n.h"

namespace velmora {

namespace {

// Shows three weights as a marker in a triangle and lets a left-button drag change them. weights_
// is the single source: set_weights and the mouse handlers write it, then ask for a repaint and
// emit weights_changed. Painting derives the corners from the widget's current size, draws the
// marker and refreshes the captions. It also leaves the corners in corners_, which the mouse
// handlers need to turn a position back into weights.
constexpr int MIN_SIDE = 400;
constexpr int MAX_SIDE = 600;
constexpr int CAPTION_MIN_WIDTH = 140;
constexpr int CAPTION_MIN_HEIGHT = 65;
constexpr double SUM_TOLERANCE = 1e-12;
const QColor TRIANGLE_FILL(248, 249, 250);
const QColor MARKER_COLOUR(18, 69, 89);

QString caption_text(int corner) {
    switch (corner) {
        case 0: return i18n::tr("quick.return_label", "Return");
        case 1: return i18n::tr("quick.profit_prob_label", "Profit\nprobability");
        default: return i18n::tr("quick.div_label", "Diversification");
    }
}

QString caption_with_share(int corner, int share) { return caption_text(corner) + "\n" + QString::number(share) + "%"; }

}  // namespace

TriangleWeightWidget::TriangleWeightWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(MIN_SIDE, MIN_SIDE);
    setMaximumSize(MAX_SIDE, MAX_SIDE);
    setStyleSheet("background: transparent; border: none;");
    setMouseTracking(false);
    // Placeholder shares: the labels stay hidden until the first paint, which writes the shares of
    // weights_ into them.
    const std::array<int, 3> start_shares = {33, 33, 34};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(caption_with_share(i, start_shares[i]), this);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(CAPTION_MIN_WIDTH, CAPTION_MIN_HEIGHT);
        label->setStyleSheet(
            "QLabel { background-color: rgba(255, 255, 255, 220); border-radius: 4px; padding: 6px 10px; "
            "font-weight: 400; font-size: 14px; color: #212529; }");
        label->hide();
        captions_[i] = label;
    }
}

std::array<double, 3> TriangleWeightWidget::get_weights() const {
    return {weights_.return_weight, weights_.profit_probability_weight, weights_.diversification_weight};
}

void TriangleWeightWidget::set_weights(double r, double p, double d) {
    // Weights need not be normalized by the caller: 2, 1, 1 has the sum 4 and is stored as 0.5,
    // 0.25, 0.25.
    const double sum = r + p + d;
    // Weights that already add up to 1 stay as they are: dividing by a sum one rounding step off
    // would change their last digits, and a reopened session would no longer save as it was.
    if (std::abs(sum - 1.0) <= SUM_TOLERANCE && r >= 0.0 && p >= 0.0 && d >= 0.0)
        weights_ = ui::TriangleWeights{r, p, d};
    else
        weights_ = sum > 0.0 ? ui::TriangleWeights{r / sum, p / sum, d / sum} : ui::TriangleWeights{};
    update();
    // Emitted on every call, even when the weights are unchanged, so a slot that calls set_weights
    // back unconditionally would recurse.
    emit weights_changed(weights_.return_weight, weights_.profit_probability_weight, weights_.diversification_weight);
}

// Captions are translated anew at each paint, so a repaint is enough to switch their language.
void TriangleWeightWidget::retranslate_ui() { update(); }

void TriangleWeightWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ui::TriangleGeometry g = ui::triangle_geometry(width(), height());
    // Kept so that a click is measured against the triangle as last drawn.
    corners_ = g;

    QPainterPath path;
    path.moveTo(g.top);
    path.lineTo(g.bottom_left);
    path.lineTo(g.bottom_right);
    path.closeSubpath();
    painter.fillPath(path, TRIANGLE_FILL);

    painter.setPen(QPen(MARKER_COLOUR, ui::TRIANGLE_MARKER_PEN));
    painter.setBrush(MARKER_COLOUR);
    painter.drawEllipse(ui::weights_to_point(g, weights_), ui::TRIANGLE_MARKER_RADIUS, ui::TRIANGLE_MARKER_RADIUS);

    _update_captions(g);
}

void TriangleWeightWidget::_update_captions(const ui::TriangleGeometry& g) {
    // Shares are truncated, so three equal weights show 33% each and add up to 99.
    const std::array<int, 3> shares = ui::weight_shares(weights_);
    std::array<QSizeF, 3> sizes;
    for (int i = 0; i < 3; ++i) {
        const QString text = caption_with_share(i, shares[i]);
        // Resizing a label only when its text changes keeps a drag from re-laying out every frame.
        if (captions_[i]->text() != text) {
            captions_[i]->setText(text);
            captions_[i]->adjustSize();
        }
        // Read after adjustSize, because the places below depend on the final caption sizes.
        sizes[i] = captions_[i]->size();
    }
    const auto places = ui::caption_positions(g, QSizeF(size()), sizes);
    for (int i = 0; i < 3; ++i) {
        if (captions_[i]->pos() != places[i]) captions_[i]->move(places[i]);
        // True until the first paint shows the label; later paints skip both calls.
        if (captions_[i]->isHidden()) {
            captions_[i]->show();
            captions_[i]->raise();
        }
    }
}

void TriangleWeightWidget::_store_point(QPointF p) {
    // Without a paint there are no corners to measure against, so the default weights are stored
    // instead.
    weights_ = corners_ ? ui::point_to_weights(*corners_, p) : ui::TriangleWeights{};
    update();
    emit weights_changed(weights_.return_weight, weights_.profit_probability_weight, weights_.diversification_weight);
}

void TriangleWeightWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    _store_point(event->position());
}

void TriangleWeightWidget::mouseMoveEvent(QMouseEvent* event) {
    // A move event names the held buttons in buttons(); button() is always NoButton there.
    // Checking them also stops a drag whose release never arrived here.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    _store_point(event->position());
}

void TriangleWeightWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button does not end the drag. No point is stored here: the last press or
    // move stands.
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

}  // namespace velmora
