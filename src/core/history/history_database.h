// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local history database: per ticker and day the implied volatility, the close and the
// realised volatility, from TWS's daily bars and from every scan's own readings, and the days
// on which TWS was asked for a ticker's history, so that it is asked at most once a day.
//
// One object per thread, used (and destroyed) in the thread that first uses it. Objects on the same file,
// in any thread of the process, take turns: the file is never written from two threads at
// once. Other processes are waited for a moment (SQLite's busy time-out).
//
// Nothing here throws. The first failure (a damaged file, a lock that does not go away, a
// schema from a newer program) is kept as problem(), handed out once by take_problem(), and
// leaves the object unusable: reads give nothing and writes do nothing, so that the caller
// carries on without history. The file itself is never deleted or replaced.

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/model/date.h"
#include "core/model/volatility.h"
#include "core/support/message.h"

namespace velmora {

inline constexpr const char* HISTORY_FILE_NAME = "history.sqlite";
inline constexpr int HISTORY_BUSY_TIMEOUT_MS = 2000;
// Days older than this (counted back from the newest day written) are dropped when bars are
// stored, so that the file does not grow without end.
inline constexpr int HISTORY_KEEP_DAYS = 3 * 366;

// What TWS answered when a ticker's history was asked for.
enum class HistoryOutcome { Bars, NoData, NoPermission };

struct HistoryDatabaseOptions {
    int busy_timeout_ms = HISTORY_BUSY_TIMEOUT_MS;
    bool read_only = false;  // never creates, migrates or writes the file
};

class HistoryDatabase {
public:
    explicit HistoryDatabase(QString path, HistoryDatabaseOptions options = {});
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // history.sqlite in the user's data folder (QStandardPaths::AppDataLocation), which is
    // created if needed.
    static QString default_path();

    const QString& path() const { return path_; }

    // Opens the file (and brings its schema up to date) on first use; false once anything failed.
    bool usable();
    // What went wrong, naming the file (MessageCode::HistoryDb...).
    const std::optional<Message>& problem() const { return problem_; }
    // The problem, the first time it is asked for; nothing after that and while all is well.
    std::optional<Message> take_problem();

    // The ticker's days from `from` on (all without it), oldest first.
    std::vector<HistoryDay> days(const std::string& ticker, std::optional<Date> from = std::nullopt);
    // TWS's daily bars: they replace what the days held, but an absent value keeps the stored one.
    bool store_bars(const std::string& ticker, const std::vector<HistoryDay>& days);
    // A scan's reading of one day: it fills what the day lacks and replaces earlier readings,
    // never a value from TWS's bars.
    bool store_reading(const std::string& ticker, const HistoryDay& day);
    // Several tickers' readings (ticker, day) in one transaction.
    bool store_readings(const std::vector<std::pair<std::string, HistoryDay>>& readings);

    // Whether TWS was asked for the ticker's history on `day`, and what it answered.
    std::optional<HistoryOutcome> requested_on(const std::string& ticker, Date day);
    bool mark_requested(const std::string& ticker, Date day, HistoryOutcome outcome);

    // Every ticker that has days, sorted.
    std::vector<std::string> tickers();

private:
    // Usable and called from the object's thread.
    bool ready();
    bool open();
    void fail(Message problem, const QString& native_code);

    QString path_;
    HistoryDatabaseOptions options_;
    QString connection_;
    std::thread::id thread_;
    bool opened_ = false;
    std::optional<Message> problem_;
    bool problem_taken_ = false;
    std::shared_ptr<std::mutex> file_lock_;
};

}  // namespace velmora
