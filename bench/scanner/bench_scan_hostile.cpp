// SPDX-License-Identifier: GPL-3.0-or-later
// Memory and time of the live scan against a hostile gateway: the whole `velmora-cli scan`
// process (peak resident memory and wall time of the child) against `velmora-tws-sim` in real
// seconds, once per class of hostile answer, beside a scan of the same good ticker alone.
//
//   bench_scan_hostile [--cli PATH] [--case NAME]

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "common/process_run.h"
#include "sim_process.h"

using velmora::test::SimProcess;

namespace {

constexpr int CLIENT_ID_BASE = 4300;

struct Case {
    const char* name;
    const char* fault;  // of the second ticker; nullptr: the good ticker alone
    const char* session;  // faults of the whole session, or ""
};

const Case CASES[] = {
    {"good ticker alone", nullptr, ""},
    {"insane values", "insane_values", ""},
    {"another symbol", "wrong_symbol", ""},
    {"one expiry 5,000 times", "repeated_expiry", ""},
    {"endless contract data (200 kB messages)", "endless_contract_data", ""},
    {"endless chain messages", "endless_chain", ""},
    {"a message of almost 16 MB", "huge_message", ""},
    {"outages that come and go, chain unanswered", nullptr,
     R"("connectivity_flapping": {"down_seconds": 25, "up_seconds": 2},
        "silent_from": {"message": 78, "count": 1, "only_that_message": true},)"},
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString cli = VELMORA_CLI_PATH;
    std::string which;
    const QStringList a = app.arguments();
    for (qsizetype i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == "--cli") cli = a[i + 1];
        else if (a[i] == "--case") which = a[i + 1].toStdString();
    }
    std::printf("velmora-cli scan --tickers KO[,BAD] against velmora-tws-sim, real seconds\n");
    int client_id = CLIENT_ID_BASE;
    for (const Case& c : CASES) {
        if (!which.empty() && which != c.name) continue;
        QByteArray market = QByteArray("{") + c.session + R"("tickers": {"KO": {"spot": 61.8, "volatility": 0.28})";
        if (c.fault) market += QByteArray(R"(, "BAD": {"spot": 40, "volatility": 0.3, "fail": ")") + c.fault + "\"}";
        market += "}}";
        SimProcess sim(1.0, market);
        if (sim.port() == 0) {
            std::fprintf(stderr, "bench_scan_hostile: velmora-tws-sim did not start\n");
            return 1;
        }
        const velmora::bench::ProcessRun o =
            velmora::bench::run_process_to_end({cli.toStdString(), "scan", "--tickers", c.fault ? "KO,BAD" : "KO", "--port",
                                             std::to_string(sim.port()), "--client-id", std::to_string(++client_id)},
                                            true);
        std::printf("  %-45s %6.1f s, peak resident %6.1f MB, exit %d\n", c.name, o.wall, o.peak_mb, o.exit_code);
        std::fflush(stdout);
    }
    return 0;
}
