// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A stepper holding a whole number (starts at 0 in the range 0 to 99, step 1).

#include "ui/widgets/stepper_input_base.h"

namespace velmora {

class IntStepperInput : public StepperInputBase {
    Q_OBJECT
public:
    explicit IntStepperInput(QWidget* parent = nullptr);

    int value() const { return value_; }
    // Truncated toward zero and clamped to the range; shown, not announced.
    void setValue(double value);

signals:
    void valueChanged(int value);

protected:
    void update_text() override;
    void step_down() override;
    void step_up() override;
    void clamp_and_emit() override;
    int message_decimals() const override;

private:
    int lower() const;
    int upper() const;
    int clamped(double value) const;
    void store_and_announce(int value);

    int value_ = 0;
};

}  // namespace velmora
