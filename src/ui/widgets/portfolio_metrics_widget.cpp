// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/portfolio_metrics_widget.h"

#include <QFormLayout>
#include <QLabel>

#include "core/model/date.h"
#include "core/portfolio/topsis.h"
#include "core/support/i18n.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Sums a portfolio's positions into key figures and shows them as rows of caption and value.
// compute_portfolio_figures does the arithmetic without touching a widget; update_metrics lets a
// return passed in replace the computed one and then writes the texts. The labels are built once
// in the constructor, and later calls change only their text. The Row enum, the caption table and
// both label arrays share one order, so a row number addresses them all.
struct Caption {
    const char* key;
    const char* english;
    const char* object_name;
};

// Entries must stand in the order of Row. A missing one would still compile and leave null strings
// in the last entry.
constexpr std::array<Caption, PortfolioMetricsWidget::ROW_COUNT> CAPTIONS = {{
    {"metrics.count_options", "Option count:", "metricsOptionCount"},
    {"metrics.contracts", "Contracts:", "metricsContracts"},
    {"metrics.delta_sum", "Delta sum:", "metricsDeltaSum"},
    {"metrics.avg_delta", "Ø Delta:", "metricsAvgDelta"},
    {"metrics.capital", "Capital:", "metricsCapital"},
    {"metrics.margin_util", "Margin utilization:", "metricsMarginUtil"},
    {"metrics.premium", "Total premium:", "metricsPremium"},
    {"metrics.return_capital", "Net return:", "metricsReturnCapital"},
    {"metrics.diversification", "Diversification:", "metricsDiversification"},
}};

constexpr int FORM_SPACING = 2;

QString dash() { return i18n::tr("metrics.dash", "—"); }

}  // namespace

PortfolioFigures compute_portfolio_figures(const std::vector<PositionPtr>& positions,
                                           std::optional<double> max_margin) {
    PortfolioFigures f;
    double dte_sum = 0.0;
    std::vector<PositionPtr> valid;
    for (const auto& p : positions) {
        // A skipped position counts in no figure; `valid` holds exactly those summed, so the
        // diversification is based on the same positions as the capital.
        if (!p || !p->option) continue;
        valid.push_back(p);
        const Option& o = *p->option;
        const double c = p->contracts;
        ++f.option_count;
        f.capital += o.strike * SHARES_PER_CONTRACT * c;
        f.premium += o.premium * SHARES_PER_CONTRACT * c;
        f.contracts += p->contracts;
        // A missing delta adds 0, but its contracts still count in the average.
        f.delta_sum += o.delta.value_or(0.0) * c;
        // Days are summed once per position, not per contract, to match the division by
        // option_count below.
        dte_sum += (o.dte && *o.dte != 0) ? *o.dte : METRICS_DEFAULT_DTE;
    }
    if (f.option_count == 0) return f;
    // Weighted by contracts: deltas of -0.20 on 3 contracts and -0.40 on 1 sum to -1.0 and average
    // -0.25.
    f.avg_delta = f.contracts != 0 ? f.delta_sum / f.contracts : 0.0;
    const double avg_dte = dte_sum / f.option_count;
    // Premium over capital, scaled from the average days to a year: 120 on 12000 over 30 days is 1
    // percent, or about 12.17 percent a year if DAYS_PER_YEAR is 365. With no capital the return
    // stays 0.
    if (f.capital > 0.0 && avg_dte != 0.0)
        f.return_on_capital_pct = f.premium / f.capital * (DAYS_PER_YEAR / avg_dte) * 100.0;
    // Not capped: capital above the maximum margin gives more than 100 percent.
    if (max_margin && *max_margin > 0.0) f.margin_utilization_pct = f.capital / *max_margin * 100.0;
    f.diversification = f.capital > 0.0 ? calculate_enu_from_positions(valid, f.capital) : 0.0;
    return f;
}

PortfolioMetricsWidget::PortfolioMetricsWidget(QWidget* parent) : QGroupBox(parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    auto* form = new QFormLayout(this);
    form->setSpacing(FORM_SPACING);
    for (int row = 0; row < ROW_COUNT; ++row) {
        // The group box's bold font is for its title; the rows keep the normal weight.
        captions_[row] = new QLabel(this);
        values_[row] = new QLabel(this);
        for (QLabel* label : {captions_[row], values_[row]}) {
            QFont normal = label->font();
            normal.setBold(false);
            label->setFont(normal);
        }
        values_[row]->setObjectName(CAPTIONS[static_cast<std::size_t>(row)].object_name);
        form->addRow(captions_[row], values_[row]);
    }
    // The value labels are still blank here, so this sets only title and captions; _show_empty
    // then fills the values.
    retranslate_ui();
    _show_empty();
}

void PortfolioMetricsWidget::_show_empty() {
    // These two zeros also mark the empty state, which retranslate_ui recognises by their text.
    values_[OPTION_COUNT]->setText(QStringLiteral("0"));
    values_[CONTRACTS]->setText(QStringLiteral("0"));
    for (int row = DELTA_SUM; row < ROW_COUNT; ++row) values_[row]->setText(dash());
}

void PortfolioMetricsWidget::update_metrics(const std::vector<PositionPtr>& positions,
                                            std::optional<double> max_margin,
                                            std::optional<double> annualized_return_on_capital) {
    PortfolioFigures f = compute_portfolio_figures(positions, max_margin);
    // A fraction becomes percent, 0.184 to 18.4. An empty portfolio still shows a dash here, since
    // the check below comes first.
    if (annualized_return_on_capital) f.return_on_capital_pct = *annualized_return_on_capital * 100.0;
    if (f.option_count == 0) {
        _show_empty();
        return;
    }
    values_[OPTION_COUNT]->setText(QString::number(f.option_count));
    values_[CONTRACTS]->setText(QString::number(f.contracts));
    values_[DELTA_SUM]->setText(ui::fixed_text(f.delta_sum, 4));
    values_[AVG_DELTA]->setText(ui::fixed_text(f.avg_delta, 4));
    values_[CAPITAL]->setText(ui::money_text(f.capital, 0));
    values_[MARGIN_UTIL]->setText(f.margin_utilization_pct ? ui::percent_text(*f.margin_utilization_pct, 1) : dash());
    values_[PREMIUM]->setText(ui::money_text(f.premium, 2));
    values_[RETURN_CAPITAL]->setText(ui::percent_text(f.return_on_capital_pct, 2));
    values_[DIVERSIFICATION]->setText(ui::fixed_text(f.diversification, 1));
}

void PortfolioMetricsWidget::retranslate_ui() {
    // Fixed, the same in both languages unless the one-language option is on.
    setTitle(i18n::fixed_german("metrics.title", "Key figures", "Kennzahlen"));
    for (int row = 0; row < ROW_COUNT; ++row) {
        const Caption& c = CAPTIONS[static_cast<std::size_t>(row)];
        captions_[row]->setText(i18n::tr(c.key, c.english));
    }
    // Two zeros mean the rows below hold dashes, which are written again in the new language.
    if (values_[OPTION_COUNT]->text() == "0" && values_[CONTRACTS]->text() == "0")
        for (int row = DELTA_SUM; row < ROW_COUNT; ++row) values_[row]->setText(dash());
}

}  // namespace velmora
