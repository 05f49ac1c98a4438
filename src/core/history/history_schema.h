// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history database's schema, kept as a list of numbered migrations. SQLite's user_version
// holds the number of the last one applied; opening a database applies the missing ones in
// order, each in a transaction of its own, so that a step that fails leaves the file as the
// step before left it.

#include <QSqlDatabase>

#include <optional>
#include <string>
#include <vector>

#include "core/support/message.h"

namespace velmora {

struct HistoryMigration {
    int version = 0;  // user_version after this step
    std::vector<std::string> statements;
};

// The product's migrations, oldest first.
const std::vector<HistoryMigration>& history_migrations();
// The schema this program writes: the last migration's version.
int history_schema_version();

struct MigrationError {
    Message problem;      // what went wrong: SQLite's text or a HistoryDb... message
    QString native_code;  // SQLite's error code, empty when the schema itself was the problem
};

// The database's user_version; nothing and the error when it cannot be read.
std::optional<int> stored_schema_version(QSqlDatabase& db, MigrationError* error);

// Applies the steps beyond the database's version. A database of a newer version than the
// last step is left alone and reported.
std::optional<MigrationError> migrate(QSqlDatabase& db, const std::vector<HistoryMigration>& steps);

}  // namespace velmora
