// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the live scan as a user meets it: the whole `velmora-cli scan` process against
// `velmora-tws-sim --time-scale 1` (real seconds, the simulator's default market and latencies),
// each case run several times. Prints every run's wall time, when the progress reached each
// step, the scan's own time per phase (summary "phase_seconds", where the scan reports it) and
// what the simulator counted (messages in one second, refusals), then the median per case.
//
//   bench_scan_live [--runs 3] [--case three|twelve|cap|all] [--cli PATH]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sim_process.h"

using velmora::test::SimProcess;

namespace {

// Runs the scan command as a child process, one run after another, against a single simulator that
// serves all cases. run_once follows the child's stderr to time the progress steps and parses its
// stdout as JSON once it has ended. main gives each run the next client id and session number, the
// latter being the key to the simulator's own count for that run. It then gathers wall times and
// phases per case for the medians.
constexpr int DEFAULT_RUNS = 3;
// Ten minutes; a scan still running then is killed, and its wall time still enters the median.
constexpr int SCAN_LIMIT_MS = 600000;
constexpr int CLIENT_ID_BASE = 4100;

// The target is only printed beside the case; no result is checked against it.
struct Case {
    const char* name;
    const char* tickers;
    QStringList extra;
    double target_seconds;
};

// The cases "twelve" and "cap" scan the same tickers; they differ in that "cap" leaves the
// contract limit at the command's default.
const Case CASES[] = {
    {"three", "KO,T,MO", {}, 12.0},
    {"twelve", "AAPL,MSFT,INTC,KO,T,MO,JNJ,PFE,XOM,VZ,PG,WMT", {"--max-contracts", "1000"}, 40.0},
    {"cap", "AAPL,MSFT,INTC,KO,T,MO,JNJ,PFE,XOM,VZ,PG,WMT", {}, 40.0},
};

// Progress steps whose first arrival is timed, by a piece of their text.
const std::pair<const char*, const char*> STEPS[] = {
    {"connected", "Verbindung hergestellt"},
    {"qualified", "Optionen gefunden, lade Marktdaten"},
    {"quotes", "Verarbeite Marktdaten"},
    {"open interest", "Lade Open Interest"},
    {"done", "Optionen geladen"},
};

// A step whose text did not appear has no entry in steps, so look it up with count before at.
struct Run {
    double wall = 0.0;
    std::map<std::string, double> steps;   // step -> seconds from the start
    std::map<std::string, double> phases;  // the scan's own phase_seconds
    int n_qualified = 0;
    int n_with_market_data = 0;
    std::string sim_line;
};

// Takes a copy, so the caller's order survives. An even count yields the upper middle value: of
// four, the third.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Run run_once(const QString& cli, SimProcess& sim, const Case& c, int client_id, int session) {
    QProcess scan;
    QStringList args{"scan", "--tickers", c.tickers, "--port", QString::number(sim.port()), "--client-id",
                     QString::number(client_id)};
    args << c.extra;
    Run r;
    QElapsedTimer t;
    t.start();
    scan.start(cli, args);
    QByteArray err, pending;
    while (scan.state() != QProcess::NotRunning || scan.bytesAvailable() > 0) {
        // Waits at most 20 ms per round, so the time limit is checked even when the child stays
        // silent.
        scan.waitForReadyRead(20);
        scan.setReadChannel(QProcess::StandardError);
        pending += scan.readAllStandardError();
        // Taken once per read: lines that arrive together get the same time.
        const double now = t.elapsed() / 1000.0;
        qsizetype nl;
        // Only complete lines are taken; the rest stays in pending, so neither a step's text nor a
        // UTF-8 character is cut between two reads.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            for (const auto& [step, text] : STEPS)
                if (line.contains(QString::fromUtf8(text)) && !r.steps.count(step)) r.steps[step] = now;
        }
        if (t.elapsed() > SCAN_LIMIT_MS) {
            scan.kill();
            break;
        }
        if (scan.state() == QProcess::NotRunning && scan.bytesAvailable() == 0) break;
    }
    // Returns at once if the child has already ended; after a kill it waits for the process to go.
    scan.waitForFinished(-1);
    r.wall = t.elapsed() / 1000.0;
    // Output that is no valid JSON gives an empty object, so the counts below become 0 and phases
    // stays empty instead of raising an error.
    const QJsonObject summary =
        QJsonDocument::fromJson(scan.readAllStandardOutput()).object().value("summary").toObject();
    r.n_qualified = summary.value("n_qualified").toInt();
    r.n_with_market_data = summary.value("n_with_market_data").toInt();
    const QJsonObject phases = summary.value("phase_seconds").toObject();
    for (auto it = phases.begin(); it != phases.end(); ++it) r.phases[it.key().toStdString()] = it.value().toDouble();
    r.sim_line = sim.session_summary(session);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString cli = VELMORA_CLI_PATH;
    int runs = DEFAULT_RUNS;
    std::string which = "all";
    const QStringList a = app.arguments();
    // Arguments are read as pairs of flag and value; a last flag without a value is ignored.
    for (qsizetype i = 1; i + 1 < a.size(); i += 2) {
        // Text that is no number converts to 0 and is raised to 1, so walls is never empty when
        // its minimum and maximum are dereferenced.
        if (a[i] == "--runs") runs = std::max(1, a[i + 1].toInt());
        else if (a[i] == "--case") which = a[i + 1].toStdString();
        else if (a[i] == "--cli") cli = a[i + 1];
    }
    SimProcess sim(1.0);
    if (sim.port() == 0) {
        std::fprintf(stderr, "bench_scan_live: velmora-tws-sim did not start\n");
        return 1;
    }
    int client_id = CLIENT_ID_BASE;
    int sessions = 0;
    for (const Case& c : CASES) {
        if (which != "all" && which != c.name) continue;
        std::printf("case %s: velmora-cli scan --tickers %s %s (target %.0f s)\n", c.name, c.tickers,
                    c.extra.join(' ').toUtf8().constData(), c.target_seconds);
        std::vector<double> walls;
        std::map<std::string, std::vector<double>> phases;
        for (int i = 0; i < runs; ++i) {
            // Both counters run on across the cases: the first scan has client id 4101 and session
            // 1.
            const Run r = run_once(cli, sim, c, ++client_id, ++sessions);
            walls.push_back(r.wall);
            std::printf("  run %d: %.1f s, %d qualified, %d quoted; progress at", i + 1, r.wall, r.n_qualified,
                        r.n_with_market_data);
            // Walking STEPS keeps the order of the scan; the map itself would sort the names
            // alphabetically.
            for (const auto& [step, text] : STEPS)
                if (r.steps.count(step)) std::printf(" %s %.1f s,", step, r.steps.at(step));
            std::printf("\n");
            if (!r.phases.empty()) {
                std::printf("         phases:");
                for (const auto& [name, s] : r.phases) {
                    std::printf(" %s %.1f s,", name.c_str(), s);
                    // A phase that only some runs report gets its median from those runs alone.
                    phases[name].push_back(s);
                }
                std::printf("\n");
            }
            std::printf("         simulator: %s\n", r.sim_line.c_str());
            std::fflush(stdout);
        }
        std::printf("  median of %d: %.1f s (best %.1f s, worst %.1f s)", runs, median(walls),
                    *std::min_element(walls.begin(), walls.end()), *std::max_element(walls.begin(), walls.end()));
        for (const auto& [name, v] : phases) std::printf("; %s %.1f s", name.c_str(), median(v));
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
