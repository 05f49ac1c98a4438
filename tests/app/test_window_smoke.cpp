// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>

#include "core/model/version.h"

// Starts the real window program headless, as a user would start it, and ends it the way a
// terminal or a desktop session does.

namespace {

constexpr int STAY_UP_MS = 2000;
constexpr int END_WITHIN_MS = 15000;

// The environment of a machine without a window system: no display, no platform chosen.
QProcessEnvironment without_display(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("XDG_CONFIG_HOME", home.path());
    return env;
}

}  // namespace

// The program's only arguments of its own print and end before Qt looks for a display, wherever
// they stand; the manual page is made from them on build machines without one.
TEST(WindowCommandLine, HelpAndVersionPrintWithoutADisplay) {
    const struct {
        QStringList args;
        QString begins;
    } cases[] = {
        {{"--help"}, "Usage: velmora [QT-OPTION]...\n"},
        {{"--version"}, QString("velmora %1\nCopyright (C) ").arg(velmora::VERSION)},
        {{"-platform", "offscreen", "--version"}, QString("velmora %1\n").arg(velmora::VERSION)},
    };
    for (const auto& c : cases) {
        const std::string name = c.args.join(' ').toStdString();
        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(without_display(home));
        app.start(VELMORA_APP_PATH, c.args);
        ASSERT_TRUE(app.waitForFinished(END_WITHIN_MS)) << name << ": still running";
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QString err = QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << name << "\n" << err.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << name << "\n" << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.startsWith(c.begins)) << name << ":\n" << out.toStdString();
        EXPECT_EQ(err, "") << name;
    }
}

// Every other argument still goes to Qt: without a display the window comes up only because
// -platform reached it.
TEST(WindowCommandLine, QtArgumentsStillReachQt) {
    QTemporaryDir home;
    QProcess app;
    app.setProcessEnvironment(without_display(home));
    app.start(VELMORA_APP_PATH, {"-platform", "offscreen"});
    ASSERT_TRUE(app.waitForStarted()) << app.errorString().toStdString();
    EXPECT_FALSE(app.waitForFinished(STAY_UP_MS))
        << "ended, code " << app.exitCode() << "\n"
        << app.readAllStandardOutput().toStdString() << app.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    const bool ended = app.waitForFinished(END_WITHIN_MS);
    if (!ended) app.kill();
    ASSERT_TRUE(ended) << "still running";
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardOutput().toStdString();
}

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
