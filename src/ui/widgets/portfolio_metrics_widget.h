// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Nine key figures of the portfolio shown on the portfolio page: option count, contracts, delta
// sum, average delta, capital, margin utilization, gross premium, annualized return on capital
// after fees and diversification (effective number of underlyings). The return is the figure the
// portfolio list and the portfolio chart show for the same portfolio.

#include <QGroupBox>

#include <array>
#include <optional>
#include <vector>

#include "core/model/models.h"

class QFormLayout;
class QLabel;

namespace velmora {

// Days assumed for a position without days to expiry (or with 0).
inline constexpr int METRICS_DEFAULT_DTE = 30;

struct PortfolioFigures {
    int option_count = 0;
    int contracts = 0;
    double delta_sum = 0.0;
    double avg_delta = 0.0;
    double capital = 0.0;
    double premium = 0.0;                              // gross: no fees deducted
    double return_on_capital_pct = 0.0;                // annualized, in percent, from the gross premium
    std::optional<double> margin_utilization_pct;      // only with a maximum margin above 0
    double diversification = 0.0;
};

PortfolioFigures compute_portfolio_figures(const std::vector<PositionPtr>& positions,
                                           std::optional<double> max_margin);

class PortfolioMetricsWidget : public QGroupBox {
    Q_OBJECT
public:
    enum Row { OPTION_COUNT, CONTRACTS, DELTA_SUM, AVG_DELTA, CAPITAL, MARGIN_UTIL, PREMIUM, RETURN_CAPITAL,
               DIVERSIFICATION, ROW_COUNT };

    explicit PortfolioMetricsWidget(QWidget* parent = nullptr);

    // `annualized_return_on_capital`: the portfolio's own figure after fees (a fraction), as its
    // OptimizedPortfolio record holds it; without it the return is computed from the gross premium.
    void update_metrics(const std::vector<PositionPtr>& positions, std::optional<double> max_margin = std::nullopt,
                        std::optional<double> annualized_return_on_capital = std::nullopt);
    void retranslate_ui();

    QLabel* caption_label(Row row) const { return captions_[row]; }
    QLabel* value_label(Row row) const { return values_[row]; }

private:
    void _show_empty();

    std::array<QLabel*, ROW_COUNT> captions_{};
    std::array<QLabel*, ROW_COUNT> values_{};
};

}  // namespace velmora
