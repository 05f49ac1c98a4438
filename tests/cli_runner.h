// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs velmora-cli as a user would (the test target defines VELMORA_CLI_PATH) and collects
// its exit code and both output streams.

#include <QByteArray>
#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace velmora::test {

struct CliResult {
    int code;
    QByteArray out;
    QByteArray err;
    QJsonObject json() const { return QJsonDocument::fromJson(out).object(); }
};

// `input` is written to the command's standard input, which is then closed.
inline CliResult cli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(VELMORA_CLI_PATH, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The day `days` after today, as the JSON forms write dates: options in tests expire in the future.
inline QString days_from_today(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }

}  // namespace velmora::test
