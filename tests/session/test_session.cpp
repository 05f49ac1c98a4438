// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <set>

#include <sys/stat.h>

#include "core/session/session.h"
#include "session_fixture.h"

using namespace velmora;

namespace {

// A refused text is recorded as a failure and yields a default Session, so the caller goes on
// without touching an empty optional.
Session read_back(const Session& s) {
    SessionReadResult r = session_from_json(QByteArray::fromStdString(session_to_json(s)));
    EXPECT_TRUE(r.session.has_value()) << r.error.text().toStdString();
    return r.session ? *r.session : Session{};
}

// Reading creates new records, so the values pointed to are compared, not the pointers. The name
// has its own check, so the outcome does not depend on whether == covers it. The size check keeps
// b[i] in range.
bool same_values(const std::vector<OptimizedPortfolioPtr>& a, const std::vector<OptimizedPortfolioPtr>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(*a[i] == *b[i]) || a[i]->name != b[i]->name) return false;
    return true;
}

}  // namespace

TEST(SessionFile, WritingWhatWasReadGivesTheSameText) {
    const Session original = test::rich_session();
    const std::string first = session_to_json(original);
    // A part the writer leaves out would be missing from both texts alike, so equal texts do not
    // prove completeness; the next test compares the values.
    const std::string second = session_to_json(read_back(original));
    EXPECT_EQ(first, second);
    // UTF-8 as it is, not escaped.
    EXPECT_NE(first.find("Spread zu groß"), std::string::npos);
    EXPECT_NE(first.find("\"format\": \"velmora-session\""), std::string::npos);
}

TEST(SessionFile, EveryPartComesBackWithItsValues) {
    const Session s = test::rich_session();
    const Session r = read_back(s);
    EXPECT_EQ(*r.working_set, *s.working_set);
    ASSERT_EQ(r.manual_portfolio.size(), 3u);
    EXPECT_EQ(r.manual_portfolio[0]->contracts, 3);
    EXPECT_TRUE(same_values(r.portfolios, s.portfolios));
    ASSERT_TRUE(r.recommended && s.recommended);
    EXPECT_EQ(r.recommended->name, s.recommended->name);
    ASSERT_TRUE(r.selected);
    EXPECT_EQ(std::get<OptimizedPortfolioPtr>(*r.selected)->name, s.portfolios[1]->name);
    EXPECT_EQ(r.scan_summary, s.scan_summary);
    EXPECT_EQ(r.scan_report, s.scan_report);
    EXPECT_EQ(r.scanner, s.scanner);
    EXPECT_EQ(r.optimization, s.optimization);
    EXPECT_EQ(r.scan_time, s.scan_time);
    ASSERT_TRUE(r.quick && r.quick->shown);
    EXPECT_EQ(r.quick->tickers, "ko, t ,MO");
    EXPECT_EQ(r.quick->capital, 25000.0);
    EXPECT_EQ(r.quick->weights, s.quick->weights);
    EXPECT_EQ(r.quick->shown_weights, s.quick->shown_weights);
    EXPECT_EQ(r.quick->max_contracts, 2500);
    EXPECT_TRUE(same_values(*r.quick->shown, *s.quick->shown));
    const Option& bare = *r.working_set->positions[7]->option;
    EXPECT_FALSE(bare.gamma || bare.theta || bare.vega || bare.open_interest);
    EXPECT_EQ(r.working_set->positions[8]->option->data_source, "Verzögert");
    ASSERT_TRUE(r.positions && r.positions->book);
    EXPECT_EQ(*r.positions->book, *s.positions->book);
    EXPECT_EQ(r.positions->read_time, s.positions->read_time);
}

// Files written before the book was kept still open, without one.
TEST(SessionFile, FilesOfTheFirstVersionStillRead) {
    QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(session_to_json(test::rich_session(12)))).object();
    o["version"] = 1;
    o.remove("positions");
    const SessionReadResult r = session_from_json(QJsonDocument(o).toJson());
    ASSERT_TRUE(r.session) << r.error.text().toStdString();
    EXPECT_FALSE(r.session->positions);
    EXPECT_EQ(r.session->working_set->positions.size(), 12u);
}

// As after a scan: one record per option, shared by the working set, the manual portfolio and
// every portfolio that holds it; the recommendation and the choice are records of the results.
TEST(SessionFile, RecordsAreSharedAsInTheWindow) {
    const Session r = read_back(test::rich_session());
    std::set<const Option*> working_options;
    for (const auto& p : r.working_set->positions) working_options.insert(p->option.get());
    for (const auto& p : r.manual_portfolio)
        EXPECT_NE(std::find(r.working_set->positions.begin(), r.working_set->positions.end(), p),
                  r.working_set->positions.end());
    // Index 5 is the position the fixture made active; equal pointers mean it is the working set's
    // own record.
    EXPECT_EQ(r.active_position, r.working_set->positions[5]);
    for (const auto& portfolio : r.portfolios)
        for (const auto& p : portfolio->positions)
            EXPECT_TRUE(working_options.count(p->option.get())) << p->option->ticker;
    EXPECT_NE(std::find(r.portfolios.begin(), r.portfolios.end(), r.recommended), r.portfolios.end());
    EXPECT_EQ(std::get<OptimizedPortfolioPtr>(*r.selected), r.portfolios[1]);
    // The quick page shows the current first result itself, and an earlier one with an option
    // that is no longer in the working set.
    EXPECT_EQ((*r.quick->shown)[1], r.portfolios[0]);
    // The fixture appended this position last, hence back(). Its option has to load from the file
    // although no working-set entry refers to it.
    const OptionPtr gone = (*r.quick->shown)[0]->positions.back()->option;
    EXPECT_EQ(gone->ticker, "GONE");
    EXPECT_FALSE(working_options.count(gone.get()));
}

// Absent parts stay absent; a manual position or choice the state no longer holds is matched
// to the working set's record of the same option, or left out.
TEST(SessionFile, SparseSessionsAndStrayRecords) {
    Session s;
    // Without a scan time the options count as loaded today.
    auto option = make_option("KO", 60.0, add_days(today_local(), 30), "put", 1.2);
    option->delta = -0.2;
    s.working_set->positions.push_back(make_position(option, 1));
    s.manual_portfolio = {make_position(option, 2), make_position(make_option("T", 20.0, option->expiry, "put", 0.4), 1)};
    s.selected = std::nullopt;
    const Session r = read_back(s);
    EXPECT_FALSE(r.scan_time || r.scan_summary || r.scan_report || r.scanner || r.optimization || r.quick || r.positions);
    ASSERT_EQ(r.manual_portfolio.size(), 1u);
    EXPECT_EQ(r.manual_portfolio[0], r.working_set->positions[0]);
    EXPECT_FALSE(r.selected.has_value());
    EXPECT_EQ(r.active_position, nullptr);
}

TEST(SessionFile, SavesThroughATemporaryFileAndLoadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("morning.velmora.json");
    {
        // The inner block destroys old at its end, which closes the file before save_session
        // replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(400000, 'x'));  // longer than the session: nothing of it may remain
    }
    const Session s = test::rich_session();
    // An empty text means success; the save into a missing folder further down returns a non-empty
    // one.
    EXPECT_EQ(save_session(s, path), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), session_to_json(s));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"morning.velmora.json"}) << "no temporary left";

    const SessionReadResult loaded = load_session(path);
    ASSERT_TRUE(loaded.session) << loaded.error.text().toStdString();
    EXPECT_EQ(*loaded.session->working_set, *s.working_set);

    EXPECT_FALSE(save_session(s, dir.filePath("no-such-folder/x.velmora.json")).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("no-such-folder/x.velmora.json")));
}

TEST(SessionFile, FilesThatCannotBeReadSaySo) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString path;
        const char* problem;
    } cases[] = {
        {"missing", dir.filePath("gone.velmora.json"), "does not exist"},
        {"a folder", dir.path(), "cannot be read"},
        {"too large", dir.filePath("huge.velmora.json"), "too large"},
        // Opening a named pipe would wait for a writer that never comes.
        {"a named pipe", dir.filePath("pipe.velmora.json"), "this is a named pipe, not a regular file"},
    };
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("pipe.velmora.json")).constData(), 0600), 0);
    QFile huge(dir.filePath("huge.velmora.json"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(SESSION_MAX_BYTES + 1));  // sparse: no time spent writing it
    huge.close();
    for (const auto& c : cases) {
        const SessionReadResult r = load_session(c.path);
        EXPECT_FALSE(r.session) << c.name;
        EXPECT_TRUE(r.error.problem.contains(c.problem)) << c.name << ": " << r.error.problem.toStdString();
    }
}
