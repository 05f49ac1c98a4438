// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

#include "core/support/json_reader.h"

using namespace velmora;
using K = JsonFault::Kind;

namespace {

// Feeds JSON texts to read_json() and checks that each is either read into a document or refused
// with the expected kind of fault and the place where it lies. The tables name their cases, and
// the name is printed when a check fails. Limits on depth, values, containers and members are
// tried with tiny numbers first and then with the limits for files. The small helpers build byte
// arrays of an explicit length, so that a text may contain a NUL byte.
QByteArray bytes(const char* s, std::size_t n) { return QByteArray(s, static_cast<qsizetype>(n)); }
// N counts the closing NUL of the literal, hence N - 1. Building the array from the bare pointer
// would stop at the first NUL and cut the text short there.
template <std::size_t N>
QByteArray raw(const char (&s)[N]) { return bytes(s, N - 1); }  // keeps a NUL inside the text

struct Case {
    const char* name;
    QByteArray text;
    std::optional<K> kind;  // nothing: read
    // Path to the value being read, with list positions counted from 0. It stays empty for a fault
    // at the top level, such as a document cut inside its first member name.
    const char* place = "";
};

}  // namespace

TEST(JsonReader, StrictReadingNamesThePlace) {
    const Case cases[] = {
        {"object", R"({"a": [1, -2.5e3, true, false, null, "x"]})", std::nullopt},
        {"byte order mark", "\xEF\xBB\xBF{\"a\": 1}", std::nullopt},
        {"escapes", R"(["\"\\\/\b\f\n\r\t\u00e4\ud83d\ude00"])", std::nullopt},
        {"UTF-8 texts", "[\"K\xC3\xA4se \xE2\x82\xAC \xF0\x9F\x98\x80\"]", std::nullopt},
        {"equal names in different objects", R"([{"a": 1}, {"a": 2}])", std::nullopt},
        // A member given twice: the last would win.
        {"member twice", R"({"strike": 60, "strike": 99999})", K::duplicate_member},
        {"member twice, once escaped", R"({"a": 1, "\u0061": 2})", K::duplicate_member},
        {"member twice deep inside", R"({"options": [{"x": 1}, {"strike": 1, "strike": 2}]})", K::duplicate_member,
         "options[1]"},
        // Raw control characters (RFC 8259 wants them escaped).
        {"NUL in a member name", raw(R"({"options": [{"stri)" "\0" R"(ke": 60}]})"), K::control_character, "options[0]"},
        {"tab inside a text", "{\"ticker\": \"K\tO\"}", K::control_character, "ticker"},
        {"line break inside a text", "{\"a\": [\"x\ny\"]}", K::control_character, "a[0]"},
        // Cut short, at every kind of place.
        {"cut in a list", R"({"a": [1, 2)", K::truncated, "a[1]"},
        {"cut in a name", R"({"ab)", K::truncated},
        {"cut in a word", R"([tr)", K::truncated, "[0]"},
        {"cut in an escape", R"(["\u00)", K::truncated, "[0]"},
        {"cut in a UTF-8 character", "[\"\xC3", K::truncated, "[0]"},
        {"cut after a minus", "[-", K::truncated, "[0]"},
        // Not JSON.
        {"empty", "", K::syntax},
        {"a bare number", "5", K::syntax},
        {"a bare text", R"("x")", K::syntax},
        {"trailing comma in an object", R"({"a": 1,})", K::syntax},
        {"trailing comma in a list", "[1,]", K::syntax, "[1]"},
        {"leading zero", "[01]", K::syntax, "[0]"},
        {"point without digits", "[1.]", K::syntax, "[0]"},
        {"plus sign", "[+1]", K::syntax, "[0]"},
        {"unknown escape", R"(["\q"])", K::syntax, "[0]"},
        {"invalid UTF-8", "[\"\xC3\x28\"]", K::syntax, "[0]"},
        {"overlong UTF-8", "[\"\xC0\xAF\"]", K::syntax, "[0]"},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", K::syntax, "[0]"},
        {"single quotes", "['a']", K::syntax, "[0]"},
        {"text after the end", "[1] [2]", K::syntax},
        {"number beyond double", "[1e400]", K::syntax},
    };
    for (const Case& c : cases) {
        const JsonRead r = read_json(c.text);
        if (!c.kind) {
            EXPECT_TRUE(r.document) << c.name << ": " << json_fault_text(r.fault).toStdString();
            continue;
        }
        // The fault is looked at only when there is no document, and an unexpected success ends
        // the test here.
        ASSERT_FALSE(r.document) << c.name;
        EXPECT_EQ(r.fault.kind, *c.kind) << c.name << ": " << json_fault_text(r.fault).toStdString();
        EXPECT_EQ(r.fault.place.toStdString(), c.place) << c.name << ": " << json_fault_text(r.fault).toStdString();
    }
}

TEST(JsonReader, FaultsSayWhatAndWhere) {
    const JsonRead twice = read_json(R"({"options": [{"strike": 60, "strike": 99999}]})");
    // Bytes count from 0: the opening quote of the second "strike" is byte 28. The NUL in the next
    // text is reported at its own position, byte 9, and not at the start of the name.
    EXPECT_EQ(json_fault_text(twice.fault).toStdString(), "options[0]: holds the member \"strike\" twice (byte 28)");
    const JsonRead nul = read_json(raw(R"({"a": {"x)" "\0" R"(": 1}})"));
    EXPECT_EQ(json_fault_text(nul.fault).toStdString(), "a: a member name holds a raw control character (U+0000) (byte 9)");
    const JsonRead cut = read_json(R"({"a": tru)");
    // Only the beginning is compared, which leaves the byte position open.
    EXPECT_TRUE(json_fault_text(cut.fault).startsWith("a: the text ends in the middle of the data"));
}

// The document as the text has it, every value in its place.
TEST(JsonReader, ReadDocumentHoldsEveryValue) {
    const JsonRead r = read_json(R"({"a\u00e4": [1, "x\n"], "b": {"c": null}})");
    ASSERT_TRUE(r.document);
    const QJsonObject o = r.document->object();
    EXPECT_EQ(o.value(QString::fromUtf8("a\xC3\xA4")).toArray(), (QJsonArray{1, "x\n"}));
    EXPECT_TRUE(o.value("b").toObject().value("c").isNull());
}

TEST(JsonReader, LimitsEndTheReading) {
    // In this order: 3 levels, 10 values, 4 lists or objects, 2 members. The outermost list counts
    // too: ten numbers in a list make eleven values, and four empty lists inside one make five
    // containers. The fault names the element that went over the limit, so the tenth number is at
    // [9].
    const JsonLimits small{3, 10, 4, 2};
    const struct {
        const char* name;
        QByteArray text;
        K kind;
        const char* place;
    } cases[] = {
        {"four levels", "[[[[1]]]]", K::too_deep, "[0][0][0]"},
        {"eleven values", "[1,2,3,4,5,6,7,8,9,10]", K::too_many_values, "[9]"},
        {"five lists", "[[],[],[],[]]", K::too_many_containers, "[3]"},
        {"three members", R"({"a":1,"b":2,"c":3})", K::too_many_members, ""},
    };
    for (const auto& c : cases) {
        const JsonRead r = read_json(c.text, small);
        ASSERT_FALSE(r.document) << c.name;
        EXPECT_EQ(r.fault.kind, c.kind) << c.name << ": " << json_fault_text(r.fault, small).toStdString();
        EXPECT_EQ(r.fault.place.toStdString(), c.place) << c.name;
    }
    // Exactly three levels are still read, so the limit itself is allowed.
    EXPECT_TRUE(read_json("[[[1]]]", small).document);
    // The limits are passed along because the text quotes the number; place and byte position are
    // left out of this shorter form.
    EXPECT_EQ(json_fault_problem(read_json("[[[[1]]]]", small).fault, small).toStdString(),
              "nests lists and objects more than 3 levels deep");
}

// The hostile shapes that cost Qt gigabytes are refused at the default limits.
TEST(JsonReader, HostileShapesAreRefusedAtTheFileLimits) {
    const qsizetype deep = 1'000'000;
    // The brackets match, so the text is valid JSON and depth is the only reason to refuse it.
    const QByteArray nested = QByteArray(deep, '[') + QByteArray(deep, ']');
    EXPECT_EQ(read_json(nested).fault.kind, K::too_deep);
    QByteArray empties = "[";
    // The loop adds one more empty list than allowed; the outer list and the last one come on top.
    // The text ends as valid JSON, so only the limit can stop it.
    for (qsizetype i = 0; i <= JSON_FILE_LIMITS.max_containers; ++i) empties += "[],";
    empties += "[]]";
    EXPECT_EQ(read_json(empties).fault.kind, K::too_many_containers);
}
