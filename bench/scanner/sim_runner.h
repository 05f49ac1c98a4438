// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// velmora-tws-sim as a child of a benchmark: started on a free port in real seconds, with an
// optional market file, and read for the summary line of each session it closed.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>

namespace velmora::bench {

inline constexpr int SIM_START_MS = 10000;

class Simulator {
public:
    explicit Simulator(const QString& path, const QByteArray& market_json = {}) {
        QStringList args{"--port", "0", "--time-scale", "1"};
        if (!market_json.isEmpty()) {
            const QString file = dir_.filePath("market.json");
            QFile f(file);
            if (f.open(QIODevice::WriteOnly)) f.write(market_json);
            args << "--market" << file;
        }
        process_.start(path, args);
        QElapsedTimer t;
        t.start();
        const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        QByteArray out;
        while (port_ == 0 && t.elapsed() < SIM_START_MS && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(100);
            out += process_.readAllStandardOutput();
            const auto m = listening.match(QString::fromUtf8(out));
            if (m.hasMatch()) port_ = m.captured(1).toInt();
        }
    }
    ~Simulator() {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    // The summary line of the session that closed last.
    std::string last_session() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < SIM_START_MS) {
            log_ += process_.readAllStandardError();
            const qsizetype at = log_.lastIndexOf("closed:");
            if (at > seen_) {
                const qsizetype end = log_.indexOf('\n', at);
                if (end > 0) {
                    seen_ = at;
                    return log_.mid(at, end - at).toStdString();
                }
            }
            process_.waitForReadyRead(50);
        }
        return "(no session summary)";
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray log_;
    qsizetype seen_ = -1;
    int port_ = 0;
};

}  // namespace velmora::bench
