// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three TOPSIS weights as one point in an equilateral triangle: return at the top, profit
// probability bottom left, diversification bottom right. The point's barycentric coordinates are
// the weights, so they are never negative and add up to 1. Geometry lives in triangle_geometry.h.

#include <QWidget>

#include <array>
#include <optional>

#include "ui/widgets/triangle_geometry.h"

class QLabel;

namespace velmora {

class TriangleWeightWidget : public QWidget {
    Q_OBJECT
public:
    explicit TriangleWeightWidget(QWidget* parent = nullptr);

    // Return, profit probability, diversification.
    std::array<double, 3> get_weights() const;
    // Divided by their sum when that is positive, else the start values (weights that add up to 1
    // already are kept exactly); repaints and emits.
    void set_weights(double return_weight, double profit_probability_weight, double diversification_weight);
    void retranslate_ui();

    // Corners of the last paint (absent before it) and their side length.
    const std::optional<ui::TriangleGeometry>& triangle_corners() const { return corners_; }
    double triangle_size() const { return corners_ ? corners_->side : 0.0; }
    bool dragging() const { return dragging_; }
    // Return, profit probability, diversification captions.
    const std::array<QLabel*, 3>& caption_labels() const { return captions_; }

signals:
    void weights_changed(double return_weight, double profit_probability_weight, double diversification_weight);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _store_point(QPointF p);
    void _update_captions(const ui::TriangleGeometry& g);

    ui::TriangleWeights weights_;
    std::optional<ui::TriangleGeometry> corners_;
    bool dragging_ = false;
    std::array<QLabel*, 3> captions_{};
};

}  // namespace velmora
