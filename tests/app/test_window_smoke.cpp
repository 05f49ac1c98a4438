// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

// Starts the real window program headless, as a user would start it, and ends it the way a
// terminal or a desktop session does.

namespace {

constexpr int STAY_UP_MS = 2000;
constexpr int END_WITHIN_MS = 15000;

}  // namespace

TEST(WindowSmoke, StaysUpAndEndsCleanlyOnATerminationSignal) {
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT (Ctrl+C)", SIGINT}};
    for (const auto& c : cases) {
        QTemporaryDir home;  // a settings folder of its own, never the user's
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home.path());
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(VELMORA_APP_PATH, {});
        ASSERT_TRUE(app.waitForStarted()) << c.name << ": " << app.errorString().toStdString();

        EXPECT_FALSE(app.waitForFinished(STAY_UP_MS))
            << c.name << ": ended within two seconds, code " << app.exitCode() << "\n"
            << app.readAllStandardOutput().toStdString() << app.readAllStandardError().toStdString();
        ASSERT_EQ(app.state(), QProcess::Running) << c.name;

        ::kill(static_cast<pid_t>(app.processId()), c.signal);
        const bool ended = app.waitForFinished(END_WITHIN_MS);
        if (!ended) app.kill();
        ASSERT_TRUE(ended) << c.name << ": still running";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << c.name;
        EXPECT_EQ(app.exitCode(), 0) << c.name << "\n"
                                     << app.readAllStandardOutput().toStdString()
                                     << app.readAllStandardError().toStdString();
    }
}
