// The portfolio page's way to the risk of the portfolio it shows.

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <variant>

#include "core/support/i18n.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"

namespace velmora {

void PortfolioOptimizationPage::_build_risk_action() {
    risk_btn = new QPushButton(i18n::tr("risk.button", "Risk…"));
    risk_btn->setObjectName("portfolioRiskButton");
    risk_btn->setToolTip(i18n::tr("risk.button_tooltip",
                                  "What this portfolio is expected to earn and can lose when its underlyings fall "
                                  "together: Monte Carlo with the exit rules of the Expected Value page."));
    risk_btn->setCursor(Qt::PointingHandCursor);
    // Beside the portfolios' title, so the list keeps its height.
    auto* column = qobject_cast<QBoxLayout*>(_portfolios_label->parentWidget()->layout());
    const int at = column ? column->indexOf(_portfolios_label) : -1;
    if (at < 0) return;
    column->removeWidget(_portfolios_label);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_portfolios_label, 1);
    row->addWidget(risk_btn, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->insertLayout(at, row);
    connect(risk_btn, &QPushButton::clicked, this, &PortfolioOptimizationPage::_on_risk_clicked);
}

void PortfolioOptimizationPage::_on_risk_clicked() {
    const std::vector<PositionPtr> positions = _get_current_displayed_positions();
    if (positions.empty()) {
        state_->status->showMessage(i18n::tr("risk.error_no_positions", "The portfolio has no positions."));
        return;
    }
    QString name = i18n::tr("portfolio.custom", "Custom Portfolio");
    if (!_showing_manual_portfolio())
        if (const auto& chosen = std::get<OptimizedPortfolioPtr>(*state_->_selected_optimized))
            name = QString::fromStdString(chosen->name);
    emit risk_requested(positions, name);
}

}  // namespace velmora
