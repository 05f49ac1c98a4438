// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <thread>

#include "core/history/history_database.h"
#include "core/history/history_schema.h"
#include "core/support/message_text.h"

using namespace velmora;
using namespace std::chrono;

namespace {

// Tests the store of daily IV, price and HV values per ticker, using real SQLite files in a
// temporary folder. Several objects are often opened on one path in turn, or side by side, to show
// that data lives in the file and not in the object. Failures do not throw: calls return false or
// something empty, and the reason is kept as a problem message that can be read or taken. The
// fixed day below anchors the dates, so results do not depend on the clock.
const Date kDay{year{2025}, month{3}, day{14}};

// The German text of a problem, as the scan summary and velmora-cli write it.
std::string text_of(const std::optional<Message>& problem) { return problem ? render_message(*problem) : std::string(); }

// What is wrong with the file, below the words that name it.
MessageCode inner_code(const Message& problem) { return problem.arg("problem")->messages().at(0).code; }

// The source stays empty because the store call sets it: bars come back as DAY_SOURCE_TWS,
// readings as DAY_SOURCE_SCAN.
HistoryDay day_of(int offset, std::optional<double> iv, std::optional<double> close, std::optional<double> hv = {}) {
    return {add_days(kDay, offset), iv, close, hv, ""};
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A connection of its own, as another program would hold one.
class RawConnection {
public:
    // The path is part of the connection name, so two of these on the same file at once would
    // share a name, and Qt replaces an existing connection when its name is added again.
    explicit RawConnection(const QString& path) : name_("raw-" + path) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawConnection() {
        // The handle here is a temporary that is gone by the next line. Qt warns and leaves
        // queries unusable if a connection is removed while a handle to it still exists.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        return q.exec(sql);
    }
    // Returns -1 if the query fails or has no row, so a failure cannot pass for a version of 0.
    int number(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private:
    // Only the name is kept and the handle looked up for each call, so that no QSqlDatabase member
    // is alive during removeDatabase().
    QString name_;
};

class HistoryDatabaseTest : public ::testing::Test {
protected:
    QString file(const char* name = "history.sqlite") const { return dir_.filePath(name); }
    // GoogleTest builds a new fixture for each test, so every test starts with an empty folder,
    // while file() names the same path throughout one test.
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(HistoryDatabaseTest, DaysComeBackInOrderFromTheDayAsked) {
    HistoryDatabase db(file());
    // Stored out of order (2, 0, 1) to show that days() sorts by date. The day without an IV must
    // come back as absent, not as 0.
    ASSERT_TRUE(db.store_bars("KO", {day_of(2, 0.21, 61.0, 0.15), day_of(0, 0.20, 60.0), day_of(1, std::nullopt, 60.5)}));
    ASSERT_TRUE(db.store_bars("T", {day_of(0, 0.30, 20.0)}));
    const auto ko = db.days("KO");
    ASSERT_EQ(ko.size(), 3u);
    EXPECT_EQ(ko[0], (HistoryDay{kDay, 0.20, 60.0, std::nullopt, DAY_SOURCE_TWS}));
    EXPECT_EQ(ko[1].iv, std::nullopt);
    EXPECT_EQ(ko[2].hv, 0.15);
    // The start day is included: from day 1 on, days 1 and 2 remain.
    EXPECT_EQ(db.days("KO", add_days(kDay, 1)).size(), 2u);
    EXPECT_TRUE(db.days("MO").empty());
    EXPECT_EQ(db.tickers(), (std::vector<std::string>{"KO", "T"}));
    EXPECT_FALSE(db.problem());
    RawConnection raw(file());
    EXPECT_EQ(raw.number("PRAGMA user_version"), history_schema_version());
}

// TWS's bars are the day's record; a scan's reading fills what they lack and replaces only
// earlier readings.
TEST_F(HistoryDatabaseTest, BarsWinOverReadingsAndReadingsFillGaps) {
    HistoryDatabase db(file());
    db.store_reading("KO", day_of(0, 0.25, 61.0, 0.18));
    // The new IV replaces 0.25, but the missing price and HV do not erase the stored 61.0 and
    // 0.18.
    db.store_reading("KO", day_of(0, 0.26, std::nullopt));  // a later scan that day, without a price
    EXPECT_EQ(db.days("KO")[0], (HistoryDay{kDay, 0.26, 61.0, 0.18, DAY_SOURCE_SCAN}));

    db.store_bars("KO", {day_of(0, 0.22, std::nullopt)});
    EXPECT_EQ(db.days("KO")[0], (HistoryDay{kDay, 0.22, 61.0, 0.18, DAY_SOURCE_TWS})) << "bars replace, gaps keep";

    // The 61.0 itself came from a reading, yet 62.0 does not replace it. The source belongs to the
    // whole day, so once bars have been stored a reading can only fill empty values.
    db.store_reading("KO", day_of(0, 0.30, 62.0));
    EXPECT_EQ(db.days("KO")[0], (HistoryDay{kDay, 0.22, 61.0, 0.18, DAY_SOURCE_TWS})) << "readings never replace bars";

    db.store_bars("T", {day_of(0, 0.22, std::nullopt)});
    db.store_reading("T", day_of(0, 0.30, 20.5));
    EXPECT_EQ(db.days("T")[0].close, 20.5) << "a reading fills a value the bars lack";
    EXPECT_EQ(db.days("T")[0].iv, 0.22);
}

TEST_F(HistoryDatabaseTest, RequestsAreKeptPerTickerAndDay) {
    HistoryDatabase db(file());
    EXPECT_FALSE(db.requested_on("KO", kDay));
    db.mark_requested("KO", kDay, HistoryOutcome::Bars);
    db.mark_requested("T", kDay, HistoryOutcome::NoPermission);
    EXPECT_EQ(db.requested_on("KO", kDay), HistoryOutcome::Bars);
    EXPECT_EQ(db.requested_on("T", kDay), HistoryOutcome::NoPermission);
    EXPECT_FALSE(db.requested_on("KO", add_days(kDay, 1))) << "a new day asks again";
    // A second object on the same file, opened while the first is still alive, must already see
    // the request.
    HistoryDatabase later(file());
    EXPECT_EQ(later.requested_on("KO", kDay), HistoryOutcome::Bars) << "kept in the file";
}

TEST_F(HistoryDatabaseTest, OldDaysArePrunedWhenBarsAreStored) {
    HistoryDatabase db(file());
    // One day past the limit and one exactly on it. Storing day 0 drops the first and keeps the
    // second. The cutoff follows the stored bars: counted from a clock later than kDay, it would
    // remove the second as well.
    db.store_bars("KO", {day_of(-HISTORY_KEEP_DAYS - 1, 0.2, 60.0), day_of(-HISTORY_KEEP_DAYS, 0.2, 60.0)});
    db.store_bars("KO", {day_of(0, 0.2, 60.0)});
    const auto days = db.days("KO");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, add_days(kDay, -HISTORY_KEEP_DAYS));
}

TEST_F(HistoryDatabaseTest, MigrationsRunInOrderAndAFailedStepChangesNothing) {
    {
        HistoryDatabase db(file());
        db.store_bars("KO", {day_of(0, 0.2, 60.0)});
    }
    std::vector<HistoryMigration> steps = history_migrations();
    // Step 2 is made up for this test and applied to a file that the product's own steps have
    // brought to version 1.
    steps.push_back({2, {"ALTER TABLE days ADD COLUMN volume REAL", "CREATE INDEX days_by_day ON days (day)"}});
    std::vector<HistoryMigration> broken = steps;
    // The first statement of step 3 is valid and the second is not, so the missing note column
    // later proves that the whole step was undone.
    broken.push_back({3, {"ALTER TABLE days ADD COLUMN note TEXT", "THIS IS NOT SQL"}});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "migrate");
        db.setDatabaseName(file());
        ASSERT_TRUE(db.open());
        EXPECT_FALSE(migrate(db, steps));
        // The file is at version 2 by now, so only step 3 may run. Repeating step 2 would fail on
        // the duplicate volume column and report the wrong step.
        const auto error = migrate(db, broken);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->problem.code, MessageCode::HistoryDbMigrationFailed);
        EXPECT_NE(render_message(error->problem).find("Schema-Schritt 3 fehlgeschlagen: "), std::string::npos)
            << render_message(error->problem);
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT volume FROM days")) << "step 2 is in";
        EXPECT_FALSE(q.exec("SELECT note FROM days")) << "step 3 was rolled back as a whole";
        MigrationError e;
        EXPECT_EQ(stored_schema_version(db, &e), 2);
        db.close();
    }
    // Must come after the block above, whose end destroys the handle and the query that still use
    // this connection.
    QSqlDatabase::removeDatabase("migrate");
    // The product's own steps leave a newer file alone.
    HistoryDatabase db(file());
    // The file now says schema 2 while the product knows 1, so it must refuse the file instead of
    // writing to a layout it does not know.
    EXPECT_FALSE(db.usable());
    ASSERT_TRUE(db.problem());
    EXPECT_EQ(db.problem()->code, MessageCode::HistoryDbProblem);
    EXPECT_EQ(inner_code(*db.problem()), MessageCode::HistoryDbNewerSchema);
    EXPECT_EQ(text_of(db.problem()), "Verlaufsdatenbank " + file().toStdString() +
                                         " stammt von einem neueren Velmora (Schema 2, dieses kennt 1) und bleibt "
                                         "unverändert");
}

TEST_F(HistoryDatabaseTest, ADamagedFileIsReportedOnceAndLeftAsItWas) {
    const QString path = file();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A SQLite file starts with a fixed header text, so these bytes cannot be taken for a
        // database.
        f.write(QByteArray(4096, 'x'));
    }
    const QByteArray before = bytes_of(path);
    HistoryDatabase db(path);
    EXPECT_TRUE(db.days("KO").empty());
    EXPECT_FALSE(db.store_bars("KO", {day_of(0, 0.2, 60.0)}));
    EXPECT_FALSE(db.store_reading("KO", day_of(0, 0.2, 60.0)));
    EXPECT_FALSE(db.requested_on("KO", kDay));
    // Four calls have failed by now, but there is one problem to collect. Taking it also clears
    // it, which the second take below checks.
    const auto problem = db.take_problem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->code, MessageCode::HistoryDbDamaged);
    EXPECT_NE(text_of(problem).find("Verlaufsdatenbank " + path.toStdString() +
                                    " ist beschädigt oder keine SQLite-Datenbank ("),
              std::string::npos)
        << text_of(problem);
    EXPECT_FALSE(db.take_problem()) << "said once";
    EXPECT_EQ(bytes_of(path), before);
}

TEST_F(HistoryDatabaseTest, ALockThatStaysIsReportedAndTheCallerGoesOn) {
    {
        HistoryDatabase db(file());
        db.store_bars("KO", {day_of(0, 0.2, 60.0)});
    }
    RawConnection other(file());
    // Takes the write lock at once and holds it until the ROLLBACK, as a program in the middle of
    // writing would.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    HistoryDatabaseOptions impatient;
    // Keeps the test short: the store call gives up after 50 ms of waiting for a lock that will
    // not go away.
    impatient.busy_timeout_ms = 50;
    HistoryDatabase db(file(), impatient);
    EXPECT_FALSE(db.store_reading("KO", day_of(1, 0.2, 60.0)));
    ASSERT_TRUE(db.problem());
    EXPECT_EQ(db.problem()->code, MessageCode::HistoryDbLocked);
    EXPECT_NE(text_of(db.problem()).find("ist gesperrt, ein anderes Programm schreibt gerade ("), std::string::npos)
        << text_of(db.problem());
    other.exec("ROLLBACK");
    HistoryDatabase next(file());
    // Only day 0 is there; the refused reading for day 1 left no row.
    EXPECT_EQ(next.days("KO").size(), 1u) << "nothing was lost";
}

// Two scans at once (the quick page and the portfolio page) write the same file from two
// threads; without waiting, SQLite would refuse one of them as busy.
TEST_F(HistoryDatabaseTest, TwoThreadsNeverWriteAtOnce) {
    HistoryDatabase(file()).usable();  // the schema exists before the race
    HistoryDatabaseOptions no_wait;
    // With no waiting in SQLite, any overlap of the two writers would fail at once as busy. The
    // test passes only if the writes are kept apart before they reach SQLite.
    no_wait.busy_timeout_ms = 0;
    constexpr int DAYS = 60;
    // One slot per thread, read only after both joins, so the array needs no lock.
    std::optional<Message> problems[2];
    const auto writer = [&](int n, const char* ticker) {
        // Each thread opens its own object, because one used from a thread other than its
        // creator's refuses to work.
        HistoryDatabase db(file(), no_wait);
        for (int i = 0; i < DAYS; ++i) {
            std::vector<HistoryDay> bars;
            // Writes one to five bars per round, and the rounds do not overlap: i = 3 gives days
            // 15 to 18, i = 4 gives days 20 to 24. The reading below falls on the first of these
            // days and so adds no row.
            for (int k = 0; k <= i % 5; ++k) bars.push_back(day_of(i * 5 + k, 0.2, 60.0));
            db.store_bars(ticker, bars);
            db.store_reading(ticker, day_of(i * 5, 0.25, 61.0));
            db.days(ticker);
        }
        problems[n] = db.problem();
    };
    std::thread a(writer, 0, "KO"), b(writer, 1, "T");
    a.join();
    b.join();
    EXPECT_FALSE(problems[0]) << text_of(problems[0]);
    EXPECT_FALSE(problems[1]) << text_of(problems[1]);
    HistoryDatabase check(file());
    // Both threads wrote the same dates, so unequal counts would mean lost rows.
    EXPECT_EQ(check.days("KO").size(), check.days("T").size());
    EXPECT_GE(check.days("KO").size(), static_cast<std::size_t>(DAYS));
}

TEST_F(HistoryDatabaseTest, UsedFromAnotherThreadItRefusesInsteadOfBreaking) {
    HistoryDatabase db(file());
    ASSERT_TRUE(db.usable());
    bool stored = true;
    // Joined on the spot, so stored is settled before it is read and the two threads do not use db
    // at the same time.
    std::thread([&] { stored = db.store_reading("KO", day_of(0, 0.2, 60.0)); }).join();
    EXPECT_FALSE(stored);
    ASSERT_TRUE(db.problem());
    EXPECT_EQ(inner_code(*db.problem()), MessageCode::HistoryDbOtherThread);
    EXPECT_NE(text_of(db.problem()).find("wurde aus einem anderen Thread benutzt"), std::string::npos);
}

TEST_F(HistoryDatabaseTest, ReadOnlyNeverCreatesAFile) {
    HistoryDatabaseOptions read_only;
    read_only.read_only = true;
    HistoryDatabase missing(file("none.sqlite"), read_only);
    EXPECT_TRUE(missing.days("KO").empty());
    ASSERT_TRUE(missing.problem());
    EXPECT_EQ(inner_code(*missing.problem()), MessageCode::HistoryDbMissing);
    EXPECT_EQ(text_of(missing.problem()), "Verlaufsdatenbank " + file("none.sqlite").toStdString() + " gibt es nicht");
    EXPECT_FALSE(QFile::exists(file("none.sqlite")));

    // The temporary is writable, creates the file and is closed at the end of the statement, so
    // the reader finds an existing database.
    HistoryDatabase(file()).store_bars("KO", {day_of(0, 0.2, 60.0)});
    HistoryDatabase reader(file(), read_only);
    EXPECT_EQ(reader.days("KO").size(), 1u);
    // Reading works on the same object, but a store call is turned down with false.
    EXPECT_FALSE(reader.store_reading("KO", day_of(1, 0.2, 60.0)));
}
