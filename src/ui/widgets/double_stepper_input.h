// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stepper holding a real number shown with a fixed number of decimals (starts at 0.00 in the
// range 0 to 99, step 1, two decimals). It reads decimal commas and both thousands conventions.

#include "ui/widgets/stepper_input_base.h"

namespace velmora {

class DoubleStepperInput : public StepperInputBase {
    Q_OBJECT
public:
    explicit DoubleStepperInput(QWidget* parent = nullptr);

    double value() const { return value_; }
    // Clamped and rounded to the decimals; shown, not announced. NaN is ignored.
    void setValue(double value);
    int decimals() const { return decimals_; }
    // At least 0; shows from the next refresh on, the value is not rounded anew.
    void setDecimals(int decimals);

signals:
    void valueChanged(double value);

protected:
    void update_text() override;
    void step_down() override;
    void step_up() override;
    void clamp_and_emit() override;
    int message_decimals() const override;

private:
    double clamped(double value) const;
    double rounded(double value) const;
    void store_and_announce(double value);

    double value_ = 0.0;
    int decimals_ = 2;
};

}  // namespace velmora
