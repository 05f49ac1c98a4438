// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/int_stepper_input.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>


namespace velmora {

namespace {

// A real bound or value as an int, saturating instead of overflowing.
int saturated_int(double v) {
    constexpr double LO = std::numeric_limits<int>::min();
    constexpr double HI = std::numeric_limits<int>::max();
    // Checked first, because clamp would pass NaN through and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, LO, HI)));
}

}  // namespace

// The base constructor cannot reach this class's update_text(), so the starting value is shown
// from here.
IntStepperInput::IntStepperInput(QWidget* parent) : StepperInputBase(true, parent) { update_text(); }

// Bounds round inward: a range of 0.5 to 9.7 allows 1 to 9.
int IntStepperInput::lower() const { return saturated_int(std::ceil(minimum())); }
int IntStepperInput::upper() const { return saturated_int(std::floor(maximum())); }

int IntStepperInput::clamped(double value) const {
    // The lower bound is applied last and wins where the range holds no whole number.
    const double v = std::min(double(upper()), value);
    return saturated_int(std::max(double(lower()), v));
}

void IntStepperInput::setValue(double value) {
    if (std::isnan(value)) return;
    value_ = clamped(std::trunc(value));
    update_text();
}

void IntStepperInput::update_text() { show_number(QString::number(value_)); }

void IntStepperInput::step_down() {
    // Calculated in double, so a step near the limits of int cannot overflow.
    store_and_announce(saturated_int(std::max(double(lower()), double(value_) - singleStep())));
}

void IntStepperInput::step_up() {
    store_and_announce(saturated_int(std::min(double(upper()), double(value_) + singleStep())));
}

void IntStepperInput::clamp_and_emit() {
    const std::optional<double> typed = read_finished_edit(lower());
    if (!typed) return;
    const int v = clamped(*typed);
    // A typed fraction counts as corrected too: 3.7 is stored as 3 and reported.
    if (double(v) != *typed) report_clamped();
    // Also unchanged: the field shows the value in use, not what was typed.
    if (v != value_)
        store_and_announce(v);
    else
        update_text();
}

int IntStepperInput::message_decimals() const { return 0; }

void IntStepperInput::store_and_announce(int value) {
    // Stored before the signals go out, so that slots reading value() get the new number.
    value_ = value;
    update_text();
    emit valueChanged(value_);
    emit StepperInputBase::valueChanged();
}

}  // namespace velmora
