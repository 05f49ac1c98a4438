// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inputs of a portfolio optimization run: capital limits, fee, delta bounds, contract and
// underlying minimums, concentration limit, NSGA-II run sizes and the three TOPSIS weights, plus
// the Optimize button. Not a widget of its own: it builds its grid and button row into the
// vertical layout of the page's settings tile, and the widgets it makes belong to that tile.
//
// Two rules keep the inputs consistent: the minimum capital never exceeds the maximum capital,
// and each TOPSIS weight shows its share of the three in percent.

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/topsis.h"

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace velmora {

class DoubleStepperInput;
class IntStepperInput;

class OptimizationSettingsWidget : public QObject {
    Q_OBJECT
public:
    OptimizationSettingsWidget(QVBoxLayout* layout, QObject* parent = nullptr);

    // A new record from the current inputs; the seed keeps its default.
    OptimizationSettings get_settings() const;
    // The three weights as entered, not normalised.
    TopsisWeights get_topsis_weights() const;
    // Shows these values (each clamped to its input's range; the seed has no input) with both
    // rules applied, as a session file restores them.
    void set_settings(const OptimizationSettings& settings, const TopsisWeights& weights);
    // Captions, tooltips and the button text in the current language; values stay.
    void retranslate_ui();

    // The page reads the maximum capital and disables the button during a run.
    DoubleStepperInput* min_capital_spin = nullptr;
    DoubleStepperInput* margin_spin = nullptr;
    DoubleStepperInput* fee_spin = nullptr;
    DoubleStepperInput* delta_min_spin = nullptr;
    DoubleStepperInput* delta_max_spin = nullptr;
    IntStepperInput* min_contracts_spin = nullptr;
    IntStepperInput* min_underlyings_spin = nullptr;
    DoubleStepperInput* max_invest_spin = nullptr;
    IntStepperInput* pop_size_spin = nullptr;
    IntStepperInput* n_gen_spin = nullptr;
    DoubleStepperInput* topsis_return_spin = nullptr;
    DoubleStepperInput* topsis_risk_spin = nullptr;
    DoubleStepperInput* topsis_div_spin = nullptr;
    QPushButton* optimize_btn = nullptr;

signals:
    void optimize_requested();

private:
    // A text key (the English text) with its German default.
    struct TextPair {
        QString english;
        QString german;
    };
    struct CaptionColumn {
        QWidget* container;
        TextPair caption;
        std::optional<TextPair> tooltip;
    };

    QWidget* caption_column(QWidget* input, const TextPair& caption, const std::optional<TextPair>& tooltip);
    void apply_max_capital_rule(double max_capital);
    void apply_share_suffix_rule();

    std::vector<CaptionColumn> columns_;
};

// The suffix that shows a weight's share of `total`: " (50%)", empty when `total` is not positive.
QString topsis_share_suffix(double weight, double total);

}  // namespace velmora
