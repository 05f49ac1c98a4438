// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli positions as a user runs it: the JSON it prints, its agreement with `velmora-cli ev`,
// the session it saves, a read against the simulator with the account number nowhere in any
// output, and bad usage.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "core/io/json_writer.h"
#include "core/session/book_json.h"
#include "core/session/session.h"
#include "sim_process.h"

using velmora::test::cli;
using velmora::test::CliResult;
using velmora::test::SimProcess;

namespace {

// Appended to the argument lists of runs that simulate. The comparison with `ev` needs the same
// path count on both sides, because the simulated mean depends on it.
const QStringList QUICK = {"--n-paths", "2000"};

// QJsonObject does not keep the order of keys as printed, so the order is taken from the raw
// bytes. A key counts only after a newline and exactly `indent` spaces: with indent 2, a key
// nested at 4 spaces does not match, since a space stands where the quote is expected. Missing
// keys are left out of the result, so comparing it with the candidates catches both a missing key
// and a wrong order.
QStringList keys_in_order(const QByteArray& json, const QStringList& candidates, int indent) {
    QStringList found;
    std::vector<std::pair<qsizetype, QString>> at;
    for (const QString& k : candidates) {
        const QByteArray quoted = "\n" + QByteArray(indent, ' ') + "\"" + k.toUtf8() + "\":";
        if (const qsizetype i = json.indexOf(quoted); i >= 0) at.emplace_back(i, k);
    }
    // Pairs sort by their first member, the byte offset, which turns the candidates' order into
    // the printed order.
    std::sort(at.begin(), at.end());
    for (const auto& [i, k] : at) found << k;
    return found;
}

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(CliPositions, TestBookAsJson) {
    const CliResult r = cli(QStringList{"positions", "--test"} + QUICK);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    const QStringList top = {"source", "settings", "account", "positions", "notes"};
    EXPECT_EQ(keys_in_order(r.out, top, 2), top);
    EXPECT_EQ(o.value("source").toString(), "test");

    const QJsonObject account = o.value("account").toObject();
    // contains() is also true for a null value, so a figure that is not known must still be
    // printed under its key.
    for (const char* k : {"accounts", "currency", "net_liquidation", "total_cash_value", "available_funds", "buying_power",
                          "excess_liquidity", "full_maint_margin_req", "cushion", "short_put_capital", "free_cash"})
        EXPECT_TRUE(account.contains(k)) << k;
    double capital = 0.0;
    const QJsonArray positions = o.value("positions").toArray();
    ASSERT_EQ(positions.size(), 6);
    for (const QJsonValue& v : positions) {
        const QJsonObject p = v.toObject();
        for (const char* k : {"ticker", "type", "right", "strike", "expiry", "quantity", "avg_cost", "open_premium", "bid",
                              "ask", "mid", "unrealized_pnl", "dte", "delta", "capital", "ev_hold", "ev_close", "rolls",
                              "advice", "option"})
            EXPECT_TRUE(p.contains(k)) << k;
        // A null `right` reads as an empty string, so stocks drop out here, and the sign of the
        // quantity drops long puts.
        const bool short_put = p.value("right").toString() == "put" && p.value("quantity").toDouble() < 0;
        // A short put has an array even when no roll pays; the other positions keep the key but
        // hold no array.
        EXPECT_EQ(p.value("rolls").isArray(), short_put);
        if (short_put) capital += p.value("capital").toDouble();
    }
    EXPECT_DOUBLE_EQ(account.value("short_put_capital").toDouble(), capital);
    EXPECT_DOUBLE_EQ(account.value("free_cash").toDouble(), account.value("total_cash_value").toDouble() - capital);
}

// ev_hold is `velmora-cli ev` of the same put with the same rules and seed, times the contracts.
TEST(CliPositions, HoldAgreesWithTheEvCommand) {
    QTemporaryDir dir;
    // One list goes to both commands, so the stop rule, seed and path count cannot drift apart
    // between the two runs.
    const QStringList rules = QUICK + QStringList{"--stop-multiple", "3", "--seed", "7"};
    const CliResult r = cli(QStringList{"positions", "--test"} + rules);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    int checked = 0;
    for (const QJsonValue& v : r.json().value("positions").toArray()) {
        const QJsonObject p = v.toObject();
        // Positions without an option object give `ev` nothing to value; the count after the loop
        // makes sure that not all of them were skipped.
        if (!p.value("option").isObject()) continue;
        const QString file = dir.filePath(QString("option%1.json").arg(checked));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The option object is passed on exactly as `positions` printed it, so this also checks
        // that `ev` accepts that form as input.
        f.write(QJsonDocument(p.value("option").toObject()).toJson());
        // Closing flushes the buffered bytes; the file must be complete before the `ev` command
        // reads it.
        f.close();
        const CliResult ev = cli(QStringList{"ev", "--option", file} + rules);
        ASSERT_EQ(ev.code, 0) << ev.err.toStdString();
        // Compared exactly, since both sides should come from the same simulation. ev_hold covers
        // the whole position and a short quantity is negative, hence abs(): an ev_mean of 12.5 at
        // quantity -2 must appear as 25.
        EXPECT_EQ(p.value("ev_hold").toDouble(), ev.json().value("ev_mean").toDouble() * std::abs(p.value("quantity").toDouble()))
            << p.value("ticker").toString().toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, 5);
}

TEST(CliPositions, SessionKeepsTheBook) {
    QTemporaryDir dir;
    const QString path = dir.filePath("book.velmora.json");
    const CliResult r = cli(QStringList{"positions", "--test", "--session", path} + QUICK);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const velmora::SessionReadResult read = velmora::load_session(path);
    ASSERT_TRUE(read.session) << read.error.text().toStdString();
    ASSERT_TRUE(read.session->positions && read.session->positions->book);
    EXPECT_TRUE(read.session->positions->read_time);
    // The book is kept under the session's own `positions`; reading an account must not put
    // anything into the positions of the working set.
    EXPECT_TRUE(read.session->working_set->positions.empty());
    // The same book as printed.
    velmora::JsonWriter w;
    // write_account_book writes members into an object that is already open, so the caller begins
    // and ends it. The comparison below is byte for byte, which means every number must survive
    // saving and loading unchanged; the command adds the final newline.
    w.begin_object();
    velmora::write_account_book(w, *read.session->positions->book);
    w.end_object();
    EXPECT_EQ(QByteArray::fromStdString(w.str() + "\n"), r.out);
}

// Against the simulator: the account number (the simulator's DU1234567) is in no output.
TEST(CliPositions, LiveReadShowsNoAccountNumber) {
    constexpr double SCALE = 0.05;
    SimProcess sim(SCALE);
    ASSERT_NE(sim.port(), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("live.velmora.json");
    // The command's own client runs in real seconds; the simulator answers its snapshots at once.
    const CliResult r = cli(QStringList{"positions", "--port", QString::number(sim.port()), "--client-id", "31",
                                        "--session", path} +
                            QUICK);
    // Taken once the command has returned, so that the simulator's log can be searched together
    // with the command's own output.
    const std::string sim_log = sim.stop_after_sessions(1);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.json().value("source").toString(), "tws");
    EXPECT_EQ(r.json().value("positions").toArray().size(), 6);
    EXPECT_TRUE(r.err.contains("Loading positions..."));
    // Standard output, standard error, the saved session and the simulator's log are all searched;
    // on a failure only the first 200 bytes are shown.
    for (const QByteArray& output : {r.out, r.err, read_file(path), QByteArray::fromStdString(sim_log)})
        EXPECT_FALSE(output.contains("DU1234567")) << output.left(200).toStdString();
}

TEST(CliPositions, FailuresAndBadUsage) {
    {
        // A read that fails at run time exits with 1 and leaves standard output empty, so no
        // partial JSON reaches a consumer. The usage errors below exit with 2.
        SimProcess sim(0.05, R"({"tickers": {}, "account": {"fail": "positions_not_available"}})");
        ASSERT_NE(sim.port(), 0);
        const CliResult r = cli({"positions", "--port", QString::number(sim.port())});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("TWS-Fehler 2151")) << r.err.toStdString();
    }
    // Each entry holds the arguments after `positions` and a text that standard error must
    // contain. Options that only make sense for a read from TWS are refused together with --test.
    // The --market-data case runs without --test, so its exit code of 2 also shows that the value
    // is rejected as bad usage and not reported as a failed read.
    const struct {
        QStringList args;
        const char* text;
    } usage[] = {
        {{"--test", "--port", "7497"}, "--port belongs to a read from TWS"},
        {{"--test", "--min-days", "30", "--max-days", "10"}, "--min-days: must not be greater than --max-days (10), got 30"},
        {{"--test", "--nu", "2"}, "--nu: 2 is outside the allowed range"},
        {{"--test", "--client-id", "3"}, "--client-id belongs to a read from TWS"},
        {{"--market-data", "stale"}, "--market-data must be one of"},
        {{"--test", "--tickers", "KO"}, "unknown option --tickers"},
    };
    for (const auto& u : usage) {
        const CliResult r = cli(QStringList{"positions"} + u.args);
        EXPECT_EQ(r.code, 2) << u.text;
        EXPECT_TRUE(r.err.contains(u.text)) << r.err.toStdString();
    }
}
