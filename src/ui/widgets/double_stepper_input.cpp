// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/double_stepper_input.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "core/support/number_format.h"
#include "ui/widgets/number_text.h"

namespace velmora {

namespace {
// An edit counts as a change only beyond this, so that re-reading the shown text is no change.
constexpr double EDIT_CHANGE_TOLERANCE = 1e-9;
}  // namespace

// The call shows the starting value at once; inside a constructor it reaches this class's own
// update_text().
DoubleStepperInput::DoubleStepperInput(QWidget* parent) : StepperInputBase(false, parent) { update_text(); }

double DoubleStepperInput::clamped(double value) const {
    // The minimum is applied last and so wins should it lie above the maximum.
    return std::max(minimum(), std::min(maximum(), value));
}

// Adding 0.0 turns a negative zero into a plain one, so -0.001 at two decimals does not show a
// minus sign.
double DoubleStepperInput::rounded(double value) const { return round_half_even(value, decimals_) + 0.0; }

void DoubleStepperInput::setValue(double value) {
    // NaN compares false with everything, so clamped() would turn it into the maximum.
    if (std::isnan(value)) return;
    value_ = rounded(clamped(value));
    update_text();
}

void DoubleStepperInput::setDecimals(int decimals) { decimals_ = std::max(0, decimals); }

void DoubleStepperInput::update_text() { show_number(ui::fixed_text(value_, decimals_, false)); }

// Stops at the limit: from 0.5 with step 1 and minimum 0 the result is 0, not -0.5.
void DoubleStepperInput::step_down() { store_and_announce(rounded(std::max(minimum(), value_ - singleStep()))); }

void DoubleStepperInput::step_up() { store_and_announce(rounded(std::min(maximum(), value_ + singleStep()))); }

void DoubleStepperInput::clamp_and_emit() {
    const std::optional<double> typed = read_finished_edit(minimum());
    if (!typed) return;
    const double v = clamped(*typed);
    if (v != *typed) report_clamped();
    // Stored as typed: the decimals only govern what is shown.
    if (std::abs(v - value_) > EDIT_CHANGE_TOLERANCE)
        store_and_announce(v);
    else
        update_text();
}

int DoubleStepperInput::message_decimals() const { return decimals_; }

void DoubleStepperInput::store_and_announce(double value) {
    // Stored and shown before the signals go out, so a slot that calls value() gets the new
    // number.
    value_ = value;
    update_text();
    emit valueChanged(value_);
    emit StepperInputBase::valueChanged();
}

}  // namespace velmora
