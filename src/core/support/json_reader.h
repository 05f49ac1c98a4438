// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading JSON strictly (RFC 8259) and within bounds, before Qt builds a document of it.
//
// Qt's own parser lets the last of two equal member names win, keeps raw control characters
// and a raw NUL inside member names, and spends about 50 bytes of memory on every byte of a file
// of nested lists. This reader first walks the text once without building anything: a member
// given twice, a raw control character, invalid UTF-8 or a document beyond its limits ends the
// reading with the place (a path such as "options[3].strike") and the byte offset; only then is
// the document built.

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <optional>

namespace velmora {

struct JsonLimits {
    int max_depth;             // lists and objects inside each other
    qsizetype max_values;      // values of every kind, lists and objects included
    qsizetype max_containers;  // lists and objects: each costs Qt a hundred bytes or more
    qsizetype max_members;     // members of one object
};

// Sessions and option files. A session nests five levels deep; a scan of the largest size
// (100,000 options of some 20 values each) stays below two million values and a few hundred
// thousand lists and objects. At these limits Qt's document stays within a few hundred MB.
inline constexpr JsonLimits JSON_FILE_LIMITS{32, 5'000'000, 1'000'000, 100'000};

struct JsonFault {
    enum class Kind {
        syntax,             // not JSON (detail says what was found)
        truncated,          // the text ends before the document does
        control_character,  // a raw character below U+0020 inside a text or member name
        duplicate_member,   // detail holds the name
        too_deep,
        too_many_values,
        too_many_containers,
        too_many_members,
    };
    Kind kind = Kind::syntax;
    qsizetype offset = 0;   // byte offset in the text
    QString place;          // path of the value concerned, empty for the document itself
    QString detail;         // cut for messages
    bool in_member_name = false;
};

struct JsonRead {
    std::optional<QJsonDocument> document;
    JsonFault fault;  // meaningful only without a document
};

// The document (an object or a list) or the first fault.
JsonRead read_json(const QByteArray& text, const JsonLimits& limits = JSON_FILE_LIMITS);

// What is wrong, in the current language, without the place.
QString json_fault_problem(const JsonFault& fault, const JsonLimits& limits = JSON_FILE_LIMITS);
// The place and the problem: "options[3]: holds the member \"strike\" twice (byte 812)".
QString json_fault_text(const JsonFault& fault, const JsonLimits& limits = JSON_FILE_LIMITS);

}  // namespace velmora
