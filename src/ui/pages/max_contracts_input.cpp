// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/max_contracts_input.h"

#include "core/model/setting_ranges.h"
#include "core/scanner/ib_scanner.h"
#include "ui/widgets/int_stepper_input.h"

namespace velmora {

namespace {
// Makes the integer stepper for the contract cap from the shared setting range and default.
constexpr int MAX_CONTRACTS_STEP = 50;
}  // namespace

// Without a parent the stepper has no owner until the caller places it in a layout or widget.
IntStepperInput* new_max_contracts_stepper(QWidget* parent) {
    auto* s = new IntStepperInput(parent);
    s->setRange(setting::MAX_CONTRACTS.min, setting::MAX_CONTRACTS.max);
    s->setSingleStep(MAX_CONTRACTS_STEP);
    s->setValue(DEFAULT_MAX_CONTRACTS);
    apply_compact_stepper_style(s);
    return s;
}

}  // namespace velmora
