// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts velmora-tws-sim on a free loopback port for one test and stops it afterwards.

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFile>

#include <string>

namespace velmora::test {

// Sanitized builds run several times slower, and on a loaded machine the simulator then reads its
// client's messages late and in bursts; the runs that check TWS's message rate, or time limits
// against large answers, give them more real time per simulated second.
inline double rate_checked_scale(double scale) {
#ifdef VELMORA_SANITIZED
    constexpr double SANITIZER_SLOWDOWN = 10.0;
    return scale * SANITIZER_SLOWDOWN;
#else
    return scale;
#endif
}

class SimProcess {
public:
    // `market_json`: contents of a market file, or empty for the built-in market; `extra`: more
    // command-line options, e.g. {"--market-closed"}.
    explicit SimProcess(double time_scale, const QByteArray& market_json = {}, const QStringList& extra = {}) {
        QStringList args{"--port", "0", "--time-scale", QString::number(time_scale)};
        args << extra;
        if (!market_json.isEmpty()) {
            const QString path = dir_.filePath("market.json");
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(market_json);
            args << "--market" << path;
        }
        process_.start(VELMORA_TWS_SIM_PATH, args);
        QElapsedTimer t;
        t.start();
        const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        while (port_ == 0 && t.elapsed() < 10000 && process_.state() != QProcess::NotRunning) {
            process_.setReadChannel(QProcess::StandardOutput);
            process_.waitForReadyRead(200);
            stdout_ += process_.readAllStandardOutput();
            const auto m = listening.match(QString::fromUtf8(stdout_));
            if (m.hasMatch()) port_ = m.captured(1).toInt();
        }
    }
    ~SimProcess() { stop(); }

    int port() const { return port_; }

    // Waits (at most 10 s) until the simulator has logged `n` closed sessions and returns the
    // summary line of the n-th (from "closed:"), leaving the simulator running.
    std::string session_summary(int n) {
        QElapsedTimer t;
        t.start();
        while (log_.count("closed:") < n && t.elapsed() < 10000) {
            process_.setReadChannel(QProcess::StandardError);
            process_.waitForReadyRead(50);
            log_ += process_.readAllStandardError();
        }
        qsizetype at = -1;
        for (int i = 0; i < n; ++i)
            if ((at = log_.indexOf("closed:", at + 1)) < 0) return "(no session summary)";
        const qsizetype end = log_.indexOf('\n', at);
        return log_.mid(at, end < 0 ? -1 : end - at).toStdString();
    }

    // Waits until the simulator has logged `sessions` closed sessions, then stops it and returns
    // its log.
    std::string stop_after_sessions(int sessions) {
        QElapsedTimer t;
        t.start();
        while (log_.count("closed:") < sessions && t.elapsed() < 10000) {
            process_.setReadChannel(QProcess::StandardError);
            process_.waitForReadyRead(100);
            log_ += process_.readAllStandardError();
        }
        stop();
        return log_.toStdString();
    }

private:
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(5000);
        log_ += process_.readAllStandardError();
    }

    QTemporaryDir dir_;
    QProcess process_;
    QByteArray stdout_;
    QByteArray log_;
    int port_ = 0;
};

}  // namespace velmora::test
