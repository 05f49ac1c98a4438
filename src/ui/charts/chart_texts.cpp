// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/charts/chart_texts.h"

#include <cmath>

#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora {

using i18n::tr;
using ui::fixed_text;
using ui::short_text;

// Turns model values into the strings the charts show at points and in the info box. The functions
// keep no state and look translated words up at each call, so a text built after a language switch
// is in the new language. Returns are held as fractions and multiplied by 100 just before they are
// formatted.
QString option_label_text(const Option& option) {
    return QString::fromStdString(option.ticker) + ' ' + QString::fromStdString(format_date(option.expiry)) + ' ' +
           short_text(option.strike);
}

QString option_info_text(const Option& option) {
    const QString contract = QString::fromStdString(option.ticker) + ' ' +
                             QString::fromStdString(format_date(option.expiry)) + ' ' +
                             QString::fromStdString(option.option_type).toUpper() + ' ' + short_text(option.strike);
    // A missing delta or return is printed as 0 rather than left out, so callers check for both
    // first, as ParetoChart does when it collects its points. A return of 0.1234 reads 12.34%.
    return contract + "\nDelta: " + fixed_text(option.delta.value_or(0.0), 4) + '\n' +
           i18n::fixed_german("chart.tooltip_return", "Return:", "Rendite:") + ' ' +
           fixed_text(option.annualized_return.value_or(0.0) * 100.0, 2) + '%';
}

QString portfolio_info_text(const OptimizedPortfolio& portfolio, bool custom) {
    const QString title = custom ? tr("portfolio.custom", "Custom Portfolio")
                                 : QString::fromStdString(portfolio.name) + " (" + tr("portfolio.front", "Front") +
                                       ' ' + QString::number(portfolio.pareto_rank) + ')';
    // Capital is in whole dollars. 5000 of a maximum margin of 20000 adds "(25%)"; the custom
    // portfolio gets no share.
    QString capital = tr("chart.tooltip_capital", "Capital:") + " $" + fixed_text(portfolio.total_capital, 0);
    // A portfolio without a positive margin has no share to show.
    if (!custom && portfolio.max_margin > 0.0)
        capital += " (" + fixed_text(portfolio.total_capital / portfolio.max_margin * 100.0, 0) + "%)";
    // The delta sum loses its sign here, as it does on the portfolio chart's x axis.
    return title + '\n' + tr("chart.tooltip_return_capital", "Net return on capital:") + ' ' +
           fixed_text(portfolio.annualized_return_on_capital * 100.0, 2) + "%\n" +
           tr("chart.tooltip_delta_sum", "Δ sum:") + ' ' + fixed_text(std::abs(portfolio.total_delta), 2) + '\n' +
           capital + '\n' + tr("chart.tooltip_contracts", "Contracts:") + ' ' +
           QString::number(portfolio.num_contracts);
}

}  // namespace velmora
