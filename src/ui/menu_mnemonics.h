// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Alt + letter for the menus, in whatever language their texts are: the letters are chosen from
// the texts each time they are set, so no translation has to carry them.

#include <QList>
#include <QString>

class QAction;

namespace velmora {

// Gives each entry of one menu level (a menu bar's titles, or a menu's entries) a letter no entry
// before it has: a word's first letter where one is free, else any letter or digit of the text.
// Entries that have one keep it; separators and entries without a free letter get none.
void assign_mnemonics(const QList<QAction*>& entries);

// The text as the user reads it: without the mnemonic marker, "&&" as "&".
QString without_mnemonic(const QString& text);

}  // namespace velmora
