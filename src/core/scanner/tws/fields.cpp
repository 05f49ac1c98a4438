// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "core/scanner/tws/wire.h"

namespace velmora::tws {

namespace {

// Converts between the text fields of a message and typed values. FieldReader moves one cursor
// through the fields: take checks for the end and advances, then the calling method parses the
// text, so reads must follow the wire order. MessageBuilder does the reverse, ending each value
// with a NUL, and its calls can be chained. Numbers go through from_chars and to_chars or
// to_string, and text that cannot be converted is quoted in the error.
constexpr std::string_view UNSET_INTEGER = "2147483647";
constexpr std::string_view UNSET_LONG = "9223372036854775807";
// Compared as text, not as a number. The same value spelled "1.7976931348623157e+308" does not
// match and is returned by read_decimal as an ordinary number.
constexpr std::string_view UNSET_DOUBLE = "1.7976931348623157E308";

// Keeps error texts short and printable: at most 40 bytes are shown, with "..." after a longer
// text. Replacement works on bytes, so one non-ASCII character in UTF-8 shows as several question
// marks.
std::string quoted(std::string_view text) {
    constexpr std::size_t shown = 40;
    std::string s(text.substr(0, shown));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return "'" + s + (text.size() > shown ? "...'" : "'");
}

template <typename T>
T parse_whole(std::string_view text, std::size_t index) {
    if (text.empty()) return 0;
    T value{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a valid beginning, so the ptr test is needed to reject "12abc". A number
    // too large for T, such as "2147483648" for a 32-bit int, also ends here.
    if (ec != std::errc{} || ptr != text.data() + text.size())
        throw ProtocolError("Feld " + std::to_string(index + 1) + ": " + quoted(text) + " ist keine ganze Zahl");
    return value;
}

// Handles codes up to 0xFFFF, which is all that four hex digits can give. 0xFC becomes the bytes
// C3 BC, and 0x20AC becomes E2 82 AC. The caller has to keep surrogates out.
void append_utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::size_t FieldReader::read_count(std::size_t fields_per_item) {
    const int n = read_int();
    // The sign is tested before the cast, because -1 as a size_t would be a huge number.
    // remaining() no longer includes the count itself: 3 items of 2 fields need 6, so 5 left
    // throws.
    if (n < 0 || static_cast<std::size_t>(n) * fields_per_item > remaining())
        throw ProtocolError("Feld " + std::to_string(position()) + ": Anzahl " + std::to_string(n) +
                            " passt nicht zur Nachrichtenlänge");
    return static_cast<std::size_t>(n);
}

// The cursor moves only on success. Callers therefore see next_ one past their field, which makes
// next_ the field's number counted from 1 and next_ - 1 its index.
std::string_view FieldReader::take(const char* what) {
    if (next_ >= fields_.size())
        throw ProtocolError("Nachricht zu kurz: Feld " + std::to_string(next_ + 1) + " (" + what + ") fehlt");
    return fields_[next_++];
}

int FieldReader::read_int() {
    const std::string_view t = take("ganze Zahl");
    return parse_whole<int>(t, next_ - 1);
}

long long FieldReader::read_long() {
    const std::string_view t = take("ganze Zahl");
    return parse_whole<long long>(t, next_ - 1);
}

double FieldReader::read_double() {
    const std::string_view t = take("Zahl");
    if (t.empty()) return 0.0;
    double value = 0.0;
    // from_chars reads "Infinity" and "NaN" as well; it never looks at the locale.
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec == std::errc::result_out_of_range) return t.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    if (ec != std::errc{} || ptr != t.data() + t.size())
        throw ProtocolError("Feld " + std::to_string(next_) + ": " + quoted(t) + " ist keine Zahl");
    return value;
}

std::optional<double> FieldReader::read_decimal() {
    const std::size_t index = next_;
    const std::string_view t = index < fields_.size() ? fields_[index] : std::string_view();
    // Looks at the field without consuming it. Only an empty field or a sentinel is consumed here;
    // anything else, including a missing field, is left to read_double, which parses it or throws.
    // A plain "0" thus stays a real size of 0.
    if (index < fields_.size() && (t.empty() || t == UNSET_INTEGER || t == UNSET_LONG || t == UNSET_DOUBLE)) {
        ++next_;
        return std::nullopt;
    }
    return read_double();
}

std::string FieldReader::read_string() { return std::string(take("Text")); }

std::string FieldReader::read_escaped_string() { return decode_unicode_escapes(take("Text")); }

void FieldReader::skip(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) take("übersprungen");
}

MessageBuilder& MessageBuilder::add(int value) { return add(static_cast<long long>(value)); }

MessageBuilder& MessageBuilder::add(long long value) {
    payload_ += std::to_string(value);
    payload_.push_back('\0');
    return *this;
}

MessageBuilder& MessageBuilder::add(double value) {
    if (!std::isfinite(value)) throw std::invalid_argument("a request field holds a number that is not finite");
    char buf[64];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // double: 202.55 gives "202.55" and 100.0 gives "100". That form always fits in 64 bytes, so
    // ec needs no test.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    payload_.append(buf, ptr);
    payload_.push_back('\0');
    return *this;
}

MessageBuilder& MessageBuilder::add(std::string_view text) {
    // The whole text is checked before any of it is appended, so a refused field leaves the
    // payload as it was.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool printable = (u >= 0x20 && u <= 0x7E) || c == '\t' || c == '\n' || c == '\r';
        if (!printable)
            throw std::invalid_argument("Ungültiges Zeichen in " + quoted(text) + ": TWS nimmt nur ASCII-Text an");
    }
    payload_.append(text);
    payload_.push_back('\0');
    return *this;
}

std::string decode_unicode_escapes(std::string_view text) {
    std::string out;
    // The result is never longer than the input, since six characters of an escape become at most
    // three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A full escape takes six characters, so index i + 5 must exist. One cut off by the end of
        // the text is copied as it stands.
        if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
            unsigned code = 0;
            bool ok = true;
            for (std::size_t k = 2; k < 6; ++k) {
                const int h = hex_value(text[i + k]);
                if (h < 0) {
                    ok = false;
                    break;
                }
                // For the digits 00FC the value goes 0, 0, 15, 252.
                code = code * 16 + static_cast<unsigned>(h);
            }
            // Surrogate halves cannot be written as UTF-8 on their own.
            if (ok && (code < 0xD800 || code > 0xDFFF)) {
                append_utf8(out, code);
                // Together with the loop's own increment this passes all six characters.
                i += 5;
                continue;
            }
        }
        // For a malformed or surrogate escape only the backslash is copied here; the following
        // characters are then copied one by one in later rounds.
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace velmora::tws
