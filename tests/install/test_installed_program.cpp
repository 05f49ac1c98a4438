// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>

#include "core/model/version.h"

// The installed velmora, started from the prefix that the install.layout test laid out, as a
// user starts it: no build folder beside it, settings and data in the user's folders. Its window
// is read through the text probe plugin, which Qt loads into it on request.

namespace {

// Generous: a sanitizer build on a busy machine takes many seconds to build its pages, and the
// waits end as soon as the program is there or gone.
constexpr int SHOWN_WITHIN_MS = 60000;
constexpr int END_WITHIN_MS = 60000;
const QString PREFIX = VELMORA_INSTALL_PREFIX;
const QString RESOURCES = PREFIX + "/" + VELMORA_INSTALL_DATADIR;

class InstalledVelmora : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(PREFIX + "/bin/velmora").isExecutable())
            << "no installed velmora in " << PREFIX.toStdString() << ": run through ctest, whose "
            << "install.layout test installs it first";
    }

    QString config_home() const { return home_.path() + "/config"; }
    QString data_home() const { return home_.path() + "/data"; }

    void store_language(const QString& language) const {
        QSettings settings(config_home() + "/Velmora/Velmora.conf", QSettings::IniFormat);
        settings.setValue("app/language", language);
    }

    // Starts the program and waits until the probe has printed the window's texts.
    void start(QProcess& app, bool with_error) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", config_home());
        env.insert("XDG_DATA_HOME", data_home());
        env.insert("QT_PLUGIN_PATH", VELMORA_PROBE_PLUGIN_DIR);
        env.insert("QT_QPA_GENERIC_PLUGINS", "velmoratextprobe");
        if (with_error) env.insert("VELMORA_PROBE_THROW", "1");
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(PREFIX + "/bin/velmora", {});
        ASSERT_TRUE(app.waitForStarted()) << app.errorString().toStdString();
        QDeadlineTimer deadline(SHOWN_WITHIN_MS);
        while (!output_.contains("probe-done\n") && app.state() == QProcess::Running && !deadline.hasExpired()) {
            app.waitForReadyRead(int(deadline.remainingTime()));
            output_ += QString::fromUtf8(app.readAll());
        }
        ASSERT_TRUE(output_.contains("probe-done\n")) << "the window did not show:\n" << output_.toStdString();
    }

    // Ends it as a desktop session does and expects a clean exit.
    void end(QProcess& app) {
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        const bool ended = app.waitForFinished(END_WITHIN_MS);
        if (!ended) app.kill();
        output_ += QString::fromUtf8(app.readAll());
        ASSERT_TRUE(ended) << "still running";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << output_.toStdString();
    }

    bool shows(const QString& text) const { return output_.contains("probe-text: " + text + "\n"); }
    QString style_sheet() const {
        const qsizetype start = output_.indexOf("probe-style: ");
        return start < 0 ? QString() : output_.mid(start).section('\n', 0, 0).mid(13);
    }

    QTemporaryDir home_;
    QString output_;
};

// Takes the write bits off a folder for the life of a test.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : file_(path), saved_(file_.permissions()) {
        file_.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                             QFile::ReadOther | QFile::ExeOther);
    }
    ~ReadOnlyFolder() { file_.setPermissions(saved_); }

private:
    QFile file_;
    QFile::Permissions saved_;
};

}  // namespace

// Menu titles are lookup keys: their German texts exist only in the installed de.json, so
// German menus show that the program found its translations in the install layout.
TEST_F(InstalledVelmora, StartsInTheStoredLanguageWithItsInstalledTranslations) {
    const struct {
        const char* language;
        QStringList expected;
        QStringList absent;
    } cases[] = {
        {"de", {"Datei", "Einstellungen", "Hilfe"}, {"File", "Settings"}},
        {"en", {"File", "Settings", "Help"}, {"Datei", "Einstellungen"}},
    };
    for (const auto& c : cases) {
        output_.clear();
        store_language(c.language);
        QProcess app;
        ASSERT_NO_FATAL_FAILURE(start(app, false)) << c.language;
        for (const QString& text : c.expected) EXPECT_TRUE(shows(text)) << c.language << ": no " << text.toStdString();
        for (const QString& text : c.absent) EXPECT_FALSE(shows(text)) << c.language << ": " << text.toStdString();
        ASSERT_NO_FATAL_FAILURE(end(app)) << c.language;
    }
}

// An installed program never writes beside itself: the system folder is read-only for a user,
// and a log left there by root would outlive the package. (As root the permission bits alone
// would not stop the write; the program does not try it in the install layout at all.)
TEST_F(InstalledVelmora, AnUnhandledErrorIsLoggedInTheUsersDataFolder) {
    store_language("en");
    ReadOnlyFolder read_only(RESOURCES);
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(start(app, true));
    QDeadlineTimer deadline(SHOWN_WITHIN_MS);
    while (!output_.contains("text probe: deliberate error") && !deadline.hasExpired() &&
           app.state() == QProcess::Running) {
        app.waitForReadyRead(int(deadline.remainingTime()));
        output_ += QString::fromUtf8(app.readAll());
    }
    ASSERT_TRUE(output_.contains("Unbehandelte Exception:\n")) << output_.toStdString();
    EXPECT_EQ(app.state(), QProcess::Running) << "the error ended the program";
    ASSERT_NO_FATAL_FAILURE(end(app));

    QFile log(data_home() + "/Velmora/Velmora/error_log.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString() << " was not written";
    const QByteArray entry = log.readAll();
    EXPECT_EQ(entry.count("Timestamp: "), 1) << entry.toStdString();
    EXPECT_TRUE(entry.contains("std::runtime_error: text probe: deliberate error")) << entry.toStdString();
    EXPECT_FALSE(QFileInfo::exists(RESOURCES + "/error_log.txt"));
}

// The installed style folder is where a replacement look goes; its arrow references point into
// that folder. Without a style file the built-in look applies.
TEST_F(InstalledVelmora, UsesAStyleFileInTheInstalledStyleFolder) {
    const QString styles = RESOURCES + "/ui/styles";
    {
        QProcess app;
        ASSERT_NO_FATAL_FAILURE(start(app, false));
        EXPECT_TRUE(style_sheet().contains("QListWidget[sidebar=\"true\"]")) << style_sheet().toStdString();
        ASSERT_NO_FATAL_FAILURE(end(app));
    }
    struct RemoveAfterwards {
        QStringList files;
        ~RemoveAfterwards() {
            for (const QString& f : files) QFile::remove(f);
        }
    } added{{styles + "/modern.qss", styles + "/arrow_up.png"}};
    QFile sheet(styles + "/modern.qss");
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly)) << sheet.fileName().toStdString();
    sheet.write("QLabel { color: #123456; } QSpinBox::up-arrow { image: url(ui/styles/arrow_up.png); }");
    sheet.close();
    QFile arrow(styles + "/arrow_up.png");
    ASSERT_TRUE(arrow.open(QIODevice::WriteOnly));
    arrow.close();

    output_.clear();
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(start(app, false));
    const QString expected = "QLabel { color: #123456; } QSpinBox::up-arrow { image: url(file://" +
                             QFileInfo(styles).canonicalFilePath() + "/arrow_up.png); }";
    EXPECT_EQ(style_sheet().toStdString(), expected.toStdString());
    ASSERT_NO_FATAL_FAILURE(end(app));
}

// Every installed program names its version and licence, the window program without a display
// (the manual pages are made from this, and a user quotes it in a report).
TEST(InstalledPrograms, PrintTheirVersionAndLicence) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    for (const QString program : {"velmora", "velmora-cli", "velmora-tws-sim"}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(PREFIX + "/bin/" + program, {"--version"});
        ASSERT_TRUE(p.waitForFinished(END_WITHIN_MS)) << program.toStdString() << ": still running";
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        EXPECT_EQ(lines.value(0), program + " " + velmora::VERSION);
        EXPECT_TRUE(lines.value(2).startsWith("License GPL-3.0-or-later")) << lines.join('\n').toStdString();
    }
}
