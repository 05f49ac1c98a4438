// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/window_state.h"

#include <QAction>

namespace velmora {

WindowState::WindowState(QAction* testmode_action_, QStatusBar* status_, QObject* parent)
    : QObject(parent), testmode_action(testmode_action_), status(status_) {}

bool WindowState::test_mode() const { return testmode_action && testmode_action->isChecked(); }

void WindowState::begin_run() {
    if (++runs_ == 1) emit run_active_changed(true);
}

void WindowState::end_run() {
    if (runs_ == 0) return;
    if (--runs_ == 0) emit run_active_changed(false);
}

}  // namespace velmora
