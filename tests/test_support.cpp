// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>

#include <memory>

#include "core/support/resources.h"

namespace velmora::test {

namespace {
// Keeps a test process away from the user's own files and lets a test swap the resource folder.
// init_test_environment() creates one temporary folder, holds it here and directs QSettings and
// the data folder into it. settings_folder() is empty until then. The folder is deleted with this
// pointer's object, normally at process exit.
std::unique_ptr<QTemporaryDir> g_settings_dir;
}

QString settings_folder() { return g_settings_dir ? g_settings_dir->path() : QString(); }

void init_test_environment() {
    // A platform chosen by the caller wins; otherwise windows need no display. It takes effect
    // only if set before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never touch the user's real settings.
    g_settings_dir = std::make_unique<QTemporaryDir>();
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g_settings_dir->path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, g_settings_dir->path());
    QCoreApplication::setOrganizationName("VelmoraTests");
    QCoreApplication::setApplicationName("VelmoraTests");
    // Nor the user's data folder (the history database), also in the programs a test starts.
    qputenv("XDG_DATA_HOME", QDir(g_settings_dir->path()).filePath("data").toLocal8Bit());
}

ScopedResourceFolder::ScopedResourceFolder() { set_resource_folder(dir_.path()); }
ScopedResourceFolder::~ScopedResourceFolder() { set_resource_folder(QString()); }

void ScopedResourceFolder::write(const QString& relative, const QByteArray& content) const {
    const QString full = dir_.path() + "/" + relative;
    // Opening a file for writing does not create missing folders, so they come first.
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

std::optional<std::string> fixed_text(const std::optional<Message>& message) {
    if (!message) return std::nullopt;
    return render_message(*message);
}

}  // namespace velmora::test
