// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "core/session/session.h"

using namespace velmora;
using velmora::test::cli;
using velmora::test::CliResult;

namespace {

// Small runs: the figures only have to agree, not be good.
const QStringList SMALL_RUN = {"--pop-size", "24", "--n-gen", "4"};

// Uses EXPECT because the ASSERT macros of GoogleTest return without a value and so do not compile
// in a function that returns one. After a failed load the test goes on with an empty Session, so
// callers should check sizes and optionals before they index or dereference.
Session loaded(const QString& path) {
    const SessionReadResult r = load_session(path);
    EXPECT_TRUE(r.session) << path.toStdString() << ": " << r.error.text().toStdString();
    return r.session ? *r.session : Session{};
}

// Keeps the order of the array, so comparing two of these lists compares the ranking too. An entry
// without a name becomes an empty string instead of being dropped.
QStringList names(const QJsonArray& portfolios) {
    QStringList out;
    for (const auto& p : portfolios) out << p.toObject().value("name").toString();
    return out;
}

}  // namespace

// What optimize prints is what its session holds, and optimizing the session again goes on from
// it exactly as optimizing the same options given directly.
TEST(CliSession, OptimizeSavesItsResultAndReadsItBack) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first.velmora.json");
    const CliResult r = cli(QStringList{"optimize", "--test", "--margin", "30000", "--weights", "0.6,0.3,0.1",
                                        "--session", first} +
                            SMALL_RUN);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("session saved: " + first.toUtf8()));
    const Session s = loaded(first);
    const QJsonArray printed = r.json().value("portfolios").toArray();
    // Has to be an ASSERT: the loop below runs over the printed portfolios and indexes the
    // session's with the same i, which would read past the end of a shorter list.
    ASSERT_EQ(s.portfolios.size(), std::size_t(printed.size()));
    for (int i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(QString::fromStdString(s.portfolios[i]->name), printed[i].toObject().value("name").toString());
        // Compared without a tolerance, so both the printed JSON and the session file must write
        // numbers with enough digits to give back the same double.
        EXPECT_EQ(s.portfolios[i]->total_capital, printed[i].toObject().value("total_capital").toDouble());
    }
    ASSERT_TRUE(s.recommended);
    EXPECT_EQ(QString::fromStdString(s.recommended->name),
              r.json().value("recommendation").toObject().value("name").toString());
    EXPECT_EQ(s.working_set->positions.size(), 100u);
    EXPECT_TRUE(s.scan_time.has_value());
    ASSERT_TRUE(s.optimization);
    EXPECT_EQ(s.optimization->settings.margin, 30000.0);
    EXPECT_EQ(s.optimization->weights, (TopsisWeights{0.6, 0.3, 0.1}));
    int marked = 0;
    // is_pareto counts as 0 or 1, so the sum is the number of marked positions.
    for (const auto& p : s.working_set->positions) marked += p->is_pareto;
    EXPECT_GT(marked, 0) << "the working set carries its Pareto front, as after a scan";

    const QString second = dir.filePath("second.velmora.json");
    // A session file serves as the options file here. Neither this run nor the direct one below
    // passes --margin or --weights, so both use the same settings. Their results can be equal only
    // if the optimizer repeats itself exactly for the same input.
    const CliResult again = cli(QStringList{"optimize", "--options", first, "--session", second} + SMALL_RUN);
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    const CliResult direct = cli(QStringList{"optimize", "--test"} + SMALL_RUN);
    EXPECT_EQ(again.json().value("portfolios"), direct.json().value("portfolios"));
    const Session s2 = loaded(second);
    // Dereferenced to compare contents: the two sessions were loaded separately and share no
    // records.
    EXPECT_EQ(*s2.working_set, *s.working_set);
    // The scan time is that of the first session's options, not the time of the second run.
    EXPECT_EQ(s2.scan_time, s.scan_time);
    // The first session was saved with a margin of 30000, but only its options are taken over. The
    // margin is the second run's own.
    EXPECT_EQ(s2.optimization->settings.margin, 50000.0);
}

// A quick run over a saved set finds what a quick run over the same options finds, and its session
// holds what the window shows after a quick run.
TEST(CliSession, QuickOnASavedSetMatchesAQuickRunOnTheSameOptions) {
    QTemporaryDir dir;
    const QString saved = dir.filePath("set.velmora.json");
    ASSERT_EQ(cli(QStringList{"optimize", "--test", "--session", saved} + SMALL_RUN).code, 0);
    const QString quick_session = dir.filePath("quick.velmora.json");
    const CliResult from_file = cli({"quick", "--options", saved, "--capital", "20000", "--weights", "1,1,1",
                                     "--session", quick_session});
    ASSERT_EQ(from_file.code, 0) << from_file.err.toStdString();
    // Capital and weights have to match the run above, otherwise the two results could differ for
    // reasons other than the source of the options.
    const CliResult test_run = cli({"quick", "--test", "--capital", "20000", "--weights", "1,1,1"});
    ASSERT_EQ(test_run.code, 0) << test_run.err.toStdString();
    EXPECT_EQ(from_file.json().value("portfolios"), test_run.json().value("portfolios"));
    EXPECT_EQ(from_file.json().value("best"), test_run.json().value("best"));

    const Session q = loaded(quick_session);
    ASSERT_TRUE(q.quick && q.quick->shown);
    EXPECT_EQ(q.quick->capital, 20000.0);
    // Kept as typed: 1, 1, 1 is not scaled to thirds.
    EXPECT_EQ(q.quick->weights, (TopsisWeights{1, 1, 1}));
    QStringList session_names;
    for (const auto& p : q.portfolios) session_names << QString::fromStdString(p->name);
    // The names saved by the run over the file are held against those printed by the test run,
    // which ties the session to both.
    EXPECT_EQ(session_names, names(test_run.json().value("portfolios").toArray()));
    EXPECT_EQ(q.quick->shown->size(), q.portfolios.size());
    // The working set is the options the portfolios use, one contract each.
    for (const auto& p : q.working_set->positions) EXPECT_EQ(p->contracts, 1);
    for (const auto& portfolio : q.portfolios)
        for (const auto& pos : portfolio->positions) {
            // Compares option pointers, not values. An equal but separate copy of an option in a
            // portfolio would fail, because the session has to share one record between the
            // working set and the portfolios.
            const auto& ws = q.working_set->positions;
            EXPECT_TRUE(std::any_of(ws.begin(), ws.end(), [&](const PositionPtr& w) { return w->option == pos->option; }));
        }
    // What the set's session said about the scan goes on into the quick session.
    EXPECT_EQ(q.scan_time, loaded(saved).scan_time);
    EXPECT_TRUE(q.optimization.has_value());
}

// Exit code 2 stands for refused arguments or input, in contrast to the 1 of a run that fails. The
// third case also names the broken file, yet the clash of --test with --options must be what is
// reported.
TEST(CliSession, BadSessionArgumentsEndBeforeAnyRun) {
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.velmora.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"format": "velmora-session", "version": 1, "options": [{"ticker": "KO", "strike": -45,
                   "expiry": "2025-02-21", "option_type": "put", "premium": 1.0}], "working_set": []})");
    // Closing flushes the buffered text to disk. The runs below open the file by name and could
    // otherwise find it empty.
    broken.close();
    const struct {
        QStringList args;
        const char* fragment;
    } cases[] = {
        {{"optimize", "--test", "--session", dir.filePath("no/such/folder.json")}, "the folder does not exist"},
        {{"optimize", "--test", "--session", dir.path()}, "is a folder"},
        {{"quick", "--test", "--options", broken.fileName(), "--capital", "1000"}, "give either --test or --tickers, or --options FILE"},
        {{"optimize", "--options", broken.fileName()}, "options[0].strike: must be greater than 0.0 and at most 10000000.0, got -45.0"},
        {{"quick", "--options", broken.fileName(), "--capital", "1000"}, "options[0].strike"},
        {{"scan", "--tickers", "KO", "--session", ""}, "--session needs a file name"},
    };
    for (const auto& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(' ').toStdString();
        // Only a fragment of the message is looked for, so the wording around it may change.
        EXPECT_TRUE(r.err.contains(c.fragment)) << r.err.toStdString();
    }
}

TEST(CliSession, AFailedRunSavesNoSession) {
    QTemporaryDir dir;
    const QString path = dir.filePath("none.velmora.json");
    // The arguments themselves are accepted, so the run ends with 1 and not 2. The target folder
    // exists, which means a missing file cannot be put down to a path that could not be written.
    const CliResult r = cli(QStringList{"optimize", "--test", "--min-contracts", "200", "--session", path} + SMALL_RUN);
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFile::exists(path));
}
