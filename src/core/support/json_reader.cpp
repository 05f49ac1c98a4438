// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/json_reader.h"

#include <QJsonParseError>

#include <algorithm>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/support/i18n.h"
#include "core/support/message_value.h"

namespace velmora {

namespace {

// Checks a JSON text strictly against the grammar and a set of limits, and lets Qt build the
// document only after that. Walker goes through the bytes once by recursive descent, with one
// cursor shared by its methods and a stack of the open lists and objects. The first fault throws a
// Stop that carries its kind, byte offset and place, and read_json catches it and returns it as a
// value. The last two functions turn such a fault into a message in the current language.
struct Stop {
    JsonFault fault;
};

constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char FIRST_NON_ASCII = 0x80;
constexpr char32_t LAST_CODE_POINT = 0x10FFFF;
constexpr char32_t FIRST_SURROGATE = 0xD800, LAST_SURROGATE = 0xDFFF;
constexpr char32_t FIRST_LOW_SURROGATE = 0xDC00;
constexpr int HEX_DIGITS = 4;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Encodes one code point by its size: 0xE9 becomes 0xC3 0xA9. A lone surrogate goes through the
// three-byte branch, so member names that differ only in such a half still compare as different.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One walk over the text: the grammar of RFC 8259 and the limits, nothing built but the member
// names of the objects that are open.
class Walker {
public:
    // The limits are kept by reference and must outlive the walker, as must the text the three
    // pointers run over.
    Walker(const QByteArray& text, const JsonLimits& limits)
        : begin_(text.constData()), p_(begin_), end_(begin_ + text.size()), limits_(limits) {}

    void document() {
        static constexpr char BOM[] = "\xEF\xBB\xBF";
        // A leading byte order mark is skipped, but offsets are counted from begin_ and so include
        // its three bytes.
        if (end_ - p_ >= 3 && std::equal(BOM, BOM + 3, p_)) p_ += 3;
        space();
        if (p_ == end_) syntax(i18n::tr("json.error.no_document", "the text holds no document"));
        if (*p_ != '{' && *p_ != '[')
            syntax(i18n::tr("json.error.top_level", "the document must be an object { … } or a list [ … ]"));
        value();
        space();
        if (p_ != end_) syntax(i18n::tr("json.error.after_end", "more text after the end of the document"));
    }

private:
    // One open list or object. index is the position of the current element in a list; key is the
    // current member of an object and is valid only while has_key is set; names collects the
    // decoded member names seen so far, to find duplicates.
    struct Frame {
        bool object = false;
        qsizetype index = 0;
        bool has_key = false;
        std::string key;
        std::unordered_set<std::string> names;
    };

    // The offset and place are taken from the cursor and the stack at this moment, so a caller
    // that wants to point elsewhere must move p_ first, as member and utf8 do.
    [[noreturn]] void stop(JsonFault::Kind kind, QString detail = {}, bool in_name = false) const {
        throw Stop{{kind, p_ - begin_, path(), shown_value(detail), in_name}};
    }
    [[noreturn]] void syntax(const QString& what) const { stop(JsonFault::Kind::syntax, what); }
    [[noreturn]] void unexpected() const {
        // Running out of text is reported as truncated, not as a wrong character, so that an
        // incomplete file can be told from a malformed one.
        if (p_ == end_) stop(JsonFault::Kind::truncated);
        const auto c = static_cast<unsigned char>(*p_);
        const QString shown = c >= FIRST_PRINTABLE && c < FIRST_NON_ASCII
                                  ? QStringLiteral("'%1'").arg(QChar(c))
                                  : QStringLiteral("0x%1").arg(c, 2, 16, QLatin1Char('0'));
        syntax(i18n::tr("json.error.unexpected", "unexpected character %1").arg(shown));
    }

    // Builds the place from the outermost frame inwards: a fault in the value of "b" within
    // {"a":[1,{"b":…}]} gives "a[1].b".
    QString path() const {
        QString out;
        for (const Frame& f : stack_) {
            if (f.object) {
                // No member name has been read completely here, so the place ends at the enclosing
                // object.
                if (!f.has_key) break;
                if (!out.isEmpty()) out += QLatin1Char('.');
                out += shown_value(QString::fromUtf8(f.key.data(), static_cast<qsizetype>(f.key.size())));
            } else {
                out += QLatin1Char('[') + QString::number(f.index) + QLatin1Char(']');
            }
        }
        return out;
    }

    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    void expect(char c) {
        space();
        if (p_ == end_ || *p_ != c) unexpected();
        ++p_;
    }

    // Lists and objects count as values too, but member names do not: [1,2] counts as three and
    // {"a":1} as two.
    void value() {
        if (++values_ > limits_.max_values) stop(JsonFault::Kind::too_many_values);
        space();
        if (p_ == end_) stop(JsonFault::Kind::truncated);
        switch (*p_) {
            case '{': container(true); return;
            case '[': container(false); return;
            case '"': text(nullptr); return;
            case 't': word("true"); return;
            case 'f': word("false"); return;
            case 'n': word("null"); return;
            default:
                if (*p_ == '-' || is_digit(*p_)) return number();
                unexpected();
        }
    }

    void container(bool object) {
        // Tested before the new frame is pushed, so exactly max_depth levels are allowed. This
        // also bounds the recursion through value, container and member.
        if (static_cast<int>(stack_.size()) >= limits_.max_depth) stop(JsonFault::Kind::too_deep);
        if (++containers_ > limits_.max_containers) stop(JsonFault::Kind::too_many_containers);
        const char close = object ? '}' : ']';
        ++p_;
        stack_.emplace_back();
        stack_.back().object = object;
        space();
        // The empty case is settled here, because the loop below demands an element first. For the
        // same reason a comma before the closing bracket, as in [1,], fails: the next round finds
        // ']' where a value must start.
        if (p_ != end_ && *p_ == close) {
            ++p_;
            stack_.pop_back();
            return;
        }
        for (;;) {
            if (object) member();
            else value();
            space();
            if (p_ == end_) stop(JsonFault::Kind::truncated);
            if (*p_ == close) break;
            if (*p_ != ',') unexpected();
            ++p_;
            // The nested value has already popped its own frame, so back() is this list again.
            if (!object) ++stack_.back().index;
        }
        ++p_;
        stack_.pop_back();
    }

    void member() {
        // This reference holds only until value() is called below: a nested container pushes onto
        // stack_, which may move the frames.
        Frame& frame = stack_.back();
        // Clears the previous member, so that a fault inside the new name is not placed under the
        // old one.
        frame.has_key = false;
        space();
        if (p_ == end_ || *p_ != '"') unexpected();
        std::string name;
        const char* name_at = p_;
        text(&name);
        if (!frame.names.insert(name).second) {
            p_ = name_at;
            stop(JsonFault::Kind::duplicate_member,
                 QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        }
        if (static_cast<qsizetype>(frame.names.size()) > limits_.max_members) stop(JsonFault::Kind::too_many_members);
        frame.key = std::move(name);
        frame.has_key = true;
        expect(':');
        value();
    }

    // A text in quotes; `name`, when given, receives it decoded (to tell "a" and "\u0061" apart
    // from different names).
    void text(std::string* name) {
        // The cursor stands on the opening quote at entry and just past the closing one on return.
        ++p_;
        for (;;) {
            if (p_ == end_) stop(JsonFault::Kind::truncated);
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return;
            }
            // A raw control byte is refused even though its escaped form is allowed; a tab is
            // shown as U+0009. The last argument lets the message say whether it stood in a member
            // name.
            if (c < FIRST_PRINTABLE)
                stop(JsonFault::Kind::control_character, QStringLiteral("U+%1").arg(c, 4, 16, QLatin1Char('0')).toUpper(),
                     name != nullptr);
            if (c == '\\') {
                escape(name);
            } else if (c < FIRST_NON_ASCII) {
                if (name) *name += static_cast<char>(c);
                ++p_;
            } else {
                utf8(name);
            }
        }
    }

    void escape(std::string* name) {
        ++p_;
        if (p_ == end_) stop(JsonFault::Kind::truncated);
        const char e = *p_++;
        char plain = 0;
        switch (e) {
            case '"': case '\\': case '/': plain = e; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                char32_t unit = hex4();
                // A pair of \u escapes is one character; a lone half is kept as it is.
                if (unit >= FIRST_SURROGATE && unit < FIRST_LOW_SURROGATE && end_ - p_ >= 2 + HEX_DIGITS &&
                    p_[0] == '\\' && p_[1] == 'u') {
                    const char* back = p_;
                    p_ += 2;
                    const char32_t low = hex4();
                    if (low >= FIRST_LOW_SURROGATE && low <= LAST_SURROGATE)
                        unit = 0x10000 + ((unit - FIRST_SURROGATE) << 10) + (low - FIRST_LOW_SURROGATE);
                    else
                        p_ = back;
                }
                if (name) append_utf8(*name, unit);
                return;
            }
            default:
                // Steps back so that the offset points at the character after the backslash.
                --p_;
                syntax(i18n::tr("json.error.escape", "invalid escape sequence in a text"));
        }
        if (name) *name += plain;
    }

    // Reads exactly four hex digits in either case, with the cursor after the 'u' at entry: "00e9"
    // gives 14 * 16 + 9 = 233. A wrong digit is reported at its own position.
    char32_t hex4() {
        char32_t v = 0;
        for (int k = 0; k < HEX_DIGITS; ++k, ++p_) {
            if (p_ == end_) stop(JsonFault::Kind::truncated);
            const char h = *p_;
            int d = -1;
            if (is_digit(h)) d = h - '0';
            else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
            if (d < 0) syntax(i18n::tr("json.error.escape", "invalid escape sequence in a text"));
            v = v * 16 + static_cast<char32_t>(d);
        }
        return v;
    }

    // One character of two to four bytes, as RFC 3629 allows them.
    void utf8(std::string* name) {
        // The lead byte fixes the length, the first bits of the code point and the smallest value
        // that needs that length. A continuation byte standing alone, or a lead of 0xF8 and above,
        // matches no pattern and is refused.
        const auto lead = static_cast<unsigned char>(*p_);
        int extra = 0;
        char32_t c = 0, minimum = 0;
        if ((lead & 0xE0) == 0xC0) extra = 1, c = lead & 0x1F, minimum = 0x80;
        else if ((lead & 0xF0) == 0xE0) extra = 2, c = lead & 0x0F, minimum = 0x800;
        else if ((lead & 0xF8) == 0xF0) extra = 3, c = lead & 0x07, minimum = 0x10000;
        else bad_utf8();
        const char* start = p_;
        // p_ stays on the lead byte during the loop, so invalid UTF-8 is reported at the start of
        // the character; a missing byte moves it to the end of the text instead.
        for (int k = 1; k <= extra; ++k) {
            if (start + k == end_) {
                p_ = end_;
                stop(JsonFault::Kind::truncated);
            }
            const auto b = static_cast<unsigned char>(start[k]);
            if ((b & 0xC0) != 0x80) bad_utf8();
            c = (c << 6) | (b & 0x3F);
        }
        // Refuses longer encodings than needed, surrogates and values beyond Unicode: 0xC0 0xAF
        // decodes to 0x2F, below the minimum of 0x80.
        if (c < minimum || c > LAST_CODE_POINT || (c >= FIRST_SURROGATE && c <= LAST_SURROGATE)) bad_utf8();
        if (name) name->append(start, static_cast<std::size_t>(extra + 1));
        p_ = start + extra + 1;
    }
    [[noreturn]] void bad_utf8() const { syntax(i18n::tr("json.error.utf8", "a text is not valid UTF-8")); }

    void number() {
        // Demands at least one digit: "1." at the end of the text is truncated, while "1.x" is an
        // invalid number.
        const auto digits = [this] {
            if (p_ == end_) stop(JsonFault::Kind::truncated);
            if (!is_digit(*p_)) syntax(i18n::tr("json.error.number", "invalid number"));
            while (p_ != end_ && is_digit(*p_)) ++p_;
        };
        if (*p_ == '-') ++p_;
        // A leading zero stands alone. In [01] the number ends after the 0, and container then
        // refuses the 1 because it is neither a comma nor the closing bracket.
        if (p_ != end_ && *p_ == '0') ++p_;
        else digits();
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            digits();
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            digits();
        }
    }

    // Stops at the first differing character. Letters after the word, as in "truex", are left for
    // the caller, which refuses them as an unexpected character.
    void word(const char* w) {
        for (; *w; ++w, ++p_) {
            if (p_ == end_) stop(JsonFault::Kind::truncated);
            if (*p_ != *w) unexpected();
        }
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    const JsonLimits& limits_;
    std::vector<Frame> stack_;
    qsizetype values_ = 0;
    qsizetype containers_ = 0;
};

}  // namespace

// The strict walk comes first, so duplicates, limits and the place of a fault are settled before
// Qt builds anything. On failure the document is absent and the fault is set; on success the fault
// keeps its default value and has no meaning.
JsonRead read_json(const QByteArray& text, const JsonLimits& limits) {
    try {
        Walker(text, limits).document();
    } catch (const Stop& s) {
        return {std::nullopt, s.fault};
    }
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // What RFC 8259 allows and Qt does not (a number beyond the range of double).
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, {JsonFault::Kind::syntax, error.offset, {}, error.errorString()}};
    return {std::move(document), {}};
}

// Names the problem without its position. The limits should be those given to read_json, since the
// messages quote their numbers.
QString json_fault_problem(const JsonFault& f, const JsonLimits& limits) {
    using K = JsonFault::Kind;
    switch (f.kind) {
        case K::syntax: return i18n::tr("json.error.syntax", "not valid JSON (%1)").arg(f.detail);
        case K::truncated:
            return i18n::tr("json.error.truncated", "the text ends in the middle of the data: it is incomplete (truncated)");
        case K::control_character:
            if (f.in_member_name)
                return i18n::tr("json.error.control_in_name", "a member name holds a raw control character (%1)")
                    .arg(f.detail);
            return i18n::tr("json.error.control", "holds a raw control character (%1) inside a text; JSON writes it "
                                                  "as an escape such as \\n")
                .arg(f.detail);
        case K::duplicate_member: return i18n::tr("json.error.duplicate", "holds the member \"%1\" twice").arg(f.detail);
        case K::too_deep:
            return i18n::tr("json.error.too_deep", "nests lists and objects more than %1 levels deep")
                .arg(limits.max_depth);
        case K::too_many_values:
            return i18n::tr("json.error.too_many_values", "holds more than %1 values").arg(limits.max_values);
        case K::too_many_containers:
            return i18n::tr("json.error.too_many_containers", "holds more than %1 lists and objects")
                .arg(limits.max_containers);
        case K::too_many_members:
            return i18n::tr("json.error.too_many_members", "an object holds more than %1 members")
                .arg(limits.max_members);
    }
    return {};
}

// Puts the place before the problem and the byte after it, as in "a[1].b: not valid JSON (invalid
// number) (byte 12)". Without a place, as for a fault at the top level, the prefix is left out.
QString json_fault_text(const JsonFault& f, const JsonLimits& limits) {
    const QString byte = i18n::tr("json.byte", "byte %1").arg(f.offset);
    return (f.place.isEmpty() ? QString() : f.place + QStringLiteral(": ")) + json_fault_problem(f, limits) +
           QStringLiteral(" (") + byte + QLatin1Char(')');
}

}  // namespace velmora
