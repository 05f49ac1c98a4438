// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "core/model/date.h"

using velmora::test::cli;
using velmora::test::CliResult;

namespace {

// Runs the risk command on lists of puts and on the portfolios of the test data, and checks the
// figures, the P&L file and the refusals. The helpers build positions as JSON with expiries
// counted from today, and most tests share the two positions KO and T. Other commands serve as the
// yardstick: a single position must repeat the ev command, and portfolio names come from a run of
// optimize. Bad input has to end with code 2, a message that names the position or option, and no
// output.
QString in_days(int days) {
    return QString::fromStdString(velmora::format_date(velmora::add_days(velmora::today_local(), days)));
}

// The member names are the ones the command reads. Contracts default to 1, the case in which a
// position equals the single option of the ev command.
QJsonObject put(const QString& ticker, double strike, int days, double premium, double spot, double iv,
                int contracts = 1) {
    return QJsonObject{{"ticker", ticker},       {"strike", strike},       {"expiry", in_days(days)},
                       {"option_type", "put"},   {"premium", premium},     {"spot_price", spot},
                       {"implied_volatility", iv}, {"contracts", contracts}};
}

QByteArray list(const std::vector<QJsonObject>& positions) {
    QJsonArray a;
    for (const auto& p : positions) a.append(p);
    // toJson() writes an indented text with a space after each colon. The rows below that replace
    // "contracts": 1 in this text depend on that spacing; without a match they would send a valid
    // list.
    return QJsonDocument(a).toJson();
}

// Capital is strike times 100 times contracts: 5700 here and 5100 for the three contracts of T.
const QJsonObject KO = put("KO", 57.0, 35, 0.55, 61.0, 0.22);
const QJsonObject T = put("T", 17.0, 42, 0.21, 18.2, 0.28, 3);

}  // namespace

// One position with ρ = 0 is the ev command's run of its option, figure by figure.
TEST(CliRisk, OnePositionRepeatsTheEvCommand) {
    // Default rules, an absolute stop without buyback, and a time limit with its own nu and drift,
    // so that the match does not hang on one set of exits.
    const QStringList rule_sets[] = {
        {},
        {"--stop-type-absolute", "true", "--stop-absolute", "1.2", "--buyback-enabled", "false"},
        {"--exit-mode-max-time", "true", "--t-max-days", "14", "--nu", "4", "--drift-pct", "-20"},
    };
    for (const QStringList& rules : rule_sets) {
        // Both commands get the same paths, seed and rules; any difference here would give
        // different draws.
        const QStringList common = QStringList{"--n-paths", "2000", "--seed", "9"} + rules;
        QJsonObject option = KO;
        // The ev command is given the bare option, without the member that belongs to a position.
        option.remove("contracts");
        const CliResult ev = cli(QStringList{"ev", "--option", "-"} + common, QJsonDocument(option).toJson());
        const CliResult risk = cli(QStringList{"risk", "--positions", "-", "--rho", "0"} + common, list({KO}));
        ASSERT_EQ(ev.code, 0) << ev.err.toStdString();
        ASSERT_EQ(risk.code, 0) << risk.err.toStdString();
        // Compared exactly and not within a tolerance, so even a changed order of draws or sums
        // would show up.
        for (const char* key : {"ev_mean", "ev_median", "std_dev", "prob_profit", "var_95", "var_99", "cvar_95",
                                "cvar_99", "worst_case"})
            EXPECT_EQ(risk.json().value(key).toDouble(), ev.json().value(key).toDouble())
                << key << " with " << rules.join(' ').toStdString();
        // The ev command reports the stop share among its exit reasons, the risk command as
        // prob_stop of the position.
        const double stop_share = ev.json().value("prob_by_reason").toObject().value("stop").toDouble();
        EXPECT_EQ(risk.json().value("positions").toArray()[0].toObject().value("prob_stop").toDouble(), stop_share);
    }
}

TEST(CliRisk, PrintsEveryFigureWithThePositionsAndWritesTheSortedPnl) {
    QTemporaryDir dir;
    const QString pnl = dir.filePath("pnl.txt");
    const CliResult r = cli({"risk", "--positions", "-", "--n-paths", "2000", "--pnl", pnl}, list({KO, T}));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject out = r.json();
    // isDouble() is false for a null and for a missing member, so each of these keys must hold a
    // real number.
    for (const char* key : {"ev_mean", "ev_standard_error", "ev_median", "std_dev", "prob_profit", "var_95", "var_99",
                            "cvar_95", "cvar_99", "worst_case", "best_case", "capital", "ev_per_capital",
                            "expected_stops", "prob_half_stopped"})
        EXPECT_TRUE(out.value(key).isDouble()) << key;
    // 5700 + 5100 = 10800.
    EXPECT_EQ(out.value("capital").toDouble(), 57.0 * 100 + 17.0 * 100 * 3);
    // No --rho was given, so this is the default, echoed with the settings.
    EXPECT_EQ(out.value("settings").toObject().value("rho").toDouble(), 0.5);
    EXPECT_EQ(out.value("underlyings").toArray().size(), 2);
    // Positions come back in input order, so index 1 has to be T with its three contracts.
    const QJsonObject second = out.value("positions").toArray()[1].toObject();
    EXPECT_EQ(second.value("ticker").toString(), "T");
    EXPECT_EQ(second.value("contracts").toInt(), 3);

    QFile f(pnl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto lines = f.readAll().trimmed().split('\n');
    // One line per path for the whole portfolio, not one per position.
    ASSERT_EQ(lines.size(), 2000);
    double mean = 0.0, previous = -1e300;
    for (const auto& line : lines) {
        const double v = line.toDouble();
        EXPECT_GE(v, previous);
        previous = v;
        mean += v / lines.size();
    }
    // The tolerance is relative to the mean, unlike the fixed one in the ev test.
    EXPECT_NEAR(mean, out.value("ev_mean").toDouble(), 1e-9 * std::abs(mean));
}

// The test data's portfolios by name, as `optimize --test` names them; the recommendation without a name.
TEST(CliRisk, TakesAPortfolioOfTheTestDataByName) {
    const CliResult optimized = cli({"optimize", "--test"});
    ASSERT_EQ(optimized.code, 0) << optimized.err.toStdString();
    // Names are taken from the run and not written down here, so the test follows the test data.
    const QString recommended = optimized.json().value("recommendation").toObject().value("name").toString();
    QJsonArray second_positions;
    QString second;
    // Picks the first named portfolio that is not the recommendation. With the recommended one, an
    // ignored --portfolio would go unnoticed.
    for (const auto& p : optimized.json().value("portfolios").toArray())
        if (p.toObject().value("name").toString() != recommended && !p.toObject().value("name").toString().isEmpty()) {
            second = p.toObject().value("name").toString();
            second_positions = p.toObject().value("positions").toArray();
            break;
        }
    // Without a second portfolio the rest would have nothing to compare.
    ASSERT_FALSE(second.isEmpty());

    const CliResult by_default = cli({"risk", "--test", "--n-paths", "2000"});
    ASSERT_EQ(by_default.code, 0) << by_default.err.toStdString();
    // Without --portfolio the command takes the recommendation.
    EXPECT_EQ(by_default.json().value("portfolio").toString(), recommended);
    const CliResult named = cli({"risk", "--test", "--portfolio", second, "--n-paths", "2000"});
    ASSERT_EQ(named.code, 0) << named.err.toStdString();
    const QJsonArray rows = named.json().value("positions").toArray();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(rows.size(), second_positions.size());
    for (qsizetype j = 0; j < rows.size(); ++j) {
        // Tickers and contracts are compared row by row, so the order of the positions has to
        // match as well.
        EXPECT_EQ(rows[j].toObject().value("ticker"), second_positions[j].toObject().value("ticker")) << j;
        EXPECT_EQ(rows[j].toObject().value("contracts"), second_positions[j].toObject().value("contracts")) << j;
    }
}

TEST(CliRisk, BadInputExitsWithTwoAndSaysWhy) {
    // Placed second in its list, so the message has to count to position 1 and cannot simply name
    // the first.
    QJsonObject no_strike = KO;
    no_strike.remove("strike");
    // Contracts are tried as 0, 1.5 and the text "2", none of which passes as a whole number from
    // 1. In the list KO, T, KO the third entry is refused as a repeat of position 0. A rho of 1 is
    // refused because the range ends at 0.95.
    const struct {
        QStringList args;
        QByteArray input;
        const char* fragment;
    } cases[] = {
        {{"risk"}, {}, "give either --positions FILE|- or --test"},
        {{"risk", "--test", "--positions", "-"}, list({KO}), "give either --positions FILE|- or --test"},
        {{"risk", "--positions", "-", "--portfolio", "Front 1 - 1"}, list({KO}), "--portfolio names a portfolio of the test data"},
        {{"risk", "--test", "--portfolio", "Front 9 - 9"}, {}, "no portfolio named 'Front 9 - 9'; it made Front 1 - 1"},
        {{"risk", "--test", "--rho", "1"}, {}, "--rho: 1 is outside the allowed range 0.0 to 0.95"},
        {{"risk", "--test", "--rho", "-0.1"}, {}, "--rho: -0.1 is outside"},
        {{"risk", "--test", "--rho", "half"}, {}, "--rho: 'half' is not a number"},
        {{"risk", "--test", "--n-paths", "100"}, {}, "--n-paths: 100 is outside"},
        {{"risk", "--test", "--correlation", "0.5"}, {}, "unknown option --correlation"},
        {{"risk", "--positions", "-"}, "[", "the text ends in the middle of the data: it is incomplete (truncated)"},
        {{"risk", "--positions", "-"}, "[]", "--positions: the list holds no position"},
        {{"risk", "--positions", "-"}, "{\"options\": []}", "expected a list of positions"},
        {{"risk", "--positions", "-"}, "[1]", "--positions: position 0 is not an object"},
        {{"risk", "--positions", "-"}, list({KO, no_strike}), "--positions: position 1: field 'strike' must be a number"},
        {{"risk", "--positions", "-"}, list({put("KO", 57.0, 35, 0.55, 61.0, 0.22, 0)}), "field 'contracts' must be a whole number from 1"},
        {{"risk", "--positions", "-"}, QByteArray(list({KO})).replace("\"contracts\": 1", "\"contracts\": 1.5"), "field 'contracts'"},
        {{"risk", "--positions", "-"}, QByteArray(list({KO})).replace("\"contracts\": 1", "\"contracts\": \"2\""), "field 'contracts'"},
        {{"risk", "--positions", "-"}, list({put("KO", 57.0, 35, 0.55, -61.0, 0.22)}), "position 0 (KO): spot_price: must be greater than 0.0"},
        {{"risk", "--positions", "-"}, list({KO, T, KO}), "position 2 (KO): names the same option as position 0"},
        {{"risk", "--positions", "-"}, list({put("KO", 1e308, 35, 0.55, 61.0, 0.22)}), "position 0 (KO): strike: must be greater than 0.0 and at most 10000000.0"},
        {{"risk", "--positions", "/no/such/file.json"}, {}, "the file does not exist"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args, c.input);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.fragment)) << c.args.join(' ').toStdString() << " -> " << r.err.toStdString();
        // Nothing may reach standard output, not even when the first positions of a list were
        // valid.
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
}

// As for the ev command, an option that expired is refused at the door, naming the position.
TEST(CliRisk, AnExpiredPositionIsRefusedByName) {
    // Zero days means an expiry of today, which is already too late. The valid KO in front makes
    // sure that the message names the right position.
    const CliResult r = cli({"risk", "--positions", "-"}, list({KO, put("T", 17.0, 0, 0.21, 18.2, 0.28)}));
    EXPECT_EQ(r.code, 2);
    // in_days(0) is today's date, the day the message says the expiry must lie after.
    EXPECT_TRUE(r.err.contains("position 1 (T): expiry: must lie after " + in_days(0).toUtf8())) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
}
