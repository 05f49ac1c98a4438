// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/resources.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <mutex>

namespace velmora {

namespace {
// Finds the folder that relative resource paths start from. A folder given to set_resource_folder
// wins; otherwise the place is worked out from the executable's path on first need and kept for
// the rest of the run. g_mutex guards the override in its readers and its writer.
std::mutex g_mutex;
QString g_override;

QString executable_folder() {
    std::error_code ec;
    // Linux's link to the running binary; if it can't be read, the current directory stands in.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return QStringLiteral(".");
    return QString::fromStdString(exe.parent_path().string());
}

const ResourceLocation& own_location() {
    static const ResourceLocation location = locate_resources(executable_folder());
    return location;
}
}  // namespace

ResourceLocation locate_resources(const QString& executable_folder) {
    const QDir beside(executable_folder);
    if (QFileInfo(beside.filePath("i18n")).isDir()) return {executable_folder, false};
    const QString data = QDir::cleanPath(beside.filePath(QStringLiteral(VELMORA_DATA_FROM_BIN)));
    if (QFileInfo(data).isDir()) return {data, true};
    return {executable_folder, false};
}

QString resource_folder() {
    std::lock_guard lock(g_mutex);
    // Empty means no override, so setting an empty folder brings back the executable's own
    // location.
    if (!g_override.isEmpty()) return g_override;
    return own_location().folder;
}

QString resource_path(const QString& relative) { return resource_folder() + "/" + relative; }

bool resources_installed() {
    std::lock_guard lock(g_mutex);
    return g_override.isEmpty() && own_location().installed;
}

void set_resource_folder(const QString& folder) {
    std::lock_guard lock(g_mutex);
    g_override = folder;
}

}  // namespace velmora
