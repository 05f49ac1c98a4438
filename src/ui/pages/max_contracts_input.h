// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Max. contracts" stepper of the scanner tile and the quick page: how many contracts a live
// scan quotes at most, in the range the command line and session files keep to.

#include <utility>

class QWidget;

namespace velmora {

class IntStepperInput;

// Caption (a text key with its German default) and tooltip (a lookup key with its English default).
inline constexpr std::pair<const char*, const char*> MAX_CONTRACTS_CAPTION{"Max. contracts", "Max. Kontrakte"};
inline constexpr std::pair<const char*, const char*> MAX_CONTRACTS_TOOLTIP{
    "scanner.max_contracts_tooltip",
    "Most contracts a scan asks quotes for. Contracts beyond it get none; the status line names their "
    "tickers. More contracts take longer."};

// At the default cap, stepping by 50, with the compact look of the settings panels.
IntStepperInput* new_max_contracts_stepper(QWidget* parent = nullptr);

}  // namespace velmora
