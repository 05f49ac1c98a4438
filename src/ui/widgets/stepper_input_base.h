// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A numeric input made of a text field and "−" / "+" buttons. The widget keeps the value itself,
// clamps it to a range, steps it by a fixed amount and shows it between an optional prefix and
// suffix. IntStepperInput and DoubleStepperInput hold the value; this base builds the layout and
// keeps range, step and affixes. Style sheets address the parts by their object names:
// stepperInput, stepperLineEdit, stepperSep, stepperMinus, stepperPlus.

#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QTimer;

namespace velmora {

class StepperInputBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int FIXED_HEIGHT = 32;
    static constexpr int BUTTON_WIDTH = 28;

    // Both rewrite the field's text.
    void setPrefix(const QString& prefix);
    void setSuffix(const QString& suffix);
    // Bounds only: the value is neither clamped nor shown anew until the next step, edit or setValue.
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setSingleStep(double step);

    QString prefix() const { return prefix_; }
    QString suffix() const { return suffix_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    double singleStep() const { return step_; }
    QLineEdit* line_edit() const { return edit_; }
    // Why the last finished edit was refused or corrected, while the field shows its mark.
    QString notice() const;
    // The value shown again, in the notation the window now shows numbers in.
    void retranslate_ui() { update_text(); }

    // How long a refused or corrected edit keeps its mark.
    static constexpr int NOTICE_MS = 4000;

signals:
    // Every change by the buttons or by an edit; the subclasses also emit it with the value.
    void valueChanged();
    // A finished edit was refused or replaced by a bound: why, and the allowed range.
    void notice_shown(const QString& message);
    // An edit reads as a number again: a notice it gave is out of date.
    void notice_cleared();

protected:
    // `integer`: the field takes whole numbers only.
    StepperInputBase(bool integer, QWidget* parent);

    virtual void update_text() = 0;
    virtual void step_down() = 0;
    virtual void step_up() = 0;
    // Reads the finished edit, clamps it, and stores and announces it when it changed.
    virtual void clamp_and_emit() = 0;

    // Puts prefix, number and suffix into the field without the field reporting an edit.
    void show_number(const QString& number);
    // The finished edit as a value, `empty_value` for an emptied field. Nothing when the text is
    // the one shown (no edit) or is refused: then the field shows the value in use again and
    // says why it was refused.
    std::optional<double> read_finished_edit(double empty_value);
    // Tells that the typed value was outside the range and the bound is used instead.
    void report_clamped();
    // Decimals of the bounds as a message names them.
    virtual int message_decimals() const = 0;

private:
    void show_notice(const QString& message);
    // While typing: letters are named at once; a readable text retracts the notice.
    void check_edit();
    QString allowed_range_text() const;

    double minimum_ = 0.0;
    double maximum_ = 99.0;
    double step_ = 1.0;
    QString prefix_;
    QString suffix_;
    QLineEdit* edit_ = nullptr;
    QPushButton* minus_ = nullptr;
    QPushButton* plus_ = nullptr;
    QTimer* notice_timer_ = nullptr;
    const bool integer_;
    QString shown_text_;  // what the field showed last; finishing with it unchanged is no edit
    QString finished_text_;
};

// The flat grey look that the settings panels give their steppers.
inline constexpr const char* COMPACT_STEPPER_STYLE =
    "QWidget#stepperInput { background: #f0f0f0; border: 1px solid #e0e0e0; border-radius: 2px; }"
    "QWidget#stepperInput QLineEdit#stepperLineEdit { background: #f0f0f0; border: none; color: #4a4a4a; }"
    "QWidget#stepperInput QPushButton#stepperMinus, QWidget#stepperInput QPushButton#stepperPlus"
    " { background: #f0f0f0; border: none; color: #4a4a4a; }";

void apply_compact_stepper_style(StepperInputBase* stepper);

}  // namespace velmora
