// SPDX-License-Identifier: GPL-3.0-or-later
// The window's one portfolio risk dialog, opened by page 1 and the quick page for the portfolio
// they show and by the positions page for the book, with the expected-value page's settings as
// its start.

#include "core/support/i18n.h"
#include "option_ev/portfolio_risk.h"
#include "ui/main_window.h"
#include "ui/pages/expectation_value_page.h"
#include "ui/pages/portfolio_risk_dialog.h"

namespace velmora {

void MainWindow::_open_risk_dialog(const std::vector<PositionPtr>& positions, const QString& name) {
    _open_risk_dialog_on(ev::risk_positions(positions), name);
}

void MainWindow::_open_risk_dialog_on(const std::vector<ev::RiskPosition>& positions, const QString& name) {
    if (!risk_dialog_) {
        risk_dialog_ = new PortfolioRiskDialog(this);
        if (fonts_applied_) _apply_main_tile_fonts(risk_dialog_);
    }
    const ev::EvParams params = expectation_value_page ? expectation_value_page->_get_params() : ev::default_ev_params();
    risk_dialog_->set_portfolio(positions, name, params);
    risk_dialog_->show();
    risk_dialog_->raise();
    risk_dialog_->activateWindow();
}

void MainWindow::_retranslate_risk_dialog() {
    if (risk_dialog_) risk_dialog_->retranslate_ui();
}

}  // namespace velmora
