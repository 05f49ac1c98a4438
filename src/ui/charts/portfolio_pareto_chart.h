// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The portfolio chart: the optimized portfolios as up to three Pareto fronts of |total delta|
// against annualized return on capital in percent, the manual portfolio as a square and the
// recommendation as a star. Hover shows a portfolio's key figures; a click (any button) selects it.

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "core/model/models.h"
#include "ui/charts/hit_test.h"

class QCPItemText;

namespace velmora {

class ChartPlot;
struct ViewContent;

// Line and point colour per front; index 0 is the fallback.
inline const std::array<QColor, 4> FRONT_COLORS = {QColor(200, 200, 200), QColor(18, 69, 89), QColor(89, 131, 146),
                                                   QColor(174, 195, 176)};
inline const QColor CUSTOM_COLOR{108, 117, 125};
inline const QColor SELECTED_COLOR{18, 69, 89};
inline constexpr double X_SCALE = 1.0;

class PortfolioParetoChart : public QWidget {
    Q_OBJECT
public:
    // One hoverable point: an optimized portfolio, or the manual portfolio ("custom") last.
    struct Point {
        double x = 0.0;  // |total delta| × X_SCALE
        double y = 0.0;  // annualized return on capital × 100
        PortfolioSelection portfolio;
    };

    static constexpr double POINT_SIZE = 10.0;
    static constexpr double SELECTED_POINT_SIZE = 14.0;
    static constexpr double CUSTOM_SIZE = 12.0;
    static constexpr double SELECTED_CUSTOM_SIZE = 16.0;
    static constexpr double STAR_SIZE = 18.0;
    static constexpr double HIT_RADIUS = 8.0;

    explicit PortfolioParetoChart(QWidget* parent = nullptr);

    // Redraws everything. `selection` is a portfolio of the list (matched as the very record) or
    // "custom"; the recommendation is matched by value and drawn as the star instead of its circle.
    void update_portfolios(const std::vector<OptimizedPortfolioPtr>& portfolios,
                           const std::optional<PortfolioSelection>& selection = std::nullopt,
                           const OptimizedPortfolioPtr& custom_portfolio = nullptr,
                           const OptimizedPortfolioPtr& recommendation = nullptr);

    // Redraws the "Custom" label in the current language; the title and axis labels keep the
    // language of the start unless the one-language option is on.
    void retranslate_ui();

    ChartPlot* plot() const { return plot_; }
    const std::vector<Point>& points() const { return points_; }
    // The portfolio drawn as chosen (the larger marker), if any.
    const std::optional<PortfolioSelection>& selection() const { return selection_; }

signals:
    void portfolio_clicked(velmora::PortfolioSelection portfolio);

private:
    // Each returns the labels it added; the front's also tells which name is the selected portfolio's.
    std::vector<QCPItemText*> _draw_front(int rank, ViewContent& content, QCPItemText** selected_name = nullptr);
    QCPItemText* _draw_custom(ViewContent& content);
    QCPItemText* _draw_recommendation(ViewContent& content);
    void _on_mouse_move(QMouseEvent* event);
    void _on_clicked(const QPointF& pixel);
    void _on_double_clicked(const QPointF& pixel);
    std::optional<std::size_t> _hit(const QPointF& pixel) const;

    ChartPlot* plot_ = nullptr;
    std::vector<OptimizedPortfolioPtr> portfolios_;
    std::optional<PortfolioSelection> selection_;
    OptimizedPortfolioPtr custom_;
    OptimizedPortfolioPtr recommendation_;
    std::vector<Point> points_;
    std::vector<HitPoint> hit_points_;
};

}  // namespace velmora
