// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the window's menu entries the way a user does: by their text.

#include <QAction>
#include <QMenu>
#include <QString>

#include "ui/main_window.h"
#include "ui/menu_mnemonics.h"

namespace velmora::test {

// The entry with this text in a submenu of the Settings menu (the language entries).
inline QAction* language_action(MainWindow& w, const QString& text) {
    for (QAction* a : w.settings_menu()->actions())
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                if (without_mnemonic(sub->text()) == text) return sub;
    return nullptr;
}

}  // namespace velmora::test
