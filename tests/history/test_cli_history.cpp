// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-cli history as a script would use it: the stored series of a database made here,
// the synthetic year of a test ticker, and clean failures for missing or damaged files.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "core/history/history_database.h"

using namespace velmora;
using velmora::test::cli;
using velmora::test::CliResult;

// Runs the history command as a separate caller would and judges it by exit code, standard output
// and standard error. A successful call prints JSON with the stored days and the figures drawn
// from them, taken from a database file or from the synthetic test series. Failures leave standard
// output empty and explain themselves on standard error. The database has to be filled and closed
// before the command runs, since its bytes are compared before and after to show that the command
// only reads.
TEST(CliHistory, PrintsTheStoredDaysAndTheirFigures) {
    QTemporaryDir dir;
    const QString path = dir.filePath("h.sqlite");
    const Date today = today_local();
    {
        HistoryDatabase db(path);
        std::vector<HistoryDay> bars;
        // 25 bars from the oldest to yesterday, with IVs between 0.20 and 0.24. The reading for
        // today then has the highest IV, 0.30.
        for (int i = 25; i >= 1; --i) bars.push_back({add_days(today, -i), 0.20 + (i % 5) / 100.0, 60.0 + i, std::nullopt, ""});
        ASSERT_TRUE(db.store_bars("KO", bars));
        ASSERT_TRUE(db.store_reading("KO", {today, 0.30, 61.5, 0.17, ""}));
        ASSERT_TRUE(db.mark_requested("KO", today, HistoryOutcome::Bars));
    }
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The lower-case ticker must find the rows stored under KO and come back in upper case.
    const CliResult r = cli({"history", "--ticker", "ko", "--db", path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    EXPECT_EQ(o["ticker"].toString(), "KO");
    EXPECT_EQ(o["requested_today"].toString(), "bars");
    const QJsonArray days = o["days"].toArray();
    ASSERT_EQ(days.size(), 26);
    // Days are listed oldest first, so index 0 is a bar from 25 days ago and index 25 is today's
    // reading.
    EXPECT_EQ(days[0].toObject()["source"].toString(), "tws");
    EXPECT_EQ(days[25].toObject()["source"].toString(), "scan");
    EXPECT_EQ(days[25].toObject()["iv"].toDouble(), 0.30);
    const QJsonObject figures = o["figures"].toObject();
    EXPECT_EQ(figures["iv_now"].toDouble(), 0.30) << "the last stored IV";
    // 0.30 is the top of the stored range from 0.20 to 0.30, hence a rank of 100.
    EXPECT_EQ(figures["iv_rank"].toDouble(), 100.0);
    EXPECT_EQ(figures["history_days"].toInt(), 26);
    EXPECT_EQ(figures["history_source"].toString(), "database");
    const QByteArray after = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(before, after) << "only read";

    // A ticker without rows is a normal answer, not a failure: exit code 0, an empty list and a
    // null IV.
    const CliResult unknown = cli({"history", "--ticker", "PEP", "--db", path});
    ASSERT_EQ(unknown.code, 0);
    EXPECT_TRUE(unknown.json()["days"].toArray().isEmpty());
    EXPECT_TRUE(unknown.json()["figures"].toObject()["iv_now"].isNull());
}

TEST(CliHistory, TheSyntheticYearOfATestTicker) {
    const CliResult r = cli({"history", "--ticker", "JNJ", "--test"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 252 is the usual number of trading days in a year.
    EXPECT_EQ(r.json()["days"].toArray().size(), 252);
    EXPECT_EQ(r.json()["figures"].toObject()["history_source"].toString(), "test");
    EXPECT_TRUE(r.json()["figures"].toObject()["iv_rank"].isDouble());
}

TEST(CliHistory, FailuresAndBadUsage) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath("damaged.sqlite");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, '\x7f'));
    }
    // Code 1 stands for a database that cannot be read, code 2 for wrong arguments. The call with
    // both --test and the damaged file must give 2, so the arguments are judged before the file's
    // state matters.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"history", "--ticker", "KO", "--db", dir.filePath("none.sqlite")}, 1, "gibt es nicht"},
        {{"history", "--ticker", "KO", "--db", damaged}, 1, "beschädigt"},
        {{"history"}, 2, "--ticker is required"},
        {{"history", "--ticker", "KO,T"}, 2, "one ticker"},
        {{"history", "--ticker", "KO", "--test", "--db", damaged}, 2, "exclude each other"},
        {{"history", "--ticker", "AAPL", "--test"}, 2, "test tickers"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // SQLite creates a missing file when it opens one for writing, so a mistyped path must not
    // leave an empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.sqlite")));
}
