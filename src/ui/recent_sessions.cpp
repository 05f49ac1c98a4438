// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recent_sessions.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace velmora {

namespace {
// Keeps the list of paths and the dialog folder as two separate entries in QSettings, read anew on
// every call. Changes read the list through recent_sessions(), which tidies it, then edit it and
// write it back whole. Clearing the list leaves the folder.
const char* const RECENT_KEY = "session/recent";
const char* const FOLDER_KEY = "session/folder";
}  // namespace

QStringList recent_sessions() {
    QStringList out;
    // Drops blanks, repeats and whatever exceeds the limit, keeping the first and thus newest;
    // whether the files still exist is not checked.
    for (const QString& p : QSettings().value(RECENT_KEY).toStringList())
        if (!p.isEmpty() && !out.contains(p) && out.size() < MAX_RECENT_SESSIONS) out << p;
    return out;
}

void remember_session(const QString& path) {
    // An absolute path lets removeAll() find the same file when it was first opened by a relative
    // one.
    const QString file = QFileInfo(path).absoluteFilePath();
    QStringList list = recent_sessions();
    list.removeAll(file);
    list.prepend(file);
    while (list.size() > MAX_RECENT_SESSIONS) list.removeLast();
    QSettings settings;
    settings.setValue(RECENT_KEY, list);
    settings.setValue(FOLDER_KEY, QFileInfo(file).absolutePath());
}

void forget_session(const QString& path) {
    QStringList list = recent_sessions();
    // Matches the exact stored text, so pass an entry as recent_sessions() returns it.
    list.removeAll(path);
    QSettings().setValue(RECENT_KEY, list);
}

void clear_recent_sessions() { QSettings().remove(RECENT_KEY); }

QString session_folder() {
    const QString stored = QSettings().value(FOLDER_KEY).toString();
    // The stored folder may have been deleted or unmounted since.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) return stored;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

}  // namespace velmora
