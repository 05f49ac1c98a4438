// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the window's parts as a user meets them: widgets by their object name, the progress
// dialog while it is on screen.

#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <QWidget>

#include "ui/widgets/optimization_progress_dialog.h"

namespace velmora::test {

// The descendant of `root` with this object name; a test failure when there is none.
template <typename T>
T* find_named(const QObject* root, const QString& name) {
    T* found = root->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no " << name.toStdString();
    return found;
}

// The progress dialog of a run going on over `window`, or null when none is shown (a closed
// one may wait for its deletion).
inline OptimizationProgressDialog* shown_progress_dialog(const QWidget* window) {
    for (auto* dialog : window->findChildren<OptimizationProgressDialog*>())
        if (!dialog->isHidden()) return dialog;
    return nullptr;
}

}  // namespace velmora::test
