// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exit-rule inputs of a Monte Carlo run, as the expected-value page and the portfolio risk
// dialog both offer them: their texts, the rule that enables an input only where its rule is on,
// and the helper that makes captioned inputs, combo boxes and check boxes and re-reads their
// texts on a language switch. Each host lays the inputs out its own way.

#include <QString>

#include <string_view>
#include <vector>

#include "ui/widgets/tr_text.h"

class QCheckBox;
class QComboBox;
class QWidget;

namespace velmora {

class ComboBoxWithArrow;

namespace ui {

// The items of the exit-mode and stop-type combo boxes, in index order.
inline constexpr int EXIT_MODE_MAX_TIME = 1;
inline constexpr int STOP_TYPE_ABSOLUTE = 1;
const std::vector<TrText>& exit_mode_items();
const std::vector<TrText>& stop_type_items();

// Caption and tooltip of an exit-rule input, by its parameter key ("exit_mode", "t_max_days",
// "stop_type", "stop_multiple", "stop_absolute", "tp_multiple", "tp_window_pct", "n_paths").
struct CaptionTexts {
    TrText title;
    TrText tooltip;
};
const CaptionTexts& exit_rule_caption(std::string_view key);
// The two switches' texts and tooltips.
const CaptionTexts& stop_switch_texts();
const CaptionTexts& buyback_switch_texts();

// The inputs the enabling rule looks at and switches.
struct ExitRuleInputs {
    QComboBox* exit_mode;
    QWidget* max_days;
    QCheckBox* stop;
    QComboBox* stop_type;
    QWidget* stop_multiple;
    QWidget* stop_absolute;
    QCheckBox* buyback;
    QWidget* tp_multiple;
    QWidget* tp_window;
};
// The maximum holding time only in max-time mode; the stop's type and level only with the stop
// on (multiple or absolute by its type); the buyback's threshold and window only with it on.
void apply_exit_rule_enabling(const ExitRuleInputs& inputs);

// Makes captioned inputs, combo boxes and check boxes with translated texts and keeps the texts,
// so that retranslate() re-reads them all. The widgets belong to whoever lays them out.
class TranslatedInputs {
public:
    struct Caption {
        QWidget* column;
        QWidget* input;
        TrText title;
        TrText tooltip;
    };

    // The input below its caption (with the tooltip's icon), as _label_above makes it.
    QWidget* captioned(QWidget* input, const TrText& title, const TrText& tooltip);
    // Never narrower than its longest item, following the items after a language switch.
    ComboBoxWithArrow* combo(std::vector<TrText> items, int index = 0);
    QCheckBox* check(const TrText& text, const TrText& tooltip);
    void retranslate() const;

    const std::vector<Caption>& captions() const { return captions_; }

private:
    struct Combo {
        ComboBoxWithArrow* combo;
        std::vector<TrText> items;
    };
    struct Check {
        QCheckBox* box;
        TrText text;
        TrText tooltip;
    };
    std::vector<Caption> captions_;
    std::vector<Combo> combos_;
    std::vector<Check> checks_;
};

}  // namespace ui
}  // namespace velmora
