// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/optimization_settings_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/model/setting_ranges.h"
#include "core/support/i18n.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/double_stepper_input.h"
#include "ui/widgets/int_stepper_input.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {

// Builds the grid of optimization inputs and the Optimize button into a layout handed in by the
// caller, and converts between those inputs and the settings and weights records. The steppers
// themselves hold the state; beside them only the captions are remembered, so that they can be
// translated again. Two rules run on value changes: the maximum capital bounds the minimum
// capital, and the three weights refresh each other's percentage. The constructor creates all
// inputs before it connects the rules, because the rules read several inputs at once.
constexpr int LAYOUT_SPACING = 10;
constexpr int GRID_SPACING = 12;
constexpr int BUTTON_HEIGHT = 26;
const QString DOLLAR_PREFIX = QStringLiteral("$ ");

// Bounds, step and start value of one input.
struct Range {
    double minimum;
    double maximum;
    double step;
    double start;
};

// Range, step and start value all come from one record. The stepper has no parent yet; it gets one
// when the layout that holds its column belongs to a widget.
DoubleStepperInput* real_stepper(const Range& r, const QString& prefix = QString()) {
    auto* s = new DoubleStepperInput;
    s->setRange(r.minimum, r.maximum);
    s->setSingleStep(r.step);
    s->setValue(r.start);
    if (!prefix.isEmpty()) s->setPrefix(prefix);
    s->setDecimals(2);
    apply_compact_stepper_style(s);
    return s;
}

// Range holds doubles for both kinds of input, so the bounds, step and start given here must be
// whole numbers: a fraction would be lost on the way to int.
IntStepperInput* int_stepper(const Range& r) {
    auto* s = new IntStepperInput;
    s->setRange(r.minimum, r.maximum);
    s->setSingleStep(r.step);
    s->setValue(r.start);
    apply_compact_stepper_style(s);
    return s;
}

}  // namespace

QString topsis_share_suffix(double weight, double total) {
    // Written as a negated comparison so that a NaN total is caught along with zero and negative
    // ones; the division below then has a positive divisor.
    if (!(total > 0.0)) return QString();
    // Each share is rounded on its own, so the three need not add up to 100: weights of 0.3, 0.3
    // and 0.3 show 33% each, 99 in all.
    return QStringLiteral(" (") + ui::fixed_text(weight / total * 100.0, 0, false) + QStringLiteral("%)");
}

OptimizationSettingsWidget::OptimizationSettingsWidget(QVBoxLayout* layout, QObject* parent) : QObject(parent) {
    layout->setSpacing(LAYOUT_SPACING);
    auto* grid = new QGridLayout;
    grid->setSpacing(GRID_SPACING);

    // Bounds from the table the command line and the session reader keep to, so that a session's
    // settings are shown as they are. The minimum capital's upper bound starts at the maximum
    // capital's start value.
    using namespace setting;
    // Takes only the bounds from the shared table; step and start value are this form's own
    // choice. A start value should lie within the table's bounds.
    const auto range = [](const SettingRange& r, double step, double start) { return Range{r.min, r.max, step, start}; };
    // The constructor never calls apply_max_capital_rule, so the 50000 here has to equal the start
    // value of margin_spin on the next line. Changing one without the other would leave the bound
    // out of step until the maximum is next changed.
    min_capital_spin = real_stepper({MIN_CAPITAL.min, 50000, 5000, 0}, DOLLAR_PREFIX);
    margin_spin = real_stepper(range(MARGIN, 5000, 50000), DOLLAR_PREFIX);
    fee_spin = real_stepper(range(FEE, 0.5, 2.0), DOLLAR_PREFIX);
    delta_min_spin = real_stepper(range(DELTA_MIN, 0.05, -0.4));
    delta_max_spin = real_stepper(range(DELTA_MAX, 0.05, -0.05));
    min_contracts_spin = int_stepper(range(MIN_CONTRACTS, 1, 3));
    min_underlyings_spin = int_stepper(range(MIN_UNDERLYINGS, 1, 2));
    max_invest_spin = real_stepper(range(MAX_INVEST, 1000, 15000), DOLLAR_PREFIX);
    pop_size_spin = int_stepper(range(POP_SIZE, 1, 80));
    n_gen_spin = int_stepper(range(N_GEN, 1, 50));
    // The three start weights add up to 1.0, so the first suffixes read 50%, 30% and 20%. The sum
    // is not enforced afterwards; the suffix divides by whatever total is entered.
    topsis_return_spin = real_stepper(range(WEIGHT, 0.05, 0.5));
    topsis_risk_spin = real_stepper(range(WEIGHT, 0.05, 0.3));
    topsis_div_spin = real_stepper(range(WEIGHT, 0.05, 0.2));

    struct Cell {
        QWidget* input;
        int row;
        int column;
        TextPair caption;
        TextPair tooltip;
    };
    // Row and column place each input in the grid: capital, fee and delta limits on row 0, counts
    // and run sizes on row 1, weights on row 2. The pointers are copied into the table here, so
    // each input must exist by now. A new input needs an entry here to appear, and lines in
    // get_settings and set_settings (or the weights' counterparts) to be read and restored.
    const Cell cells[] = {
        {min_capital_spin, 0, 0, {"Min. Capital", "Min. Kapital"},
         {"Minimum capital that must be allocated in the portfolio (constraint).",
          "Mindest-Kapital, das im Portfolio verplant werden muss (Nebenbedingung)."}},
        {margin_spin, 0, 1, {"Max. Capital", "Max. Kapital"},
         {"Maximum capital requirement (margin). Portfolios above this are excluded.",
          "Maximaler Kapitalbedarf (Margin). Portfolios darüber werden ausgeschlossen."}},
        {fee_spin, 0, 2, {"Fee/Contract", "Gebühr/Kontrakt"},
         {"Cost per contract (e.g. order fees) deducted from premium.",
          "Kosten pro Kontrakt (z. B. Ordergebühren), die von der Prämie abgezogen werden."}},
        {delta_min_spin, 0, 3, {"Delta min", "Delta min"},
         {"Lower bound for (weighted) option delta. E.g. -0.40 = deeper ITM.",
          "Untere Grenze für das (gewichtete) Delta einer Option. Z. B. -0,40 = tiefer im Geld."}},
        {delta_max_spin, 0, 4, {"Delta max", "Delta max"},
         {"Upper bound for (weighted) delta. E.g. -0.05 = near the money.",
          "Obere Grenze für das (gewichtete) Delta. Z. B. -0,05 = nah am Geld."}},
        {min_contracts_spin, 1, 0, {"Min. Contracts", "Min. Kontrakte"},
         {"Minimum number of contracts per portfolio (constraint).",
          "Mindestanzahl Kontrakte pro Portfolio (Nebenbedingung)."}},
        {min_underlyings_spin, 1, 1, {"Min. Underlyings", "Min. Underlyings"},
         {"Minimum number of different underlyings (tickers) in the portfolio.",
          "Mindestanzahl verschiedener Basiswerte (Ticker) im Portfolio."}},
        {max_invest_spin, 1, 2, {"Max/Underlying", "Max/Underlying"},
         {"Maximum capital per underlying (concentration limit).",
          "Maximaler Kapitalanteil pro Basiswert (Begrenzung der Konzentration)."}},
        {pop_size_spin, 1, 3, {"Population size", "Populationsgröße"},
         {"Number of individuals (portfolio candidates) per generation in NSGA-II.",
          "Anzahl Individuen (Portfolio-Kandidaten) pro Generation im NSGA-II-Algorithmus."}},
        {n_gen_spin, 1, 4, {"Number of generations", "Anzahl Generationen"},
         {"How many generations the optimizer runs (more = finer search, longer).",
          "Wie viele Generationen der Optimierer laufen soll (mehr = feinere Suche, länger)."}},
        {topsis_return_spin, 2, 0, {"Return", "Rendite"},
         {"TOPSIS weight for return on capital. Higher = return counts more in recommendation.",
          "TOPSIS-Gewicht für Rendite auf Kapital. Höher = Rendite zählt mehr bei der Empfehlung."}},
        {topsis_risk_spin, 2, 1, {"Risk", "Risiko"},
         {QString::fromUtf8("TOPSIS weight for probability of profit (1\u2212|Delta|). Higher = safety counts more."),
          QString::fromUtf8("TOPSIS-Gewicht für Gewinnwahrscheinlichkeit (1\u2212|Delta|). Höher = Sicherheit zählt mehr.")}},
        {topsis_div_spin, 2, 2, {"Diversification", "Diversifikation"},
         {"TOPSIS weight for diversification (Effective Number of Underlyings).",
          "TOPSIS-Gewicht für Diversifikation (Effective Number of Underlyings). Berücksichtigt Anzahl und "
          "Kapitalverteilung der Basiswerte."}},
    };
    // Going through caption_column also records the caption and tooltip for retranslate_ui; a
    // widget added to the grid directly would keep its first language.
    for (const Cell& cell : cells)
        grid->addWidget(caption_column(cell.input, cell.caption, cell.tooltip), cell.row, cell.column);

    // Connected only after the start values are set, so that no rule runs while some inputs are
    // still null.
    connect(margin_spin, qOverload<double>(&DoubleStepperInput::valueChanged), this,
            &OptimizationSettingsWidget::apply_max_capital_rule);
    // The lambda drops the new value because a single weight is not enough: the rule reads all
    // three again to get the total.
    for (DoubleStepperInput* weight : {topsis_return_spin, topsis_risk_spin, topsis_div_spin})
        connect(weight, qOverload<double>(&DoubleStepperInput::valueChanged), this,
                [this] { apply_share_suffix_rule(); });

    layout->addLayout(grid);
    // The start values were set before the connections existed, so the first suffixes have to be
    // written by hand.
    apply_share_suffix_rule();

    optimize_btn = new QPushButton(i18n::tr("Optimize", "Optimieren"));
    optimize_btn->setObjectName("optimizeButton");
    optimize_btn->setFixedHeight(BUTTON_HEIGHT);
    optimize_btn->setCursor(Qt::PointingHandCursor);
    // Passes the click on as a signal without starting anything here; whoever listens reads the
    // inputs through get_settings and get_topsis_weights.
    connect(optimize_btn, &QPushButton::clicked, this, &OptimizationSettingsWidget::optimize_requested);
    auto* button_row = new QHBoxLayout;
    button_row->addStretch();
    button_row->addWidget(optimize_btn);
    button_row->addStretch();
    layout->addLayout(button_row);
}

QWidget* OptimizationSettingsWidget::caption_column(QWidget* input, const TextPair& caption,
                                                    const std::optional<TextPair>& tooltip) {
    // A tooltip counts only when both languages have text. Otherwise no tooltip text is passed on
    // and none is recorded, so retranslate_ui skips it.
    const bool has_tooltip = tooltip && !tooltip->english.isEmpty() && !tooltip->german.isEmpty();
    std::optional<QString> tooltip_text;
    if (has_tooltip) tooltip_text = i18n::tr(tooltip->english, tooltip->german);
    QWidget* column = ui::_label_above(input, i18n::tr(caption.english, caption.german), tooltip_text);
    // Keeps both languages rather than the text chosen now, so that the choice can be made again
    // later. The container is a plain pointer and is usable only as long as the column widget
    // exists.
    columns_.push_back({column, caption, has_tooltip ? tooltip : std::nullopt});
    return column;
}

// The weights are not part of this record; they come from get_topsis_weights, and a caller that
// saves or runs the settings needs both.
OptimizationSettings OptimizationSettingsWidget::get_settings() const {
    OptimizationSettings s;
    s.margin = margin_spin->value();
    s.min_capital = min_capital_spin->value();
    s.fee_per_contract = fee_spin->value();
    s.delta_min = delta_min_spin->value();
    s.delta_max = delta_max_spin->value();
    s.min_contracts = min_contracts_spin->value();
    s.min_underlyings = min_underlyings_spin->value();
    s.max_invest_per_underlying = max_invest_spin->value();
    s.pop_size = pop_size_spin->value();
    s.n_gen = n_gen_spin->value();
    return s;
}

TopsisWeights OptimizationSettingsWidget::get_topsis_weights() const {
    TopsisWeights w;
    w.return_weight = topsis_return_spin->value();
    // The input captioned "Risk" fills the profit probability weight, so raising it favours the
    // likelier profit, not more risk.
    w.profit_probability_weight = topsis_risk_spin->value();
    w.diversification_weight = topsis_div_spin->value();
    return w;
}

void OptimizationSettingsWidget::set_settings(const OptimizationSettings& s, const TopsisWeights& w) {
    // The maximum first: it bounds the minimum capital.
    margin_spin->setValue(s.margin);
    // Called directly so that the bound does not depend on setValue emitting a change. It reads
    // the value back from the input, so a clamped maximum is what counts. With an old maximum of
    // 20000, a stored maximum of 50000 and minimum of 30000 would end with a minimum of 20000 if
    // the minimum were set first.
    apply_max_capital_rule(margin_spin->value());
    min_capital_spin->setValue(s.min_capital);
    fee_spin->setValue(s.fee_per_contract);
    delta_min_spin->setValue(s.delta_min);
    delta_max_spin->setValue(s.delta_max);
    min_contracts_spin->setValue(s.min_contracts);
    min_underlyings_spin->setValue(s.min_underlyings);
    max_invest_spin->setValue(s.max_invest_per_underlying);
    pop_size_spin->setValue(s.pop_size);
    n_gen_spin->setValue(s.n_gen);
    topsis_return_spin->setValue(w.return_weight);
    topsis_risk_spin->setValue(w.profit_probability_weight);
    topsis_div_spin->setValue(w.diversification_weight);
    // While the weights are set one by one, suffixes may be computed from a mix of old and new
    // values; this last pass uses the final three.
    apply_share_suffix_rule();
}

void OptimizationSettingsWidget::retranslate_ui() {
    for (const CaptionColumn& c : columns_) {
        // The labels are looked up inside the column each time instead of being stored; a column
        // in which none is found is passed over.
        if (QLabel* title = ui::caption_title_label(c.container))
            title->setText(i18n::tr(c.caption.english, c.caption.german));
        if (!c.tooltip) continue;
        if (QLabel* icon = ui::caption_tooltip_icon(c.container))
            icon->setToolTip(i18n::tr(c.tooltip->english, c.tooltip->german));
    }
    optimize_btn->setText(i18n::tr("Optimize", "Optimieren"));
}

// Lowering the maximum pulls the minimum down with it, but raising it again does not bring the old
// minimum back. With a minimum of 30000, a maximum of 20000 makes it 20000, and it stays there
// when the maximum returns to 50000.
void OptimizationSettingsWidget::apply_max_capital_rule(double max_capital) {
    if (min_capital_spin->value() > max_capital) min_capital_spin->setValue(max_capital);
    min_capital_spin->setMaximum(max_capital);
}

// One changed weight alters all three shares, as they have a common total. Raising the first of
// 0.5, 0.3 and 0.2 to 1.0 makes the total 1.5 and the shares 67%, 20% and 13%. With all weights at
// zero the suffixes disappear.
void OptimizationSettingsWidget::apply_share_suffix_rule() {
    const double total = topsis_return_spin->value() + topsis_risk_spin->value() + topsis_div_spin->value();
    for (DoubleStepperInput* weight : {topsis_return_spin, topsis_risk_spin, topsis_div_spin})
        weight->setSuffix(topsis_share_suffix(weight->value(), total));
}

}  // namespace velmora
