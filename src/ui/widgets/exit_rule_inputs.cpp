// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/exit_rule_inputs.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/support/i18n.h"
#include "ui/widgets/caption_column.h"
#include "ui/widgets/combo_box_with_arrow.h"

namespace velmora::ui {

// Holds the texts of the exit-rule inputs, makes input widgets from such texts and decides which
// inputs are enabled. The text tables are built on first use and live until the program ends, so
// the returned references stay valid. TranslatedInputs records each widget it makes together with
// its texts, and retranslate() walks those records to translate them again.
// apply_exit_rule_enabling stands apart from this: it reads the current state of the widgets it is
// given, and since nothing here connects to their signals, the host has to call it after each
// change.
const std::vector<TrText>& exit_mode_items() {
    // The order is part of the rule: EXIT_MODE_MAX_TIME is compared with the combo's index, so the
    // max-days entry has to stay at index 1.
    static const std::vector<TrText> items{{"ev.exit_hold", "Hold to expiry (if no exit)"},
                                           {"ev.exit_max_days", "Max holding time (days)"}};
    return items;
}

const std::vector<TrText>& stop_type_items() {
    // The absolute price has to stay at index 1, the value of STOP_TYPE_ABSOLUTE.
    static const std::vector<TrText> items{{"ev.stop_type_multiple", "Option price multiple (× premium)"},
                                           {"ev.stop_type_absolute", "Option price absolute ($)"}};
    return items;
}

const CaptionTexts& exit_rule_caption(std::string_view key) {
    // The transparent comparison lets find() take the string_view without building a string first.
    static const std::map<std::string, CaptionTexts, std::less<>> captions{
        {"exit_mode",
         {{"ev.exit_mode", "Exit mode"},
          {"ev.exit_mode_tooltip", "How the position is closed if no stop or buyback rule applies."}}},
        {"t_max_days",
         {{"ev.max_holding", "Max Holding Time (days)"}, {"ev.max_holding_tooltip", "Maximum holding period in days."}}},
        {"stop_type",
         {{"ev.stop_type", "Stop type"},
          {"ev.stop_type_tooltip", "Threshold as multiple of premium or absolute price."}}},
        {"stop_multiple",
         {{"ev.stop_multiple", "Stop multiple (× premium)"},
          {"ev.stop_multiple_tooltip", "Stop-loss triggers when option price ≥ this multiple of premium."}}},
        {"stop_absolute",
         {{"ev.stop_absolute", "Stop absolute ($)"},
          {"ev.stop_absolute_tooltip", "Stop-loss triggers when option price reaches this value."}}},
        {"tp_multiple",
         {{"ev.buyback_threshold", "Buyback threshold (%)"},
          {"ev.buyback_threshold_tooltip", "Buy back when option price falls to X% of premium."}}},
        {"tp_window_pct",
         {{"ev.buyback_window", "Buyback window (% of time to expiry)"},
          {"ev.buyback_window_tooltip", "Buyback threshold applies only in the first X% of time to expiry."}}},
        {"n_paths", {{"ev.n_paths", "Number of paths"}, {"ev.n_paths_tooltip", "Number of Monte Carlo simulation paths."}}},
    };
    const auto it = captions.find(key);
    // An unknown key is a mistake in the calling code, so it throws instead of showing an input
    // without a caption.
    if (it == captions.end()) throw std::logic_error("no caption for the exit-rule input " + std::string(key));
    return it->second;
}

const CaptionTexts& stop_switch_texts() {
    static const CaptionTexts texts{
        {"ev.stop_enabled", "Stop-loss active"},
        {"ev.stop_enabled_tooltip", "When active, the short option is closed once the option price reaches the threshold."}};
    return texts;
}

const CaptionTexts& buyback_switch_texts() {
    static const CaptionTexts texts{
        {"ev.buyback_enabled", "Buyback rules active"},
        {"ev.buyback_enabled_tooltip", "Buy back when option reaches take-profit threshold in a configurable time window."}};
    return texts;
}

void apply_exit_rule_enabling(const ExitRuleInputs& in) {
    in.max_days->setEnabled(in.exit_mode->currentIndex() == EXIT_MODE_MAX_TIME);
    const bool stop = in.stop->isChecked();
    const bool absolute = in.stop_type->currentIndex() == STOP_TYPE_ABSOLUTE;
    in.stop_type->setEnabled(stop);
    // At most one of the two levels is enabled. With the stop on and type index 1 it is the
    // absolute one; with the stop off, neither is, whatever the type says.
    in.stop_multiple->setEnabled(stop && !absolute);
    in.stop_absolute->setEnabled(stop && absolute);
    in.tp_multiple->setEnabled(in.buyback->isChecked());
    in.tp_window->setEnabled(in.buyback->isChecked());
}

QWidget* TranslatedInputs::captioned(QWidget* input, const TrText& title, const TrText& tooltip) {
    QWidget* column = _label_above(input, title.tr(), tooltip.tr());
    // The record holds plain pointers, so the column must still exist whenever retranslate() runs.
    // The host lays out the returned column, not the input itself.
    captions_.push_back({column, input, title, tooltip});
    return column;
}

ComboBoxWithArrow* TranslatedInputs::combo(std::vector<TrText> items, int index) {
    auto* combo = new ComboBoxWithArrow;
    // The Minimum policy makes the size hint the least width a layout may give, and
    // AdjustToContents below makes that hint follow the longest item.
    combo->setSizePolicy(QSizePolicy::Minimum, combo->sizePolicy().verticalPolicy());
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const TrText& item : items) combo->addItem(item.tr());
    // Selected only after the items are in, since an index without an item selects nothing.
    combo->setCurrentIndex(index);
    // The list is moved away here, so this has to come after the loop that reads it.
    combos_.push_back({combo, std::move(items)});
    return combo;
}

QCheckBox* TranslatedInputs::check(const TrText& text, const TrText& tooltip) {
    auto* box = new QCheckBox(text.tr());
    box->setToolTip(tooltip.tr());
    checks_.push_back({box, text, tooltip});
    return box;
}

void TranslatedInputs::retranslate() const {
    for (const Caption& c : captions_) {
        // A column without a title label or a tooltip icon is passed over.
        if (QLabel* title = caption_title_label(c.column)) title->setText(c.title.tr());
        if (QLabel* icon = caption_tooltip_icon(c.column)) icon->setToolTip(c.tooltip.tr());
    }
    for (const Check& c : checks_) {
        c.box->setText(c.text.tr());
        c.box->setToolTip(c.tooltip.tr());
    }
    for (const Combo& c : combos_) {
        // Changing the text of the current item makes a combo box announce a new current text;
        // blocked, a language switch does not look like a choice by the user.
        const QSignalBlocker block(c.combo);
        // Texts are replaced in place, which keeps the selected index. Both bounds are needed
        // because the host may have added or removed items since the combo was made.
        for (int i = 0; i < c.combo->count() && i < int(c.items.size()); ++i) c.combo->setItemText(i, c.items[i].tr());
    }
}

}  // namespace velmora::ui
