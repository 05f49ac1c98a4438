// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/history/history_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace velmora {

namespace {

MigrationError error_of(const QSqlError& e) {
    return {text_message(e.text().toStdString()), e.nativeErrorCode()};
}

}  // namespace

const std::vector<HistoryMigration>& history_migrations() {
    static const std::vector<HistoryMigration> steps = {
        {1,
         {// One row per ticker and day; values the day did not get stay NULL. `source` is "tws"
          // for TWS's daily bars and "scan" for a scan's own reading of that day.
          "CREATE TABLE days (ticker TEXT NOT NULL, day TEXT NOT NULL, iv REAL, close REAL, hv REAL, "
          "source TEXT NOT NULL, PRIMARY KEY (ticker, day)) WITHOUT ROWID",
          // The days on which TWS was asked for a ticker's history, and what it answered.
          "CREATE TABLE requests (ticker TEXT NOT NULL, day TEXT NOT NULL, outcome TEXT NOT NULL, "
          "PRIMARY KEY (ticker, day)) WITHOUT ROWID"}},
    };
    return steps;
}

int history_schema_version() { return history_migrations().back().version; }

std::optional<int> stored_schema_version(QSqlDatabase& db, MigrationError* error) {
    QSqlQuery q(db);
    if (!q.exec("PRAGMA user_version") || !q.next()) {
        if (error) *error = error_of(q.lastError());
        return std::nullopt;
    }
    return q.value(0).toInt();
}

std::optional<MigrationError> migrate(QSqlDatabase& db, const std::vector<HistoryMigration>& steps) {
    MigrationError error;
    const std::optional<int> version = stored_schema_version(db, &error);
    if (!version) return error;
    const int newest = steps.empty() ? 0 : steps.back().version;
    if (*version > newest)
        return MigrationError{Message{MessageCode::HistoryDbNewerSchema, {{"version", *version}, {"newest", newest}}},
                              {}};
    for (const HistoryMigration& step : steps) {
        if (step.version <= *version) continue;
        if (!db.transaction()) return error_of(db.lastError());
        QSqlQuery q(db);
        bool ok = true;
        for (const std::string& sql : step.statements)
            if (!(ok = q.exec(QString::fromStdString(sql)))) break;
        // PRAGMA takes no bound values; the number is ours.
        if (ok) ok = q.exec("PRAGMA user_version = " + QString::number(step.version));
        if (!ok) {
            MigrationError e = error_of(q.lastError());
            db.rollback();
            e.problem = Message{MessageCode::HistoryDbMigrationFailed,
                                {{"version", step.version}, {"description", std::move(e.problem)}}};
            return e;
        }
        if (!db.commit()) {
            MigrationError e = error_of(db.lastError());
            db.rollback();
            return e;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
