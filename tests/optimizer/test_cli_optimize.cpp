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

namespace {

const char* const PORTFOLIO_FIELDS[] = {"name",          "pareto_rank",    "is_pareto",         "total_premium",
                                        "total_capital", "avg_delta",      "total_delta",       "num_contracts",
                                        "num_underlyings", "annualized_return", "delta_efficiency",
                                        "annualized_return_on_capital", "max_margin", "positions"};

// The recommendation names a front-1 portfolio of the list.
void expect_recommendation_in_front_one(const QJsonObject& o) {
    const QString name = o.value("recommendation").toObject().value("name").toString();
    bool found = false;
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
    EXPECT_TRUE(o.value("error").isNull());
    const QJsonArray portfolios = o.value("portfolios").toArray();
    ASSERT_FALSE(portfolios.isEmpty());
    for (const auto& v : portfolios) {
        const QJsonObject p = v.toObject();
        for (const char* field : PORTFOLIO_FIELDS) EXPECT_TRUE(p.contains(field)) << field;
        EXPECT_EQ(p.value("max_margin").toDouble(), 20000);
        EXPECT_LE(p.value("total_capital").toDouble(), 20100);
        for (const auto& pos : p.value("positions").toArray()) {
            const QJsonObject position = pos.toObject();
            EXPECT_FALSE(position.value("ticker").toString().isEmpty());
            EXPECT_GT(position.value("strike").toDouble(), 0);
            EXPECT_EQ(position.value("expiry").toString().size(), 10);
            EXPECT_GE(position.value("contracts").toInt(), 1);
        }
    }
    EXPECT_GT(o.value("recommendation").toObject().value("score").toDouble(-1), -1);
    expect_recommendation_in_front_one(o);
}

TEST(CliOptimize, ReadsOptionsFromStandardInputAndReportsOptimizerErrors) {
    const QByteArray outside = R"([{"ticker": "KO", "strike": 60, "expiry": "2025-01-17", "premium": 1.0,
                                    "delta": -0.6}])";
    const CliResult r = cli({"optimize", "--options", "-"}, outside);
    EXPECT_EQ(r.code, 1);
    const QJsonObject o = r.json();
    EXPECT_EQ(o.value("error").toString(), QString("Keine Optionen im Delta-Bereich [-0.4, -0.05]."));
    EXPECT_TRUE(o.value("portfolios").toArray().isEmpty());
    EXPECT_TRUE(o.value("recommendation").isNull());
}

TEST(CliOptimize, ReadsOptionsFromAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("options.json");
    const CliResult data = cli({"testdata"});
    ASSERT_EQ(data.code, 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data.out);
    f.close();
    const CliResult from_file = cli({"optimize", "--options", path, "--n-gen", "10"});
    const CliResult from_test = cli({"optimize", "--test", "--n-gen", "10"});
    ASSERT_EQ(from_file.code, 0) << from_file.err.toStdString();
    EXPECT_EQ(from_file.out, from_test.out);
}

TEST(CliQuick, TestModeGivesTheBestThreeWithThePageScore) {
    const CliResult r = cli({"quick", "--test", "--capital", "10000", "--weights", "1,1,1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = r.json();
    EXPECT_EQ(o.value("settings").toObject().value("min_capital").toDouble(), 9000);
    EXPECT_EQ(o.value("settings").toObject().value("pop_size").toInt(), 250);
    const QJsonArray best = o.value("best").toArray();
    ASSERT_FALSE(best.isEmpty());
    ASSERT_LE(best.size(), 3);
    double previous = 2.0;
    for (qsizetype i = 0; i < best.size(); ++i) {
        const QJsonObject place = best[i].toObject();
        EXPECT_EQ(place.value("place").toInt(), i + 1);
        EXPECT_TRUE(place.value("name").toString().startsWith("Front 1 - "));
        const double score = place.value("score").toDouble();
        EXPECT_LE(score, previous);
        previous = score;
    }
    for (const auto& v : o.value("portfolios").toArray()) {
        const double capital = v.toObject().value("total_capital").toDouble();
        EXPECT_GE(capital, 8999.99);
        EXPECT_LE(capital, 10100);
    }
    expect_recommendation_in_front_one(o);
}

TEST(CliOptimizeUsage, BadInvocationsExitWithTwoAndSayWhy) {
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
        {{"quick", "--test", "--capital", "10000", "--weights", "1,2"}, "three numbers"},
        {{"quick", "--test", "--capital", "10000", "--weights", "1,-1,1"}, "negative"},
        {{"quick", "--test", "--capital", "10000", "--seed", "1"}, "unknown option --seed"},
        {{"optimize"}, "--options"},
        {{"optimize", "--test", "--options", "x.json"}, "either"},
        {{"optimize", "--test", "--pop-size", "0"}, "--pop_size"},
        {{"optimize", "--test", "--min-contracts", "2.5"}, "whole number"},
        {{"optimize", "--test", "--delta-min", "0.3"}, "--delta_min"},
        {{"optimize", "--test", "--margin", "0"}, "--margin must be greater than 0"},
        {{"optimize", "--options", "/nonexistent/options.json"}, "cannot read"},
        {{"optimize", "--test", "--budget", "5"}, "unknown option --budget"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.fragment)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.args.join(' ').toStdString();
    }
    const CliResult broken = cli({"optimize", "--options", "-"}, "[{\"ticker\": 5}]");
    EXPECT_EQ(broken.code, 2);
    EXPECT_TRUE(broken.err.contains("option 0")) << broken.err.toStdString();
}
