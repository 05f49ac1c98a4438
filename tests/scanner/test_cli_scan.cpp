// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "sim_process.h"
#include "cli_runner.h"

using velmora::test::cli;
using velmora::test::CliResult;
using velmora::test::SimProcess;

namespace {

// The simulator is told to take port 0, so the system picks a free one, and SimProcess reads the
// number from its output. The return value is taken before the destructor of sim terminates the
// process, so the caller gets a port that was open a moment ago. The result is 0 if no port was
// reported within 10 s.
int closed_port() {
    SimProcess sim(1.0);
    return sim.port();  // nothing listens there once the simulator has stopped
}

}  // namespace

// No simulator is started here, so each row has to be turned down while the arguments are being
// checked. Exit code 2 keeps a usage error apart from the 1 that a failed connection gives.
TEST(CliScan, UsageErrorsExitWithTwo) {
    // The fragment only has to occur somewhere in stderr. Rows can therefore pin a full message
    // with its bounds and the value received, or just the option's name. Numbers are echoed in the
    // program's own format: 1e7 comes back as 10000000.0.
    const struct {
        QStringList args;
        const char* fragment;
    } cases[] = {
        {{"scan"}, "--tickers is required"},
        {{"scan", "--tickers", " , "}, "names no ticker"},
        {{"scan", "--tickers", "KO", "--min-days", "30", "--max-days", "20"}, "--min-days: must not be greater than --max-days (20), got 30"},
        {{"scan", "--tickers", "KO", "--max-days", "5000"}, "--max-days: must be a whole number from 0 to 1830, got 5000"},
        {{"scan", "--tickers", "KO", "--min-return", "1e7"}, "--min-return: must be from 0.0 to 10.0, got 10000000.0"},
        {{"scan", "--tickers", "KO", "--lower-moneyness", "1.2"}, "--lower-moneyness: must not be greater than --upper-moneyness (1.0), got 1.2"},
        {{"scan", "--tickers", "KO", "--port", "70000"}, "--port"},
        {{"scan", "--tickers", "KO", "--min-return", "abc"}, "is not a number"},
        {{"scan", "--tickers", "KO", "--frobnicate", "1"}, "unknown option --frobnicate"},
        {{"scan", "--tickers", "KO", "--market-data", "realtime"}, "--market-data must be one of live, frozen, delayed"},
        {{"scan", "--tickers", "KO", "--market-data", ""}, "--market-data must be one of"},
        {{"scan", "--tickers", "KO", "--min-iv-rank", "150"}, "--min-iv-rank"},
        // A hostile value comes back cut, not whole.
        {{"scan", "--tickers", "KO", "--market-data", QString(100000, 'x')}, "(got 'xxxxxxxx"},
        {{"quick", "--test", "--capital", "10000", "--market-data", "delayed"}, "belong to a live run"},
        // The cap on quoted contracts keeps to the window's stepper: 50 to 5,000.
        {{"scan", "--tickers", "KO", "--max-contracts", "49"}, "--max-contracts: must be a whole number from 50 to 5000, got 49"},
        {{"scan", "--tickers", "KO", "--max-contracts", "5001"}, "from 50 to 5000, got 5001"},
        {{"quick", "--tickers", "KO", "--capital", "10000", "--max-contracts", "20000"}, "from 50 to 5000, got 20000"},
        {{"quick", "--test", "--capital", "10000", "--max-contracts", "1000"}, "belong to a live run"},
    };
    // The checks are EXPECT rather than ASSERT, so a failing row does not hide the rows after it.
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.fragment)) << r.err.toStdString();
        EXPECT_LT(r.err.indexOf("usage:"), 400) << c.args.join(' ').left(80).toStdString();
    }
}

// Connecting to a port that was just closed is refused at once, which the expected text relies on
// ("Verbindung abgelehnt"). The ticker list "ko, t" also shows that blanks are trimmed and letters
// upper-cased, since the summary has to name KO.
TEST(CliScan, ConnectionFailureExitsWithOneAndSaysWhere) {
    const int port = closed_port();
    // A 0 means the simulator never came up, and the run below would then fail for another reason
    // than a refused connection.
    ASSERT_NE(port, 0);
    const CliResult r = cli({"scan", "--tickers", "ko, t", "--port", QString::number(port)});
    EXPECT_EQ(r.code, 1);
    const QString where = QString("Verbindung zu TWS/IB Gateway fehlgeschlagen (127.0.0.1:%1): Verbindung abgelehnt").arg(port);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(where)) << r.err.toStdString();
    // Stdout must hold a parsable document even when the run fails, with an empty option list, so
    // a script can read the error from it without parsing stderr.
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(doc.value("options").toArray().isEmpty());
    // Both requested tickers are listed as skipped although no connection was made. The ASSERT on
    // the size protects the two index accesses that follow.
    const QJsonArray skipped = doc.value("summary").toObject().value("skipped").toArray();
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_EQ(skipped[0].toObject().value("ticker").toString(), "KO");
    EXPECT_EQ(skipped[1].toObject().value("reason").toString(), "Verbindung fehlgeschlagen");
    EXPECT_TRUE(doc.value("error").toString().startsWith("Verbindung zu TWS/IB Gateway fehlgeschlagen"));
}

// Real seconds: the command line has no time scale, as a user runs it.
TEST(CliScan, ScansTheSimulatorAndPrintsOptionsAndSummary) {
    // The market lists only T, so NOPE is a ticker the simulator does not know. The account id is
    // set so that the last check of this test has a text to search for.
    SimProcess sim(1.0, R"({"account": "DU5550002", "tickers": {"T": {"spot": 21.6, "volatility": 0.3}}})");
    ASSERT_NE(sim.port(), 0);
    // The limits given here, 21 days and a return of 0.05, are the bounds checked for each option
    // below.
    const CliResult r = cli({"scan", "--tickers", "T,NOPE", "--port", QString::number(sim.port()), "--max-days", "21",
                             "--min-return", "0.05"});
    // An unknown ticker next to a good one is no failure: the exit code stays 0, T is listed as
    // loaded and NOPE as skipped.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    const QJsonArray options = doc.value("options").toArray();
    ASSERT_FALSE(options.isEmpty()) << r.out.toStdString();
    int pareto = 0;
    for (const auto& v : options) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value("ticker").toString(), "T");
        EXPECT_EQ(o.value("option_type").toString(), "put");
        EXPECT_LE(o.value("dte").toInt(), 21);
        // An option without this field reads as 0.0, so it fails the check as well.
        EXPECT_GE(o.value("annualized_return").toDouble(), 0.05);
        // The bool adds 0 or 1, and a missing flag reads as false. The check after the loop
        // therefore also fails if the flag is not written at all.
        pareto += o.value("is_pareto").toBool();
    }
    EXPECT_GT(pareto, 0);
    const QJsonObject summary = doc.value("summary").toObject();
    EXPECT_EQ(summary.value("loaded").toArray(), QJsonArray{"T"});
    // The summary's count must equal the length of the printed list, so nothing may be dropped
    // between filtering and printing without being counted.
    EXPECT_EQ(summary.value("n_after_filter").toInt(), options.size());
    EXPECT_EQ(summary.value("skipped").toArray().at(0).toObject().value("reason").toString(),
              "nicht gefunden oder nicht handelbar");
    EXPECT_FALSE(doc.contains("error"));

    // Progress and filter lines go to stderr, which leaves stdout as pure JSON. The bytes are
    // decoded as UTF-8 before the search.
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains("[  5%] Verbinde zu Interactive Brokers...")) << r.err.toStdString();
    EXPECT_TRUE(err.contains("[IB-Scan] Qualifiziert: "));
    // Only %1 is a place marker for arg(); the percent sign in front of the bracket stays as it
    // is. With 12 options the line looked for is "[ 90%] 12 Optionen geladen".
    EXPECT_TRUE(err.contains(QString("[ 90%] %1 Optionen geladen").arg(options.size())));
    // Both streams are searched, since the id could slip into the JSON as well as into a log line.
    EXPECT_FALSE(r.out.contains("DU5550002") || r.err.contains("DU5550002")) << "account ids are never shown";
}

// The quick optimization over a live scan: the scan's options feed the optimizer and its
// summary comes along; every position of every portfolio is one of the scanned tickers.
TEST(CliQuick, LiveRunScansThenOptimizes) {
    // Without a market text the simulator uses its built-in market, which has to offer both KO and
    // T for this test.
    SimProcess sim(1.0);
    ASSERT_NE(sim.port(), 0);
    const CliResult r = cli({"quick", "--tickers", "KO,T", "--capital", "20000", "--port", QString::number(sim.port())});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("[IB-Scan]"));
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    // isNull() is false for a missing key, so quick has to write "error" as an explicit null on
    // success. The scan command differs: there the key must be absent.
    EXPECT_TRUE(doc.value("error").isNull());
    const QJsonArray loaded = doc.value("scan_summary").toObject().value("loaded").toArray();
    EXPECT_EQ(loaded.size(), 2);
    const QJsonArray portfolios = doc.value("portfolios").toArray();
    ASSERT_FALSE(portfolios.isEmpty());
    for (const auto& p : portfolios) {
        // The capital limit has a tolerance of 100: a portfolio of 20080 passes, one of 20101 does
        // not.
        EXPECT_LE(p.toObject().value("total_capital").toDouble(), 20000.0 + 100.0);
        for (const auto& pos : p.toObject().value("positions").toArray()) {
            const QString t = pos.toObject().value("ticker").toString();
            EXPECT_TRUE(t == "KO" || t == "T") << t.toStdString();
        }
    }
    EXPECT_FALSE(doc.value("recommendation").isNull());
    EXPECT_FALSE(doc.value("best").toArray().isEmpty());
}

// The error text must start just as it does for the scan command, so a caller can treat both
// alike. toString() gives an empty string for a null or missing error, which would fail the prefix
// check.
TEST(CliQuick, FailedLiveScanExitsWithOneAndTheScanText) {
    const int port = closed_port();
    const CliResult r = cli({"quick", "--tickers", "KO", "--capital", "20000", "--port", QString::number(port)});
    EXPECT_EQ(r.code, 1);
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    EXPECT_TRUE(doc.value("error").toString().startsWith("Verbindung zu TWS/IB Gateway fehlgeschlagen"));
    EXPECT_TRUE(doc.value("portfolios").toArray().isEmpty());
}

// Real seconds. A mixed account (stock data live, option data not) scanned with delayed data
// allowed: every option says its prices are delayed, the summary names the setting and kinds.
TEST(CliScan, MarketDataDelayedOnAMixedAccount) {
    // The third argument goes straight to the simulator's command line.
    SimProcess sim(1.0, R"({"tickers": {"T": {"spot": 21.6, "volatility": 0.3}}})", {"--mixed-account"});
    ASSERT_NE(sim.port(), 0);
    const CliResult r = cli({"scan", "--tickers", "T", "--port", QString::number(sim.port()), "--max-days", "21",
                             "--min-return", "0.05", "--market-data", "delayed"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
    const QJsonArray options = doc.value("options").toArray();
    ASSERT_FALSE(options.isEmpty()) << r.out.toStdString();
    for (const auto& v : options) EXPECT_EQ(v.toObject().value("data_source").toString(), "Verzögert");
    const QJsonObject summary = doc.value("summary").toObject();
    EXPECT_EQ(summary.value("market_data").toString(), "delayed");
    const QJsonArray prices = summary.value("underlying_prices").toArray();
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices[0].toObject().value("ticker").toString(), "T");
    // Comparing doubles exactly works because 21.6 in the market text and 21.6 here parse to the
    // same value. Any rounding of the spot on its way through the scan would show up.
    EXPECT_EQ(prices[0].toObject().value("price").toDouble(), 21.6);
    EXPECT_EQ(prices[0].toObject().value("source").toString(), "Live");
    // The whole object is compared, so the delayed source must account for every printed option
    // and no second source may appear.
    EXPECT_EQ(summary.value("data_sources").toObject(), (QJsonObject{{"Verzögert", options.size()}}));
    // The test is for the key itself, so even an empty hint would fail.
    EXPECT_FALSE(summary.contains("market_data_hint"));
    EXPECT_TRUE(QString::fromUtf8(r.err).contains("[IB-Scan] Marktdaten: Live, sonst verzögert (TWS-Marktdatentyp 3)"))
        << r.err.toStdString();
}

// Real seconds. The summary's volatility and every option's rank for a live scan; the second scan
// of the day reads the history from the database named by --db, and --min-iv-rank acts on it.
TEST(CliScan, LiveScanCarriesTheVolatilityContextAndFiltersByRank) {
    SimProcess sim(1.0, R"({"tickers": {"T": {"spot": 21.6, "volatility": 0.3}}})");
    ASSERT_NE(sim.port(), 0);
    // A fresh directory means the first scan finds no stored history and has to ask TWS for it.
    // Both scans must run before dir goes out of scope, because its destructor deletes the
    // database.
    QTemporaryDir dir;
    const QString db = dir.filePath("history.sqlite");
    // The arguments are kept in a list so that the second scan differs from the first by one
    // option only.
    const QStringList scan{"scan", "--tickers", "T", "--port", QString::number(sim.port()), "--max-days", "21",
                           "--min-return", "0.05", "--db", db};
    const CliResult first = cli(scan);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    const QJsonArray volatility = first.json().value("summary").toObject().value("volatility").toArray();
    ASSERT_EQ(volatility.size(), 1) << first.out.toStdString();
    const QJsonObject t = volatility[0].toObject();
    EXPECT_EQ(t.value("ticker").toString(), "T");
    // isDouble() is false for a null or missing value, so all six figures have to be present as
    // numbers.
    for (const char* key : {"iv_now", "iv_rank", "iv_percentile", "iv_low", "iv_high", "hv30"})
        EXPECT_TRUE(t.value(key).isDouble()) << key;
    EXPECT_EQ(t.value("history_days").toInt(), 252);
    EXPECT_EQ(t.value("history_source").toString(), "tws");
    // The rank belongs to the ticker, not to the single contract, so every option of T must repeat
    // exactly this number.
    const double rank = t.value("iv_rank").toDouble();
    const QJsonArray options = first.json().value("options").toArray();
    ASSERT_FALSE(options.isEmpty());
    for (const auto& o : options) EXPECT_EQ(o.toObject().value("iv_rank").toDouble(), rank);
    EXPECT_TRUE(QFile::exists(db));

    // The second scan asks for rank + 1, for example 41 for a rank of 40. A rank close to 100
    // would push that towards values the command line rejects, such as the 150 in the usage cases.
    ASSERT_LT(rank, 99.0) << "the case needs a rank below the minimum";
    // QString::number() keeps six significant digits by default, so 43.123456 is passed as
    // 43.1235. That rounding is far smaller than the added 1, and the minimum stays above the
    // rank.
    const CliResult ranked = cli(QStringList(scan) << "--min-iv-rank" << QString::number(rank + 1.0));
    ASSERT_EQ(ranked.code, 0) << ranked.err.toStdString();
    const QJsonObject summary = ranked.json().value("summary").toObject();
    EXPECT_TRUE(ranked.json().value("options").toArray().isEmpty());
    // Every option that passed the first scan must now be dropped for this one reason. The counts
    // agree only while both scans see the same market and use the same other limits.
    EXPECT_EQ(summary.value("filter_reasons").toObject().value("IV-Rank zu niedrig").toInt(), options.size());
    EXPECT_EQ(summary.value("volatility").toArray()[0].toObject().value("history_source").toString(), "database");
}
