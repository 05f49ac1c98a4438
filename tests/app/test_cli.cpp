// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "test_support.h"
#include "cli_runner.h"

using velmora::test::cli;
using velmora::test::CliResult;

// Runs velmora-cli as a separate process and judges it by its exit code and output streams: 0
// where the command should succeed, 2 where its input should be refused. The tests go through
// cli(), except the language test, which drives QProcess itself because it needs its own
// environment. No state passes from one test to the next.
TEST(CliTestdata, JsonListsHundredOptionsWithParetoMarks) {
    const CliResult r = cli({"testdata"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonArray items = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(items.size(), 100);
    int marked = 0;
    for (const auto& v : items) {
        const QJsonObject o = v.toObject();
        // Qt tells a missing key (undefined) from a null one, so the key must be present and hold
        // null.
        EXPECT_TRUE(o.value("delta_source").isNull());
        EXPECT_EQ(o.value("option_type").toString(), "put");
        // An ISO date such as 2030-02-21 has ten characters.
        EXPECT_EQ(o.value("expiry").toString().size(), 10);
        // The test set carries the screening figures and its tickers' IV rank.
        for (const char* figure : {"break_even", "cushion", "prob_otm", "prob_touch", "expected_move", "iv_rank", "iv_percentile"})
            EXPECT_TRUE(o.value(figure).isDouble()) << figure;
        // Adds 1 for a marked option; a missing or non-boolean value counts as 0.
        marked += o.value("is_pareto").toBool();
    }
    // The marks must separate the options: a front holding none or all of the hundred fails.
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, 100);
}

TEST(CliTestdata, CsvHasHeaderAndOneRowPerOption) {
    const CliResult r = cli({"testdata", "--format", "csv"});
    ASSERT_EQ(r.code, 0);
    // Trimming drops the final line break, which would otherwise yield an empty last entry and 102
    // lines instead of 101.
    const auto lines = r.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 101);
    EXPECT_TRUE(lines[0].startsWith("ticker,strike,expiry"));
    EXPECT_TRUE(lines[0].endsWith("iv_rank,iv_percentile,is_pareto"));
    // The header sets the comma count for the rows, so a value containing a comma would fail here
    // even if it were quoted.
    const int columns = static_cast<int>(lines[0].count(','));
    for (const auto& line : lines) EXPECT_EQ(line.count(','), columns) << line.toStdString();
}

TEST(CliUsage, BadInvocationsExitWithTwoAndSayWhy) {
    const struct {
        QStringList args;
        const char* fragment;
    } cases[] = {
        {{"frobnicate"}, "unknown command"},
        {{"testdata", "--format", "xml"}, "--format"},
        {{"testdata", "--colour", "red"}, "unknown option --colour"},
        {{"testdata", "--format"}, "needs a value"},
        {{"testdata", "stray"}, "unexpected argument"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        // Just a fragment is compared, so the wording around it can change without breaking the
        // test.
        EXPECT_TRUE(r.err.contains(c.fragment)) << r.err.toStdString();
    }
    const CliResult help = cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("testdata"));
}

// The command line speaks English whatever language the window was last set to.
TEST(CliMessages, EnglishWhateverTheWindowsLanguage) {
    QTemporaryDir home;
    QDir().mkpath(home.filePath("config/Velmora"));
    QFile conf(home.filePath("config/Velmora/Velmora.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // QSettings reads this section and key as app/language, the name used in the last check.
    conf.write("[app]\nlanguage=de\n");
    conf.close();
    // The strike of -45 is there to provoke an error message, whose language is then checked.
    const QByteArray session = R"({"format": "velmora-session", "version": 1, "options": [{"ticker": "KO",
        "strike": -45, "expiry": "2030-02-21", "option_type": "put", "premium": 1.0}], "working_set": []})";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    p.setProcessEnvironment(env);
    p.start(VELMORA_CLI_PATH, {"optimize", "--options", "-"});
    p.write(session);
    // The session is read from standard input because of the \"-\" argument; closing the channel
    // marks its end.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(err.contains("options[0].strike: must be greater than 0.0")) << err.toStdString();
    // The stored language is left as it was.
    EXPECT_EQ(QSettings(conf.fileName(), QSettings::IniFormat).value("app/language").toString(), "de");
}

// A hostile value comes back cut to 80 characters, whichever flag it was given to.
TEST(CliMessages, LongValuesAreCutInTheMessage) {
    // Far above the 80-character cut, yet short enough for Linux to accept as a single argument,
    // where the usual limit is 128 KiB.
    const QString x(100000, 'x');
    const QStringList cases[] = {
        {"quick", "--test", "--capital", x},
        {"optimize", "--test", "--margin", x},
        {"optimize", "--test", "--weights", x},
        {"optimize", "--options", x},
        {"scan", "--tickers", "KO", "--market-data", x},
        {"testdata", "--format", x},
        {"risk", "--test", "--portfolio", x},
        {"optimize", "--test", "--" + x, "1"},
        {"optimize", x},
    };
    for (const QStringList& args : cases) {
        const CliResult r = cli(args);
        // Names the case in a failure report without printing 100,000 characters.
        const std::string shown = args.join(' ').left(40).toStdString();
        EXPECT_EQ(r.code, 2) << shown << ": " << r.err.left(300).toStdString();
        // A run of 100 cannot occur if the value is cut at 80; the next check makes sure that part
        // of it is still shown.
        EXPECT_FALSE(r.err.contains(QByteArray(100, 'x'))) << shown;
        EXPECT_TRUE(r.err.contains("xxxx")) << shown << ": " << r.err.left(300).toStdString();
    }
}
