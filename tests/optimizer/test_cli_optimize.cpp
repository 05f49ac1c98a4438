// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "test_support.h"
#include "cli_runner.h"

using velmora::test::cli;
using velmora::test::CliResult;
using velmora::test::days_from_today;

namespace {

// Runs the optimize and quick commands through cli() and checks the exit code, the JSON report and
// the error text. Options come from the built-in test set, from a file or from standard input. An
// exit code of 0 goes with portfolios and a recommendation, 1 with a report that carries an error,
// and 2 with input refused before any run. The names listed here are the members each portfolio in
// the report must have.
const char* const PORTFOLIO_FIELDS[] = {"name",          "pareto_rank",    "is_pareto",         "total_premium",
                                        "total_capital", "avg_delta",      "total_delta",       "num_contracts",
                                        "num_underlyings", "annualized_return", "delta_efficiency",
                                        "annualized_return_on_capital", "max_margin", "positions"};

// The recommendation names a front-1 portfolio of the list.
void expect_recommendation_in_front_one(const QJsonObject& o) {
    // A missing recommendation reads as an empty object and so as an empty name, which then
    // matches no named portfolio and fails the check below.
    const QString name = o.value("recommendation").toObject().value("name").toString();
    bool found = false;
    // Name and rank must match on the same entry: a portfolio of that name in front 2 does not
    // count, even if front 1 holds others.
    for (const auto& v : o.value("portfolios").toArray())
        found = found || (v.toObject().value("name").toString() == name && v.toObject().value("pareto_rank").toInt() == 1);
    EXPECT_TRUE(found) << name.toStdString();
}

}  // namespace

TEST(CliOptimize, TestSetGivesPortfoliosWithAllFieldsAndARecommendation) {
    const CliResult r = cli({"optimize", "--test", "--margin", "20000", "--pop-size", "40", "--n-gen", "20"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    EXPECT_EQ(o.value("settings").toObject().value("margin").toDouble(), 20000);
    EXPECT_EQ(o.value("settings").toObject().value("pop_size").toInt(), 40);
    // A missing member would be Undefined in Qt, not Null, so this also demands that the report of
    // a good run spells out "error": null.
    EXPECT_TRUE(o.value("error").isNull());
    const QJsonArray portfolios = o.value("portfolios").toArray();
    ASSERT_FALSE(portfolios.isEmpty());
    for (const auto& v : portfolios) {
        const QJsonObject p = v.toObject();
        for (const char* field : PORTFOLIO_FIELDS) EXPECT_TRUE(p.contains(field)) << field;
        EXPECT_EQ(p.value("max_margin").toDouble(), 20000);
        // The bound lies 100 above the margin passed in: a total of 20050 passes, one of 20150
        // fails.
        EXPECT_LE(p.value("total_capital").toDouble(), 20100);
        for (const auto& pos : p.value("positions").toArray()) {
            const QJsonObject position = pos.toObject();
            EXPECT_FALSE(position.value("ticker").toString().isEmpty());
            EXPECT_GT(position.value("strike").toDouble(), 0);
            // Ten characters is the length of a date written like 2025-01-17; a date with a time
            // behind it would fail.
            EXPECT_EQ(position.value("expiry").toString().size(), 10);
            EXPECT_GE(position.value("contracts").toInt(), 1);
        }
    }
    // The default of -1 stands in for a score that is missing or not a number, and fails the
    // comparison; a true score of 0 passes.
    EXPECT_GT(o.value("recommendation").toObject().value("score").toDouble(-1), -1);
    expect_recommendation_in_front_one(o);
}

TEST(CliOptimize, ReadsOptionsFromStandardInputAndReportsOptimizerErrors) {
    // The option is valid in itself, but its delta of -0.6 lies below the default range of -0.4 to
    // -0.05, so none is left to optimize. The expiry is counted from today because a date that is
    // not after today would be refused at the door with code 2.
    const QByteArray outside = QString(R"([{"ticker": "KO", "strike": 60, "expiry": "%1", "premium": 1.0,
                                             "delta": -0.6}])")
                                   .arg(days_from_today(30))
                                   .toUtf8();
    const CliResult r = cli({"optimize", "--options", "-"}, outside);
    // 1 and not 2: the input was accepted and the run failed, so there is still a JSON report on
    // standard output to read the error from.
    EXPECT_EQ(r.code, 1);
    const QJsonObject o = r.json();
    EXPECT_EQ(o.value("error").toString(), QString("Keine Optionen im Delta-Bereich [-0.4, -0.05]."));
    EXPECT_TRUE(o.value("portfolios").toArray().isEmpty());
    EXPECT_TRUE(o.value("recommendation").isNull());
}

TEST(CliOptimize, ReadsOptionsFromAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("options.json");
    // The test set as the program prints it serves as the options file, so this also checks that
    // the output of testdata is valid input for --options.
    const CliResult data = cli({"testdata"});
    ASSERT_EQ(data.code, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data.out);
    // QFile buffers what is written; without closing it here the program could read an empty or
    // cut-off file.
    f.close();
    const CliResult from_file = cli({"optimize", "--options", path, "--n-gen", "10"});
    const CliResult from_test = cli({"optimize", "--test", "--n-gen", "10"});
    ASSERT_EQ(from_file.code, 0) << from_file.err.toStdString();
    // Compares the whole report byte for byte. It holds only while equal options and settings give
    // an equal run and the report says nothing about where the options came from.
    EXPECT_EQ(from_file.out, from_test.out);
}

TEST(CliQuick, TestModeGivesTheBestThreeWithThePageScore) {
    const CliResult r = cli({"quick", "--test", "--capital", "10000", "--weights", "1,1,1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    // The capital also sets a lower limit at nine tenths of it: 10000 gives 9000. The last loop of
    // this test checks the portfolios against that figure.
    EXPECT_EQ(o.value("settings").toObject().value("min_capital").toDouble(), 9000);
    // The call gives no population size, so this is the value the quick command sets by itself.
    EXPECT_EQ(o.value("settings").toObject().value("pop_size").toInt(), 250);
    const QJsonArray best = o.value("best").toArray();
    ASSERT_FALSE(best.isEmpty());
    ASSERT_LE(best.size(), 3);
    // Starts high so that the first place can go through the same comparison. After that a score
    // may equal the one before it but not exceed it, so ties are allowed.
    double previous = 2.0;
    for (qsizetype i = 0; i < best.size(); ++i) {
        const QJsonObject place = best[i].toObject();
        EXPECT_EQ(place.value("place").toInt(), i + 1);
        // Places are filled from front 1 alone, whatever the list of all portfolios holds.
        EXPECT_TRUE(place.value("name").toString().startsWith("Front 1 - "));
        const double score = place.value("score").toDouble();
        EXPECT_LE(score, previous);
        previous = score;
    }
    for (const auto& v : o.value("portfolios").toArray()) {
        const double capital = v.toObject().value("total_capital").toDouble();
        // One cent below 9000 is let through for rounding, and at the upper end 100 above the
        // capital of 10000.
        EXPECT_GE(capital, 8999.99);
        EXPECT_LE(capital, 10100);
    }
    expect_recommendation_in_front_one(o);
}

// The quick page's capital rules and weights: typed amounts read the same, and without --weights
// the run uses the triangle's start (a third each), so window and command line agree.
TEST(CliQuick, CapitalAsTypedAndTheTrianglesStartWeights) {
    // The reference for the typed forms below: each must lead to the same best list as the bare
    // 10000.
    const CliResult plain = cli({"quick", "--test", "--capital", "10000"});
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    const QJsonObject weights = plain.json().value("weights").toObject();
    EXPECT_DOUBLE_EQ(weights.value("return").toDouble(), 0.333);
    EXPECT_DOUBLE_EQ(weights.value("profit_probability").toDouble(), 0.333);
    // The last share is 0.334 so that the three rounded thirds still add up to 1: 0.333 + 0.333 +
    // 0.334.
    EXPECT_DOUBLE_EQ(weights.value("diversification").toDouble(), 0.334);
    for (const char* typed : {"10,000", "$10,000", "10000.00"}) {
        const CliResult r = cli({"quick", "--test", "--capital", typed});
        ASSERT_EQ(r.code, 0) << typed << ": " << r.err.toStdString();
        EXPECT_EQ(r.json().value("capital").toDouble(), 10000) << typed;
        // The whole best list is compared, scores included, which relies on repeated runs with the
        // same settings giving the same result.
        EXPECT_EQ(r.json().value("best"), plain.json().value("best")) << typed;
    }
}

TEST(CliOptimizeUsage, BadInvocationsExitWithTwoAndSayWhy) {
    // Each fragment is looked for anywhere in the error text. Where a case gives only one of two
    // linked options, the other has its default: --delta-min -0.01 is refused against a
    // --delta-max of -0.05, and --min-capital 60000 against a margin of 50000. An option may be
    // typed with an underscore, as in --pop_size, but the message names it with a hyphen.
    const struct {
        QStringList args;
        const char* fragment;
    } cases[] = {
        {{"quick", "--test", "--tickers", "KO,T", "--capital", "10000"}, "either --test or --tickers"},
        {{"quick", "--capital", "10000"}, "either --test or --tickers"},
        {{"quick", "--test", "--capital", "10000", "--port", "7497"}, "belong to a live run"},
        {{"quick", "--test"}, "--capital is required"},
        {{"quick", "--test", "--capital", "0"}, "greater than 0"},
        {{"quick", "--test", "--capital", "lots"}, "not a number"},
        {{"quick", "--test", "--capital", "-5"}, "greater than 0"},
        {{"quick", "--test", "--capital", "1e12"}, "'1e12' is not a number; give an amount above 0 and at most 10,000,000"},
        {{"quick", "--test", "--capital", "99999999999"}, "above the largest capital"},
        {{"quick", "--test", "--capital", "10.000,5.0"}, "not a number"},
        {{"quick", "--test", "--capital", "10000", "--weights", "1,2"}, "three numbers"},
        {{"quick", "--test", "--capital", "10000", "--weights", "1,-1,1"}, "each weight must be from 0.0 to 1.0, got -1.0"},
        {{"quick", "--test", "--capital", "10000", "--seed", "1"}, "unknown option --seed"},
        {{"optimize"}, "--options"},
        {{"optimize", "--test", "--options", "x.json"}, "either"},
        {{"optimize", "--test", "--pop-size", "0"}, "--pop-size: must be a whole number from 1 to 10000, got 0"},
        {{"optimize", "--test", "--pop_size", "2147483647"}, "--pop-size: must be a whole number from 1 to 10000, got 2147483647"},
        {{"optimize", "--test", "--min-contracts", "2.5"}, "whole number"},
        {{"optimize", "--test", "--delta-min", "0.3"}, "--delta-min: must be from -1.0 to 0.0, got 0.3"},
        {{"optimize", "--test", "--delta-min", "-0.01"}, "--delta-min: must not be greater than --delta-max (-0.05), got -0.01"},
        {{"optimize", "--test", "--min-capital", "60000"}, "--min-capital: must not be greater than --margin (50000.0), got 60000.0"},
        {{"optimize", "--test", "--margin", "0"}, "--margin: must be from 1000.0 to 1000000000.0, got 0.0"},
        {{"optimize", "--test", "--margin", "1" + QString(100000, '0')}, "is not a number"},
        {{"optimize", "--options", "/nonexistent/options.json"}, "--options /nonexistent/options.json: the file does not exist"},
        // An endless input is cut off at the size of the largest session.
        {{"optimize", "--options", "/dev/zero"}, "--options /dev/zero: the file is larger than 64 MB"},
        {{"optimize", "--test", "--budget", "5"}, "unknown option --budget"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.fragment)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // Refused input must leave standard output empty, so that a program reading the report
        // never receives a partial one.
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
    // Well-formed JSON with a wrong type inside is refused the same way. The message counts
    // options from 0, so the first one is "option 0".
    const CliResult broken = cli({"optimize", "--options", "-"}, "[{\"ticker\": 5}]");
    EXPECT_EQ(broken.code, 2);
    EXPECT_TRUE(broken.err.contains("option 0")) << broken.err.toStdString();
}

TEST(CliOptimize, EveryPortfolioDroppedIsAFailedRunWithNoPortfoliosFound) {
    // Only single-option candidates meet the limits; they are dropped for min_contracts 2.
    const QByteArray one_ticker = QString(R"([
        {"ticker": "KO", "strike": 60, "expiry": "%1", "premium": 1.0, "delta": -0.2, "dte": 30},
        {"ticker": "KO", "strike": 45, "expiry": "%1", "premium": 1.0, "delta": -0.2, "dte": 30},
        {"ticker": "KO", "strike": 50, "expiry": "%1", "premium": 1.0, "delta": -0.2, "dte": 30}])")
                                      .arg(days_from_today(30))
                                      .toUtf8();
    // A contract ties up 100 times its strike, here 6000, 4500 and 5000. Even the two cheapest
    // contracts, 2 × 4500 = 9000, exceed the 7000 of --max-invest, so the limits leave room for a
    // single contract while --min-contracts asks for two. --min-underlyings 1 makes the one ticker
    // enough, so that it is not what rules the portfolios out.
    const struct {
        const char* name;
        QStringList args;
        QByteArray input;
        QString error;
    } cases[] = {
        {"nothing to blame",
         {"optimize", "--options", "-", "--max-invest", "7000", "--min-contracts", "2", "--min-underlyings", "1",
          "--pop-size", "20", "--n-gen", "5"},
         one_ticker,
         "No portfolios found."},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args, c.input);
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.err.toStdString();
        const QJsonObject o = r.json();
        EXPECT_EQ(o.value("error").toString(), c.error) << c.name;
        EXPECT_TRUE(o.value("portfolios").toArray().isEmpty()) << c.name;
        EXPECT_TRUE(o.value("recommendation").isNull()) << c.name;
        // The error is given twice, in the report for programs and on the error output for a
        // person at the terminal.
        EXPECT_TRUE(r.err.contains(c.error.toUtf8())) << c.name << ": " << r.err.toStdString();
    }
}

TEST(CliOptimizeUsage, OptionsFromAFileAreCheckedAtTheDoor) {
    // One valid option and one with fields added or replaced; the message names index, ticker and field.
    auto input = [](const QString& fields) {
        // T has no premium here, so every case brings its own. The expiry is counted from today to
        // stay acceptable on whatever day the test runs.
        QJsonObject t{{"ticker", "T"}, {"strike", 20}, {"expiry", days_from_today(30)}, {"delta", -0.2}};
        // A typing mistake in a case's fields would parse to an empty object and leave T as it is,
        // without a message from this helper.
        const QJsonObject changed = QJsonDocument::fromJson(("{" + fields + "}").toUtf8()).object();
        // Assigning by key adds a new field or replaces one that is there: "strike": -20 takes the
        // place of 20.
        for (auto it = changed.begin(); it != changed.end(); ++it) t[it.key()] = it.value();
        QJsonObject ko{{"ticker", "KO"}, {"strike", 60}, {"expiry", days_from_today(30)}, {"premium", 1.0}, {"delta", -0.2}};
        return QJsonDocument(QJsonArray{ko, t}).toJson();
    };
    const QString today = days_from_today(0);
    // The limits are tried on both sides: dte 1830 is accepted and 1831 refused, and a premium
    // equal to the strike is already too high. The dte of 4294967342 is 2^32 + 46; cut to 32 bits
    // it would become 46, a valid value, so it has to be refused while the number is read and not
    // by the range check.
    const struct {
        const char* name;
        QString fields;
        QString fragment;  // empty: accepted at the door
    } cases[] = {
        {"a call", R"("premium": 1, "option_type": "call")", R"(option 1 (T): option_type: must be "put" as requested)"},
        {"strike 0", R"("premium": 0, "strike": 0)", "option 1 (T): strike: must be greater than 0.0"},
        {"negative strike", R"("premium": 1, "strike": -20)", "strike: must be greater than 0.0 and at most 10000000.0, got -20.0"},
        {"negative dte", R"("premium": 1, "dte": -10)", "option 1 (T): dte: must be from 0 to 1830, got -10"},
        {"dte past five years", R"("premium": 1, "dte": 1831)", "dte: must be from 0 to 1830"},
        {"dte 2^32 + 46", R"("premium": 1, "dte": 4294967342)", "option 1: field 'dte' is out of range"},
        {"premium above strike", R"("premium": 20.5)", "premium: must be at least 0 and below the strike (20.0), got 20.5"},
        {"premium equal to strike", R"("premium": 20)", "premium: must be at least 0 and below the strike (20.0), got 20.0"},
        {"negative premium", R"("premium": -0.5)", "premium: must be at least 0 and below the strike"},
        {"negative spot", R"("premium": 1, "spot_price": -10)", "spot_price: must be greater than 0.0"},
        {"spot 1e308", R"("premium": 1, "spot_price": 1e308)", "spot_price: must be greater than 0.0 and at most 10000000.0, got 1e+308"},
        {"put with delta +0.9", R"("premium": 1, "delta": 0.9)", "option 1 (T): delta: must be from -1.0 to 0.0, got 0.9"},
        {"bid above ask", R"("premium": 1, "bid": 1.2, "ask": 1.1)", "bid: must not be above the ask (1.1), got 1.2"},
        {"gamma 1e300", R"("premium": 1, "gamma": 1e300)", "gamma: must be from -1000.0 to 1000.0, got 1e+300"},
        {"IV 1e6", R"("premium": 1, "implied_volatility": 1e6)", "implied_volatility: must be greater than 0.0 and at most 10.0"},
        {"expiry in 1999", R"("premium": 1, "expiry": "1999-01-15")", "expiry: must lie after " + today},
        {"expiry in year 0", R"("premium": 1, "expiry": "0000-03-01")", "got 0000-03-01"},
        {"dte 0", R"("premium": 1, "dte": 0)", ""},
        {"dte 1830", R"("premium": 1, "dte": 1830)", ""},
        {"premium 0 and a spot", R"("premium": 0, "spot_price": 21.5)", ""},
        {"upper-case PUT", R"("premium": 1, "option_type": "PUT")", ""},
    };
    for (const auto& c : cases) {
        // Accepted cases go on to a real optimizer run, so the population and the number of
        // generations are kept small.
        const CliResult r = cli({"optimize", "--options", "-", "--pop-size", "10", "--n-gen", "2"}, input(c.fields));
        if (c.fragment.isEmpty()) {
            // Only a refusal is ruled out. Whether the optimizer then finds a portfolio for an
            // option with, say, dte 0 is left open, so codes 0 and 1 both pass.
            EXPECT_NE(r.code, 2) << c.name << ": " << r.err.toStdString();
            continue;
        }
        EXPECT_EQ(r.code, 2) << c.name;
        EXPECT_TRUE(r.err.contains(c.fragment.toUtf8())) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    // The last of two members would win: the strike would silently be 99999.
    const CliResult dup = cli({"optimize", "--options", "-"},
                              QByteArray(input(R"("premium": 1)")).replace("\"strike\": 20", "\"strike\": 20, \"strike\": 99999"));
    // The second strike is written into the JSON text because a QJsonObject holds each key only
    // once. Only T is changed, since KO has "strike": 60. If the replaced text were not found, the
    // input would stay valid and this check would fail.
    EXPECT_EQ(dup.code, 2);
    EXPECT_TRUE(dup.err.contains(R"(--options -: [1]: holds the member "strike" twice)")) << dup.err.toStdString();
    // The same contract twice would be two options to the optimizer.
    const QByteArray twice = QString(R"([{"ticker": "KO", "strike": 60, "expiry": "%1", "premium": 1.0, "delta": -0.2},
                                         {"ticker": "KO", "strike": 60, "expiry": "%1", "premium": 1.1, "delta": -0.2}])")
                                 .arg(days_from_today(30))
                                 .toUtf8();
    const CliResult r = cli({"optimize", "--options", "-"}, twice);
    // The premiums differ, 1.0 and 1.1, and the two still count as one option: ticker, strike and
    // expiry decide, as the message below shows.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("option 1 (KO): names the same option as option 0 (KO 60.0 " + days_from_today(30).toUtf8() + ")"))
        << r.err.toStdString();
}

// Weights are shares: each from 0 to 1 as on the settings panel, not all of them 0.
TEST(CliOptimizeUsage, WeightsAreSharesFromZeroToOne) {
    // The shares need not add up to 1: 1,1,1 is accepted, and so is 0,0,1, where one weight above
    // 0 is enough. Each weight is checked alone, before any sum matters; three times 1e308 would
    // overflow a double to infinity.
    const struct {
        QString weights;
        const char* refusal;  // empty: accepted
    } cases[] = {
        {"1e308,1e308,1e308", "--weights 1e+308,1e+308,1e+308: each weight must be from 0.0 to 1.0, got 1e+308"},
        {"2,1,1", "each weight must be from 0.0 to 1.0, got 2.0"},
        {"0,0,0", "--weights 0.0,0.0,0.0: the weights must not all be 0"},
        {"0,0,1", ""},
        {"1,1,1", ""},
    };
    for (const auto& c : cases) {
        for (const char* command : {"optimize", "quick"}) {
            QStringList args = {command, "--test", "--weights", c.weights};
            // quick refuses to run without --capital, and optimize gets few generations to keep
            // the accepted cases short. Both commands must treat the weights alike.
            args << (QString(command) == "quick" ? QStringList{"--capital", "10000"} : QStringList{"--n-gen", "5"});
            const CliResult r = cli(args);
            const bool accepted = *c.refusal == '\0';
            EXPECT_EQ(r.code, accepted ? 0 : 2) << command << " " << c.weights.toStdString() << ": " << r.err.toStdString();
            if (accepted) {
                EXPECT_TRUE(r.json().value("recommendation").isObject()) << command << " " << c.weights.toStdString();
            } else {
                EXPECT_TRUE(r.err.contains(c.refusal)) << r.err.toStdString();
            }
        }
    }
}
