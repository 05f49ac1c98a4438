// SPDX-License-Identifier: GPL-3.0-or-later
// The portfolio page's way to the risk of the portfolio it shows.

#include <QBoxLayout>
#include <QPushButton>
#include <QStatusBar>

#include <variant>

#include "core/support/i18n.h"
#include "ui/pages/portfolio_optimization_page.h"
#include "ui/pages/window_state.h"
#include "ui/widgets/main_tile_group_box.h"

namespace velmora {

// Adds a button below the portfolio tile and, on a click, passes the displayed positions and a
// name on through the risk_requested signal; nothing is calculated here. The tile must already
// have a box layout when the button is built, or it is neither placed nor connected. The texts are
// set in a method of their own so that they can be set again in another language.
void PortfolioOptimizationPage::_build_risk_action() {
    risk_btn = new QPushButton;
    risk_btn->setObjectName("portfolioRiskButton");
    _retranslate_risk_action();
    risk_btn->setCursor(Qt::PointingHandCursor);
    // Below the list, metrics and positions of the portfolio it is for.
    auto* tile = qobject_cast<QBoxLayout*>(_portfolio_overview_group->layout());
    if (!tile) return;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(risk_btn);
    tile->addLayout(row);
    connect(risk_btn, &QPushButton::clicked, this, &PortfolioOptimizationPage::_on_risk_clicked);
}

void PortfolioOptimizationPage::_retranslate_risk_action() {
    risk_btn->setText(i18n::tr("risk.button", "Risk…"));
    risk_btn->setToolTip(i18n::tr("risk.button_tooltip",
                                  "What this portfolio is expected to earn and can lose when its underlyings fall "
                                  "together: Monte Carlo with the exit rules of the Expected Value page."));
}

void PortfolioOptimizationPage::_on_risk_clicked() {
    const std::vector<PositionPtr> positions = _get_current_displayed_positions();
    if (positions.empty()) {
        state_->status()->show_message(i18n::tr("risk.error_no_positions", "The portfolio has no positions."));
        return;
    }
    QString name = i18n::tr("portfolio.custom", "Custom Portfolio");
    // The custom name set above stays when the manual portfolio is shown or the chosen pointer is
    // null. The check also has to precede std::get, which throws on the custom alternative.
    if (!_showing_manual_portfolio())
        if (const auto& chosen = std::get<OptimizedPortfolioPtr>(*state_->selected_optimized()))
            name = QString::fromStdString(chosen->name);
    emit risk_requested(positions, name);
}

}  // namespace velmora
