// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option chart: every option with a delta and a return as a point of |delta| against
// annualized return in percent, the return/risk Pareto front as a labelled line, and the
// options of the shown portfolio and the active option in their own colours. Hover shows an
// info box; a click makes an option active; a right click offers to add it.

#include <QWidget>

#include <optional>
#include <vector>

#include "core/model/models.h"
#include "ui/charts/hit_test.h"

namespace velmora {

class ChartPlot;

class ParetoChart : public QWidget {
    Q_OBJECT
public:
    // One plotted option, in portfolio order.
    struct Point {
        double x = 0.0;  // |delta|
        double y = 0.0;  // annualized return × 100
        PositionPtr position;
    };

    static constexpr double ORDINARY_SIZE = 10.0;
    static constexpr double SELECTED_SIZE = 10.0;
    static constexpr double ACTIVE_SIZE = 12.0;
    static constexpr double PARETO_HIT_RADIUS = 8.0;
    static constexpr double HIT_RADIUS = 6.0;

    explicit ParetoChart(QWidget* parent = nullptr);

    // Redraws from the positions of `portfolio` (none: an empty plot). `selected_positions` are
    // those of the portfolio shown on the page, `active_position` the option in the detail view;
    // both are matched by ticker, expiry and strike.
    void update_portfolio(const PortfolioPtr& portfolio,
                          const std::optional<std::vector<PositionPtr>>& selected_positions = std::nullopt,
                          const PositionPtr& active_position = nullptr);

    // The title and axis labels keep the language of the start unless the one-language option is
    // on; the hover texts and the menu are read when they are shown. The page redraws the points'
    // labels (their strikes in the notation shown).
    void retranslate_ui();

    ChartPlot* plot() const { return plot_; }
    const std::vector<Point>& points() const { return points_; }

signals:
    void position_clicked(velmora::PositionPtr position);
    void position_add_requested(velmora::PositionPtr position);

private:
    void _on_mouse_move(QMouseEvent* event);
    void _on_clicked(const QPointF& pixel, const QPoint& global, Qt::MouseButton button);
    void _on_double_clicked(const QPointF& pixel);
    std::optional<std::size_t> _hit(const QPointF& pixel) const;

    ChartPlot* plot_ = nullptr;
    std::vector<Point> points_;
    std::vector<HitPoint> hit_points_;
};

}  // namespace velmora
