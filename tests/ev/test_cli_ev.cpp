// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "core/model/date.h"
#include "option_ev/metrics.h"
#include "cli_runner.h"

using velmora::test::cli;
using velmora::test::CliResult;

namespace {

// Runs the ev command through cli() and checks its exit code, its JSON output and its error text.
// The two helpers build the option that goes to standard input: a valid KO put, or the same put
// with one field changed. Expiry dates are counted from today, because an option that is no longer
// running is refused before any simulation. Successful runs use 2000 paths, the lowest number
// accepted. A refused call has to end with code 2 and a message naming the cause.
QByteArray option_json(const QString& expiry) {
    return QString(R"({"ticker":"KO","strike":55.0,"expiry":"%1","option_type":"put","premium":0.85,)"
                   R"("spot_price":60.0,"implied_volatility":0.21})")
        .arg(expiry)
        .toUtf8();
}

// The option of option_json() expiring in 40 days, with one field added or replaced.
QByteArray with_field(const QString& field) {
    // Counted from today, so the option stays valid on whatever day the tests run and only the
    // changed field can be refused.
    const QString future = QString::fromStdString(velmora::format_date(velmora::add_days(velmora::today_local(), 40)));
    QJsonObject o = QJsonDocument::fromJson(option_json(future)).object();
    const QJsonObject extra = QJsonDocument::fromJson(("{" + field + "}").toUtf8()).object();
    // insert() replaces a member that exists and adds one that does not: "strike" overwrites the
    // 55, "dte" is new. An object cannot hold a name twice, so the row with two strikes has to
    // write its JSON as plain text.
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson();
}

}  // namespace

TEST(CliEv, PrintsTheSummaryKeysInOrderWithNulls) {
    const CliResult r = cli({"ev", "--test-option", "3", "--stop-enabled", "false", "--n-paths", "2000"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(r.out).object();
    ASSERT_EQ(summary.size(), 21);
    // indexOf() gives -1 for a key that is not found, which is never greater than last, so a
    // missing key fails just like one out of order.
    qsizetype last = -1;
    for (auto key : velmora::ev::SUMMARY_KEYS) {
        // The order is looked up in the raw text because QJsonObject sorts its members. The line
        // break and exactly two spaces match the top level only, since nested members are indented
        // further.
        const QByteArray quoted = "\n  \"" + QByteArray(key.data(), qsizetype(key.size())) + "\":";
        const qsizetype at = r.out.indexOf(quoted);
        EXPECT_GT(at, last) << key;
        last = at;
    }
    EXPECT_TRUE(summary.value("avg_loss_given_stop").isNull());  // no stop rule, no stop exits
    const QJsonObject shares = summary.value("prob_by_reason").toObject();
    // keys() comes back sorted, so this compares the set of reasons and not the printed order.
    EXPECT_EQ(shares.keys(), (QStringList{"buyback", "expiry", "max_time", "stop"}));
    EXPECT_EQ(shares.value("stop").toDouble(), 0.0);
    // Together these two make up all exits, which leaves nothing for max_time either.
    EXPECT_NEAR(shares.value("buyback").toDouble() + shares.value("expiry").toDouble(), 1.0, 1e-12);
}

TEST(CliEv, SameSeedSameOutputAndSortedPnlFile) {
    QTemporaryDir dir;
    const QString pnl = dir.filePath("pnl.txt");
    // Written with an underscore here and with a hyphen elsewhere; both spellings are accepted. No
    // seed is given, so the runs rely on a fixed default.
    const QStringList args = {"ev", "--test-option", "0", "--n_paths", "2000"};
    // Another seed must change the output, otherwise the equality below would prove nothing.
    EXPECT_NE(cli(args + QStringList{"--seed", "7"}).out, cli(args).out);
    const CliResult a = cli(args + QStringList{"--pnl", pnl});
    ASSERT_EQ(a.code, 0) << a.err.toStdString();
    // The same bytes without --pnl: the run repeats, and writing the file does not alter what is
    // printed.
    EXPECT_EQ(cli(args).out, a.out);

    QFile f(pnl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // trimmed() takes off the final line break, which would otherwise count as an extra, empty
    // line.
    const auto lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2000);
    double mean = 0.0, previous = -1e300;
    for (const auto& line : lines) {
        bool ok = false;
        const double v = line.toDouble(&ok);
        ASSERT_TRUE(ok) << line.toStdString();
        // Equal neighbours are allowed, since many paths can end with the same result.
        EXPECT_GE(v, previous);
        previous = v;
        mean += v / lines.size();
    }
    // The file holds one figure per path, so their mean must be the printed ev_mean.
    EXPECT_NEAR(mean, QJsonDocument::fromJson(a.out).object().value("ev_mean").toDouble(), 1e-9);
}

TEST(CliEv, ReadsOneOptionFromAFileOrStandardInput) {
    const QString future = QString::fromStdString(velmora::format_date(velmora::add_days(velmora::today_local(), 40)));
    const CliResult from_stdin = cli({"ev", "--option", "-", "--n-paths", "2000"}, option_json(future));
    ASSERT_EQ(from_stdin.code, 0) << from_stdin.err.toStdString();
    // Strike 55 times 100 shares.
    EXPECT_EQ(QJsonDocument::fromJson(from_stdin.out).object().value("margin_per_contract").toDouble(), 5500.0);

    // The list form of testdata works when it holds exactly one option.
    QTemporaryDir dir;
    QFile f(dir.filePath("one.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[" + option_json(future) + "]");
    // Closing flushes the text to disk before the command reads it.
    f.close();
    const CliResult from_file = cli({"ev", "--option", f.fileName(), "--n-paths", "2000"});
    ASSERT_EQ(from_file.code, 0) << from_file.err.toStdString();
    // Same option, same default seed: where the option came from must leave no trace in the
    // output.
    EXPECT_EQ(from_file.out, from_stdin.out);
}

// An option that expired is refused at the door (exit 2), naming the field and the day.
TEST(CliEv, ExpiredOptionIsRefusedAtTheDoor) {
    const QString today = QString::fromStdString(velmora::format_date(velmora::today_local()));
    // Today is the boundary case: an expiry has to lie after today, so today itself is refused as
    // well.
    for (const QString& expiry : {QString("2020-01-17"), today}) {
        const CliResult r = cli({"ev", "--option", "-"}, option_json(expiry));
        EXPECT_EQ(r.code, 2) << expiry.toStdString();
        EXPECT_TRUE(r.err.contains("option 0 (KO): expiry: must lie after " + today.toUtf8()))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("got " + expiry.toUtf8())) << r.err.toStdString();
        // A refusal prints nothing on standard output, so a reader of the JSON never gets half a
        // result.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(CliEv, BadInvocationsExitWithTwoAndSayWhy) {
    // Each row gives the arguments, the standard input and a part of the message. Numeric limits
    // are mostly tried just past the edge, such as 1999 paths or a premium of 56 on a strike of
    // 55. In the last row, byte 27 counts from zero and is the opening quote of the second
    // "strike".
    const struct {
        QStringList args;
        QByteArray input;
        const char* fragment;
    } cases[] = {
        {{"ev"}, {}, "either --test-option N or --option"},
        {{"ev", "--test-option", "1", "--option", "-"}, {}, "either --test-option N or --option"},
        {{"ev", "--test-option", "100"}, {}, "--test-option: 100 is outside the allowed range 0 to 99"},
        {{"ev", "--test-option", "0", "--n-paths", "1999"}, {}, "--n-paths: 1999 is outside the allowed range"},
        {{"ev", "--test-option", "0", "--nu", "2"}, {}, "--nu: 2 is outside the allowed range 3 to 30"},
        {{"ev", "--test-option", "0", "--t-max-days", "0"}, {}, "--t-max-days"},
        {{"ev", "--test-option", "0", "--tp-multiple", "101"}, {}, "--tp-multiple"},
        {{"ev", "--test-option", "0", "--tp-window-pct", "2.5"}, {}, "not a whole number"},
        {{"ev", "--test-option", "0", "--stop-multiple", "0.4"}, {}, "--stop-multiple: 0.4 is outside"},
        {{"ev", "--test-option", "0", "--stop-absolute", "1000.5"}, {}, "--stop-absolute"},
        {{"ev", "--test-option", "0", "--fees=-1"}, {}, "--fees: -1 is outside"},
        {{"ev", "--test-option", "0", "--slippage-normal", "10.5"}, {}, "--slippage-normal"},
        {{"ev", "--test-option", "0", "--slippage-stress", "-0.5"}, {}, "--slippage-stress"},
        {{"ev", "--test-option", "0", "--drift-pct", "-100.5"}, {}, "--drift-pct"},
        {{"ev", "--test-option", "0", "--stop-enabled", "maybe"}, {}, "not true or false"},
        {{"ev", "--test-option", "0", "--paths", "5000"}, {}, "unknown option --paths"},
        {{"ev", "--option", "-"}, "[]", "expected one option, the input holds 0"},
        {{"ev", "--option", "-"}, "{\"ticker\":\"KO\"}", "'strike'"},
        {{"ev", "--option", "/no/such/file.json"}, {}, "--option /no/such/file.json: the file does not exist"},
        // Checked at the door: a spot of -10 must not silently become strike / 0.9.
        {{"ev", "--option", "-"}, with_field("\"spot_price\":-10"), "option 0 (KO): spot_price: must be greater than 0.0"},
        {{"ev", "--option", "-"}, with_field("\"dte\":-10"), "dte: must be from 0 to 1830, got -10"},
        {{"ev", "--option", "-"}, with_field("\"premium\":56"), "premium: must be at least 0 and below the strike (55.0)"},
        {{"ev", "--option", "-"}, with_field("\"option_type\":\"call\""), "option_type: must be \"put\" as requested"},
        {{"ev", "--option", "-"}, with_field("\"strike\":-55"), "strike: must be greater than 0.0"},
        // Figures no listed put has, which the simulation would turn into no figures at all.
        {{"ev", "--option", "-"}, with_field("\"implied_volatility\":-1"), "implied_volatility: must be greater than 0.0 and at most 10.0, got -1.0"},
        {{"ev", "--option", "-"}, with_field("\"strike\":1e306, \"premium\":1e305"), "strike: must be greater than 0.0 and at most 10000000.0, got 1e+306"},
        {{"ev", "--option", "-"}, with_field("\"delta\":0.9"), "delta: must be from -1.0 to 0.0, got 0.9"},
        // What JSON leaves open: the last of two would win.
        {{"ev", "--option", "-"}, R"({"ticker":"KO","strike":55,"strike":5500})", "--option: holds the member \"strike\" twice (byte 27)"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args, c.input);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        // Looks for a fragment only, so the text around it may change without breaking the row.
        EXPECT_TRUE(r.err.contains(c.fragment)) << c.args.join(' ').toStdString() << " -> " << r.err.toStdString();
    }
}

