// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/history_database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <map>

#include "core/history/history_schema.h"

namespace velmora {

namespace {

// Stores daily volatility and closing prices per ticker in an SQLite file through Qt SQL, next to
// a record of which tickers were asked for on which day. Each read or write first goes through
// ready(), which ties the object to one thread and opens and checks the file on first use, and
// then holds a mutex shared by the objects on the same path while its SQL runs. Bars and scan
// readings go to the same table under different merge rules. An SQL error goes to fail(), which
// keeps the first problem and closes the connection, so later calls return at once.
constexpr const char* DRIVER = "QSQLITE";
// Requests matter only for the day they were made on; a month is kept for looking back.
constexpr int REQUESTS_KEEP_DAYS = 31;

// SQLite's primary result codes that say what kind of trouble a file is in.
constexpr int SQLITE_BUSY_CODE = 5;
constexpr int SQLITE_LOCKED_CODE = 6;
constexpr int SQLITE_CORRUPT_CODE = 11;
constexpr int SQLITE_NOTADB_CODE = 26;
// Extended result codes carry the primary code in their low byte: 261 & 0xff is 5, so a special
// case of busy is still recognised as busy.
constexpr int SQLITE_PRIMARY_MASK = 0xff;

constexpr const char* OUTCOME_BARS = "bars";
constexpr const char* OUTCOME_NO_DATA = "no_data";
constexpr const char* OUTCOME_NO_PERMISSION = "no_permission";

// Qt keeps connections in a process-wide list by name, so two objects must not share one; the
// counter makes each name unique and is atomic because objects may be made in several threads.
std::atomic<int> next_connection{0};

// One lock per file for the whole process.
std::shared_ptr<std::mutex> lock_for(const QString& path) {
    // Guards the map only. It is released on return and is not held while a database is in use.
    static std::mutex registry_mutex;
    // Weak pointers, so the map does not keep a mutex alive: it lives as long as some database
    // object holds it, and its entry is swept out on a later call.
    static std::map<QString, std::weak_ptr<std::mutex>> registry;
    std::lock_guard guard(registry_mutex);
    std::erase_if(registry, [](const auto& kv) { return kv.second.expired(); });
    // For a new path, operator[] adds an empty weak pointer whose lock() is null, so a new path
    // and an expired entry both lead to a fresh mutex below.
    std::shared_ptr<std::mutex> lock = registry[path].lock();
    if (!lock) {
        lock = std::make_shared<std::mutex>();
        registry[path] = lock;
    }
    return lock;
}

// SQLite's own words for what went wrong.
Message sql_problem(const QSqlError& e) { return text_message(e.text().toStdString()); }

// A missing, infinite or NaN value is bound as a NULL of type double. The COALESCE in the upserts
// relies on that NULL to keep what is already stored.
QVariant nullable(const std::optional<double>& v) {
    return v && std::isfinite(*v) ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
}

// A stored value that is a volatility or a price at all.
std::optional<double> stored(const QVariant& v) {
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Written as !(d > 0.0), so zero and negative values are treated as absent: a stored 0 or -0.2
    // comes back as nothing, 0.2 as 0.2.
    if (!ok || !std::isfinite(d) || !(d > 0.0)) return std::nullopt;
    return d;
}

// The one form in which days are written and compared. The columns are text, so its string order
// has to be date order.
QString day_text(Date d) { return QString::fromStdString(format_date(d)); }

const char* outcome_text(HistoryOutcome o) {
    switch (o) {
        case HistoryOutcome::Bars: return OUTCOME_BARS;
        case HistoryOutcome::NoData: return OUTCOME_NO_DATA;
        case HistoryOutcome::NoPermission: return OUTCOME_NO_PERMISSION;
    }
    return OUTCOME_BARS;
}

// Newest day of the list, the base of pruning.
std::optional<Date> newest(const std::vector<HistoryDay>& days) {
    std::optional<Date> n;
    for (const HistoryDay& d : days)
        if (!n || d.date > *n) n = d.date;
    return n;
}

}  // namespace

// Opens nothing; that waits for the first use. The path is made absolute and cleaned because it is
// the key of the lock map: two spellings of one path would otherwise get two mutexes. path_ has to
// stay declared before file_lock_, since lock_for reads it during initialisation.
HistoryDatabase::HistoryDatabase(QString path, HistoryDatabaseOptions options)
    : path_(QDir::cleanPath(QFileInfo(path).absoluteFilePath())),
      options_(options),
      connection_(QString("velmora-history-%1").arg(next_connection++)),
      file_lock_(lock_for(path_)) {}

HistoryDatabase::~HistoryDatabase() {
    if (!QSqlDatabase::contains(connection_)) return;
    {
        // The handle lives in a block of its own because removeDatabase must not run while a
        // QSqlDatabase object still refers to the connection. The false stops Qt from opening a
        // closed connection just to fetch it.
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

QString HistoryDatabase::default_path() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(HISTORY_FILE_NAME);
}

std::optional<Message> HistoryDatabase::take_problem() {
    if (!problem_ || problem_taken_) return std::nullopt;
    // Only the hand-out is recorded. problem_ stays set, so problem() still answers and the object
    // stays unusable.
    problem_taken_ = true;
    return problem_;
}

void HistoryDatabase::fail(Message problem, const QString& native_code) {
    // The first problem wins: later errors are often just its consequences and would hide the
    // cause.
    if (problem_) return;
    // Problems found by this class pass an empty code. It does not parse as a number, so they keep
    // the general kind.
    bool numeric = false;
    const int code = native_code.toInt(&numeric) & SQLITE_PRIMARY_MASK;
    MessageCode kind = MessageCode::HistoryDbProblem;
    if (numeric && (code == SQLITE_BUSY_CODE || code == SQLITE_LOCKED_CODE))
        kind = MessageCode::HistoryDbLocked;
    else if (numeric && (code == SQLITE_CORRUPT_CODE || code == SQLITE_NOTADB_CODE))
        kind = MessageCode::HistoryDbDamaged;
    problem_ = Message{kind, {{"path", path_.toStdString()}, {"problem", std::move(problem)}}};
    opened_ = false;
    // A Qt connection may be used only in the thread that created it, so a call from a foreign
    // thread leaves it open for the destructor to close.
    if (thread_ == std::this_thread::get_id() && QSqlDatabase::contains(connection_))
        QSqlDatabase::database(connection_, false).close();
}

bool HistoryDatabase::usable() { return ready(); }

bool HistoryDatabase::ready() {
    if (problem_) return false;
    // A default thread id means nobody has used the object yet; the first caller becomes its
    // owner.
    if (thread_ == std::thread::id{}) thread_ = std::this_thread::get_id();
    if (thread_ != std::this_thread::get_id()) {
        // A call from a second thread ends the object's use for the owner too, because the
        // recorded problem is checked first on each later call.
        fail(Message{MessageCode::HistoryDbOtherThread}, {});
        return false;
    }
    return opened_ || open();
}

bool HistoryDatabase::open() {
    if (!QSqlDatabase::isDriverAvailable(DRIVER)) {
        fail(Message{MessageCode::HistoryDbNoDriver}, {});
        return false;
    }
    // Checked before SQLite is asked, so that a missing file gets its own message instead of a
    // general failure to open.
    if (options_.read_only && !QFileInfo::exists(path_)) {
        fail(Message{MessageCode::HistoryDbMissing}, {});
        return false;
    }
    if (!options_.read_only) QDir().mkpath(QFileInfo(path_).absolutePath());
    // Held through the migration, so two objects in this process cannot migrate one file together.
    // std::mutex is not recursive, so callers must run ready(), which may come here, before they
    // take this lock themselves.
    std::lock_guard guard(*file_lock_);
    QSqlDatabase db = QSqlDatabase::addDatabase(DRIVER, connection_);
    db.setDatabaseName(path_);
    QString connect = QString("QSQLITE_BUSY_TIMEOUT=%1").arg(options_.busy_timeout_ms);
    if (options_.read_only) connect += ";QSQLITE_OPEN_READONLY";
    // The options take effect when the connection opens, so they have to be set before open().
    db.setConnectOptions(connect);
    if (!db.open()) {
        fail(Message{MessageCode::HistoryDbOpenFailed, {{"description", sql_problem(db.lastError())}}},
             db.lastError().nativeErrorCode());
        return false;
    }
    if (options_.read_only) {
        MigrationError error;
        const std::optional<int> version = stored_schema_version(db, &error);
        if (!version) {
            fail(error.problem, error.native_code);
            return false;
        }
        // A read-only object cannot migrate, so the version must match exactly: with schema 1, a
        // file at 0 is refused just like one at 2.
        if (*version != history_schema_version()) {
            fail(Message{MessageCode::HistoryDbSchemaMismatch,
                         {{"version", *version}, {"expected", history_schema_version()}}},
                 {});
            return false;
        }
    } else if (const auto error = migrate(db, history_migrations())) {
        fail(error->problem, error->native_code);
        return false;
    }
    // Set last, so no query runs on a file whose schema was not confirmed.
    opened_ = true;
    return true;
}

std::vector<HistoryDay> HistoryDatabase::days(const std::string& ticker, std::optional<Date> from) {
    std::vector<HistoryDay> out;
    if (!ready()) return out;
    std::lock_guard guard(*file_lock_);
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare("SELECT day, iv, close, hv, source FROM days WHERE ticker = ? AND day >= ? ORDER BY day");
    q.addBindValue(QString::fromStdString(ticker));
    q.addBindValue(from ? day_text(*from) : QString(""));
    if (!q.exec()) {
        fail(sql_problem(q.lastError()), q.lastError().nativeErrorCode());
        return {};
    }
    while (q.next()) {
        const std::optional<Date> date = parse_date(q.value(0).toString().toStdString());
        if (!date) continue;  // not written by this program: left out, not fatal
        out.push_back({*date, stored(q.value(1)), stored(q.value(2)), stored(q.value(3)), q.value(4).toString().toStdString()});
    }
    // next() returns false both at the end of the rows and on an error; only lastError() tells
    // them apart. On an error the rows read so far are dropped, so a partial history is not taken
    // for a complete one.
    if (q.lastError().isValid()) {
        fail(sql_problem(q.lastError()), q.lastError().nativeErrorCode());
        return {};
    }
    return out;
}

bool HistoryDatabase::store_bars(const std::string& ticker, const std::vector<HistoryDay>& days) {
    if (!ready()) return false;
    if (days.empty()) return true;
    std::lock_guard guard(*file_lock_);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction()) {
        fail(sql_problem(db.lastError()), db.lastError().nativeErrorCode());
        return false;
    }
    QSqlQuery q(db);
    // The rollback has to come before fail(), which closes the connection. It returns false so
    // that callers can return its result directly.
    const auto failed = [&](const QSqlError& e) {
        db.rollback();
        fail(sql_problem(e), e.nativeErrorCode());
        return false;
    };
    if (!q.prepare("INSERT INTO days (ticker, day, iv, close, hv, source) VALUES (?, ?, ?, ?, ?, ?) "
                   "ON CONFLICT (ticker, day) DO UPDATE SET iv = COALESCE(excluded.iv, iv), "
                   "close = COALESCE(excluded.close, close), hv = COALESCE(excluded.hv, hv), source = excluded.source"))
        return failed(q.lastError());
    const QString t = QString::fromStdString(ticker);
    // Binding is by position and starts over after each exec(), so every row must add its six
    // values in the order of the column list. An update keeps stored values where the bar has
    // none: iv 0.30 stays when the new one is NULL and becomes 0.25 when that is given.
    for (const HistoryDay& d : days) {
        q.addBindValue(t);
        q.addBindValue(day_text(d.date));
        q.addBindValue(nullable(d.iv));
        q.addBindValue(nullable(d.close));
        q.addBindValue(nullable(d.hv));
        q.addBindValue(QString(DAY_SOURCE_TWS));
        if (!q.exec()) return failed(q.lastError());
    }
    // Safe to dereference, as an empty list has returned above. Pruning counts from the newest bar
    // in this call, not from today.
    const Date last = *newest(days);
    QSqlQuery prune(db);
    prune.prepare("DELETE FROM days WHERE ticker = ? AND day < ?");
    prune.addBindValue(t);
    // The cutoff is 3 * 366 = 1098 days before the newest bar. A day exactly that old stays, and
    // other tickers' days are not touched.
    prune.addBindValue(day_text(add_days(last, -HISTORY_KEEP_DAYS)));
    if (!prune.exec()) return failed(prune.lastError());
    // Unlike the days, old requests are removed for all tickers. Both deletions belong to the
    // transaction, so a failure here also undoes the bars.
    prune.prepare("DELETE FROM requests WHERE day < ?");
    prune.addBindValue(day_text(add_days(last, -REQUESTS_KEEP_DAYS)));
    if (!prune.exec()) return failed(prune.lastError());
    if (!db.commit()) return failed(db.lastError());
    return true;
}

bool HistoryDatabase::store_reading(const std::string& ticker, const HistoryDay& day) {
    return store_readings({{ticker, day}});
}

bool HistoryDatabase::store_readings(const std::vector<std::pair<std::string, HistoryDay>>& readings) {
    if (!ready()) return false;
    if (readings.empty()) return true;
    std::lock_guard guard(*file_lock_);
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // One transaction for all: a scan's readings cost one write of the file, not one per ticker.
    if (!db.transaction()) {
        fail(sql_problem(db.lastError()), db.lastError().nativeErrorCode());
        return false;
    }
    const auto failed = [&](const QSqlError& e) {
        db.rollback();
        fail(sql_problem(e), e.nativeErrorCode());
        return false;
    };
    // In the update, a bare column name means the stored row and excluded the new one. If a TWS
    // row holds iv 0.28 and no close, a reading with iv 0.31 and close 150 leaves iv at 0.28 and
    // fills in 150.
    QSqlQuery q(db);
    // A value from TWS's bars stays.
    if (!q.prepare("INSERT INTO days (ticker, day, iv, close, hv, source) VALUES (?, ?, ?, ?, ?, ?) "
                   "ON CONFLICT (ticker, day) DO UPDATE SET "
                   "iv = CASE WHEN source = 'tws' AND iv IS NOT NULL THEN iv ELSE COALESCE(excluded.iv, iv) END, "
                   "close = CASE WHEN source = 'tws' AND close IS NOT NULL THEN close ELSE COALESCE(excluded.close, close) END, "
                   "hv = CASE WHEN source = 'tws' AND hv IS NOT NULL THEN hv ELSE COALESCE(excluded.hv, hv) END"))
        return failed(q.lastError());
    for (const auto& [ticker, day] : readings) {
        q.addBindValue(QString::fromStdString(ticker));
        q.addBindValue(day_text(day.date));
        q.addBindValue(nullable(day.iv));
        q.addBindValue(nullable(day.close));
        q.addBindValue(nullable(day.hv));
        // Counts for new rows only: the update does not set source, so a TWS row stays one and
        // remains protected. The SQL spells 'tws' itself and must agree with DAY_SOURCE_TWS.
        q.addBindValue(QString(DAY_SOURCE_SCAN));
        if (!q.exec()) return failed(q.lastError());
    }
    if (!db.commit()) return failed(db.lastError());
    return true;
}

std::optional<HistoryOutcome> HistoryDatabase::requested_on(const std::string& ticker, Date day) {
    // Nothing is returned both for a ticker not asked for that day and for a failed database;
    // problem() tells the two apart.
    if (!ready()) return std::nullopt;
    std::lock_guard guard(*file_lock_);
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare("SELECT outcome FROM requests WHERE ticker = ? AND day = ?");
    q.addBindValue(QString::fromStdString(ticker));
    q.addBindValue(day_text(day));
    if (!q.exec()) {
        fail(sql_problem(q.lastError()), q.lastError().nativeErrorCode());
        return std::nullopt;
    }
    if (!q.next()) return std::nullopt;
    const QString outcome = q.value(0).toString();
    if (outcome == OUTCOME_NO_DATA) return HistoryOutcome::NoData;
    if (outcome == OUTCOME_NO_PERMISSION) return HistoryOutcome::NoPermission;
    // Any other text counts as Bars, so an unfamiliar outcome still means that the ticker was
    // asked for that day.
    return HistoryOutcome::Bars;
}

bool HistoryDatabase::mark_requested(const std::string& ticker, Date day, HistoryOutcome outcome) {
    if (!ready()) return false;
    std::lock_guard guard(*file_lock_);
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Ticker and day form the primary key, so a second answer on the same day replaces the first.
    // A single statement is its own transaction in SQLite, so none is opened here.
    q.prepare("INSERT OR REPLACE INTO requests (ticker, day, outcome) VALUES (?, ?, ?)");
    q.addBindValue(QString::fromStdString(ticker));
    q.addBindValue(day_text(day));
    q.addBindValue(QString(outcome_text(outcome)));
    if (!q.exec()) {
        fail(sql_problem(q.lastError()), q.lastError().nativeErrorCode());
        return false;
    }
    return true;
}

std::vector<std::string> HistoryDatabase::tickers() {
    std::vector<std::string> out;
    if (!ready()) return out;
    std::lock_guard guard(*file_lock_);
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec("SELECT DISTINCT ticker FROM days ORDER BY ticker")) {
        fail(sql_problem(q.lastError()), q.lastError().nativeErrorCode());
        return out;
    }
    while (q.next()) out.push_back(q.value(0).toString().toStdString());
    return out;
}

}  // namespace velmora
