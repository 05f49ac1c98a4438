// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/support/error_log.h"
#include "core/support/resources.h"

using namespace velmora;

TEST(Resources, FoundBesideTheProgramOrInTheInstallLayout) {
    const struct {
        const char* name;
        QStringList folders;  // made below a fresh root; the program lies in <root>/bin
        const char* expected;
        bool installed;
    } cases[] = {
        {"build folder", {"bin/i18n"}, "bin", false},
        {"installed", {"bin", "share/velmora/i18n"}, "share/velmora", true},
        {"installed, without translations", {"bin", "share/velmora"}, "share/velmora", true},
        {"both: the copy beside the program wins", {"bin/i18n", "share/velmora/i18n"}, "bin", false},
        {"neither", {"bin"}, "bin", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        for (const QString& folder : c.folders) QDir(root.path()).mkpath(folder);
        const ResourceLocation found = locate_resources(root.path() + "/bin");
        EXPECT_EQ(QDir(found.folder).canonicalPath(), QDir(root.path() + "/" + c.expected).canonicalPath()) << c.name;
        EXPECT_EQ(found.installed, c.installed) << c.name;
    }
}

namespace {

constexpr uid_t NOBODY = 65534;

// Runs `body` in a child process that obeys permission bits: root writes into read-only
// folders, so as root the child gives up root first. Returns the child's exit code.
int run_without_root(const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(3);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr auto READ_ONLY = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                           QFile::ReadOther | QFile::ExeOther;

// Opens a folder that root made to the child: readable by all, and writable by the child when
// asked (as root by handing it over, since the child will not be root).
void prepare_folder(const QString& path, bool child_writes) {
    QFile::setPermissions(path, READ_ONLY | (child_writes ? QFile::WriteOwner : QFile::Permissions()));
    if (child_writes && geteuid() == 0) {
        ASSERT_EQ(chown(path.toLocal8Bit().constData(), NOBODY, NOBODY), 0) << path.toStdString();
    }
}

}  // namespace

// The log stays beside the program while it can write there; from a read-only folder it goes to
// the user's data folder (XDG_DATA_HOME/<organisation>/<application>) instead of nowhere.
TEST(ErrorLog, FromAReadOnlyResourceFolderTheEntryGoesToTheUsersDataFolder) {
    const struct {
        const char* name;
        bool folder_writable;
    } cases[] = {{"writable resource folder", true}, {"read-only resource folder", false}};
    const bool had_data_home = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray saved_data_home = qgetenv("XDG_DATA_HOME");
    for (const auto& c : cases) {
        QTemporaryDir base;
        const QString resources = base.path() + "/resources";
        const QString data_home = base.path() + "/data";
        QDir().mkpath(resources);
        QDir().mkpath(data_home);
        QFile::setPermissions(base.path(), READ_ONLY | QFile::WriteOwner);
        ASSERT_NO_FATAL_FAILURE(prepare_folder(data_home, true));
        ASSERT_NO_FATAL_FAILURE(prepare_folder(resources, c.folder_writable));

        qputenv("XDG_DATA_HOME", data_home.toLocal8Bit());
        set_resource_folder(resources);
        const int code = run_without_root([] {
            append_error_log("test entry\n");
            return true;
        });
        set_resource_folder(QString());
        EXPECT_EQ(code, 0) << c.name;

        const QString beside = resources + "/" + ERROR_LOG_NAME;
        const QString in_data = data_home + "/VelmoraTests/VelmoraTests/" + ERROR_LOG_NAME;
        const QString expected = c.folder_writable ? beside : in_data;
        const QString unexpected = c.folder_writable ? in_data : beside;
        QFile log(expected);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name << ": nothing in " << expected.toStdString();
        EXPECT_TRUE(log.readAll().contains("test entry")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(unexpected)) << c.name << ": also " << unexpected.toStdString();
    }
    if (!had_data_home) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", saved_data_home);
    }
}
