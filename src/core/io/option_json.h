// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON form of an Option used by the command line (testdata, scan, ev, optimize):
// one object with the Option's fields by name, absent values as null, dates as "YYYY-MM-DD".

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

#include "core/io/json_writer.h"
#include "core/model/models.h"

namespace velmora {

// Writes the Option's members, in field order, into the object the writer has open, so that
// callers can add members of their own (such as "is_pareto").
void write_option_members(JsonWriter& out, const Option& option);

// Nothing and an error text naming the field when the object is not a valid option.
std::optional<Option> option_from_json(const QJsonObject& object, QString* error);

// Accepts an array of options, or an object with an "options" array (the scan output), read
// strictly (read_json) and of at most MAX_OPTIONS_PER_SET options. Each element may carry extra
// members (such as "is_pareto"), which are ignored. Checks the types of the fields only.
std::optional<std::vector<OptionPtr>> options_from_json_text(const QByteArray& text, QString* error);

// The first option that fails the sanity gate (check_option) or names the same contract as an
// earlier one, as "option 3 (KO): delta: must be from -1.0 to 0.0, got 5.0" (`noun` for "option");
// nothing when all pass.
std::optional<QString> option_list_problem(const std::vector<OptionPtr>& options, Date loaded_on,
                                           const QString& noun = QStringLiteral("option"));

}  // namespace velmora
