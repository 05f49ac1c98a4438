// SPDX-License-Identifier: GPL-3.0-or-later
// The quick page in session files: tickers, capital, the cap on quoted contracts, the triangle's
// weights and the results the page shows.

#include <QLineEdit>

#include <cmath>

#include "ui/pages/capital_line_edit.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/pages/quick_optimization_page.h"
#include "ui/widgets/main_tile_group_box.h"
#include "ui/widgets/triangle_weight_widget.h"

namespace velmora {

namespace {

// Moves the page's inputs and its shown results into a session part and back. Saving reads the
// widgets and the last shown portfolios; restoring fills the inputs first, then either hands the
// stored portfolios to display_results with the weights saved beside them, or clears and hides the
// result tiles.
QVariantMap weights_map(const TopsisWeights& w) {
    return {{CRITERION_RETURN, w.return_weight},
            {CRITERION_PROFIT_PROBABILITY, w.profit_probability_weight},
            {CRITERION_DIVERSIFICATION, w.diversification_weight}};
}

// Whole amounts go through qint64 because QString::number would put a large double in exponent
// form: 1500000 gives "$ 1500000", 1500.5 gives "$ 1500.50".
QString capital_text(double capital) {
    const bool whole = capital == std::floor(capital);
    return "$ " + (whole ? QString::number(static_cast<qint64>(capital)) : QString::number(capital, 'f', 2));
}

}  // namespace

SessionQuick QuickOptimizationPage::session_part() const {
    SessionQuick q;
    q.tickers = tickers_edit->text().toStdString();
    const double capital = max_capital_edit->value();
    // A capital of 0 or less is saved as absent, and restore_session then leaves the field as it
    // is.
    if (capital > 0.0) q.capital = capital;
    q.weights = topsis_weights_from_map(get_topsis_weights());
    q.max_contracts = max_contracts();
    q.shown = shown_portfolios_;
    // These can differ from q.weights, since the triangle may have moved after the results were
    // shown.
    if (shown_portfolios_) q.shown_weights = topsis_weights_from_map(shown_weights_);
    return q;
}

void QuickOptimizationPage::restore_session(const std::optional<SessionQuick>& part) {
    if (part) {
        tickers_edit->setText(QString::fromStdString(part->tickers));
        if (part->capital) max_capital_edit->setText(capital_text(*part->capital));
        max_contracts_spin->setValue(part->max_contracts);
        const TopsisWeights& w = part->weights;
        topsis_triangle->set_weights(w.return_weight, w.profit_probability_weight, w.diversification_weight);
    }
    if (part && part->shown) {
        display_results(*part->shown, weights_map(part->shown_weights));
        return;
    }
    _clear_results();
    shown_portfolios_.reset();
    results_tile_->hide();
    charts_tile_->hide();
}

}  // namespace velmora
