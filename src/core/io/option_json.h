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

// Accepts an array of options, or an object with an "options" array (the scan output).
// Each element may carry extra members (such as "is_pareto"), which are ignored.
std::optional<std::vector<OptionPtr>> options_from_json_text(const QByteArray& text, QString* error);

}  // namespace velmora
