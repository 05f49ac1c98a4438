// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/json_node.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

#include "core/support/i18n.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

// Above this a double no longer holds every whole number exactly.
constexpr double MAX_EXACT_WHOLE = 9007199254740992.0;

// The limits and readings quoted in the messages below go through this, so they share one number
// format.
QString num(double v) { return QString::fromStdString(format_short(v)); }

}  // namespace

// Each check in this file that refuses a value ends here, with the node's own path as the place.
// It never returns, so the code after a failed check may rely on the value having the tested type.
// The root's path is empty, so its faults name no place.
void JsonNode::fail(const QString& problem) const { throw JsonReadError{path_, problem}; }

// Absence is tested before the type, so a member left out is reported as missing and not as having
// the wrong type.
void JsonNode::require_object() const {
    if (absent()) fail(i18n::tr("session.error.missing", "is missing"));
    if (!value_.isObject()) fail(i18n::tr("session.error.object", "must be an object { … }"));
}

// Looking up a name that is not there is no error: the child is an absent node that still carries
// its path, and only a typed read of it fails. The root adds no dot, so its child is "options",
// while a child of "options[3]" is "options[3].strike".
JsonNode JsonNode::member(const char* name) const {
    require_object();
    const QString child = path_.isEmpty() ? QString::fromUtf8(name) : path_ + "." + QString::fromUtf8(name);
    return JsonNode(value_.toObject().value(QString::fromUtf8(name)), child);
}

qsizetype JsonNode::size() const {
    if (absent()) fail(i18n::tr("session.error.missing", "is missing"));
    if (!value_.isArray()) fail(i18n::tr("session.error.array", "must be a list [ … ]"));
    return value_.toArray().size();
}

JsonNode JsonNode::at(qsizetype index) const {
    // Called for its checks alone: the node must be present and a list. The index is not compared
    // with the length; past the end the array yields an undefined value, which reads as a missing
    // element.
    size();
    return JsonNode(value_.toArray().at(index), path_ + "[" + QString::number(index) + "]");
}

QStringList JsonNode::keys() const {
    require_object();
    return value_.toObject().keys();
}

double JsonNode::number() const {
    if (absent()) fail(i18n::tr("session.error.missing", "is missing"));
    if (!value_.isDouble() || !std::isfinite(value_.toDouble()))
        fail(i18n::tr("session.error.number", "must be a number"));
    return value_.toDouble();
}

double JsonNode::at_least(double minimum) const {
    const double v = number();
    if (!(v >= minimum)) fail(i18n::tr("session.error.at_least", "must be at least %1, got %2").arg(num(minimum), num(v)));
    return v;
}

double JsonNode::above(double minimum) const {
    const double v = number();
    if (!(v > minimum))
        fail(i18n::tr("session.error.above", "must be greater than %1, got %2").arg(num(minimum), num(v)));
    return v;
}

double JsonNode::within(double minimum, double maximum) const {
    const double v = number();
    if (!(v >= minimum && v <= maximum))
        fail(i18n::tr("session.error.range", "must be from %1 to %2, got %3").arg(num(minimum), num(maximum), num(v)));
    return v;
}

long long JsonNode::whole(long long minimum, long long maximum) const {
    const double v = number();
    // 3.0 passes as 3, while 3.5 differs from its floor and is refused. Bounding the size here
    // also keeps the conversion to long long at the end within range, whatever limits the caller
    // gives.
    if (v != std::floor(v) || std::abs(v) > MAX_EXACT_WHOLE)
        fail(i18n::tr("session.error.whole", "must be a whole number, got %1").arg(num(v)));
    if (v < static_cast<double>(minimum) || v > static_cast<double>(maximum))
        fail(i18n::tr("session.error.range", "must be from %1 to %2, got %3")
                 .arg(QString::number(minimum), QString::number(maximum), num(v)));
    return static_cast<long long>(v);
}

bool JsonNode::boolean() const {
    if (absent()) fail(i18n::tr("session.error.missing", "is missing"));
    if (!value_.isBool()) fail(i18n::tr("session.error.boolean", "must be true or false"));
    return value_.toBool();
}

std::string JsonNode::text() const {
    if (absent()) fail(i18n::tr("session.error.missing", "is missing"));
    if (!value_.isString()) fail(i18n::tr("session.error.text", "must be a text in quotes"));
    return value_.toString().toStdString();
}

std::string JsonNode::non_empty_text() const {
    std::string t = text();
    if (t.empty()) fail(i18n::tr("session.error.empty", "must not be empty"));
    return t;
}

Date JsonNode::date() const {
    const std::string t = text();
    const auto d = parse_date(t);
    // The length is checked besides the parse, so a date passes only when written with ten
    // characters, as 2025-01-17 is.
    if (!d || t.size() != 10)
        fail(i18n::tr("session.error.date", "must be a date such as 2025-01-17, got \"%1\"").arg(QString::fromStdString(t)));
    return *d;
}

}  // namespace velmora
