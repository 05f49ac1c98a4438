// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session files opened or saved last, newest first, kept in the user settings, and the
// folder the file dialogs start in.

#include <QString>
#include <QStringList>

namespace velmora {

inline constexpr int MAX_RECENT_SESSIONS = 8;

QStringList recent_sessions();
// Puts the file first (once) and remembers its folder for the next dialog.
void remember_session(const QString& path);
void forget_session(const QString& path);
void clear_recent_sessions();
// The folder of the last session opened or saved, else the user's documents folder.
QString session_folder();

}  // namespace velmora
