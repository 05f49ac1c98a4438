#include "core/support/resources.h"

#include <filesystem>
#include <mutex>

namespace velmora {

namespace {
std::mutex g_mutex;
QString g_override;

QString executable_folder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return QStringLiteral(".");
    return QString::fromStdString(exe.parent_path().string());
}
}  // namespace

QString resource_folder() {
    std::lock_guard lock(g_mutex);
    if (!g_override.isEmpty()) return g_override;
    static const QString folder = executable_folder();
    return folder;
}

QString resource_path(const QString& relative) { return resource_folder() + "/" + relative; }

void set_resource_folder(const QString& folder) {
    std::lock_guard lock(g_mutex);
    g_override = folder;
}

}  // namespace velmora
