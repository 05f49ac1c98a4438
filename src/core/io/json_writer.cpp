// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/io/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace velmora {

// Builds JSON text piece by piece in one string, indented by two spaces per level. Each value, key
// and opening bracket first passes through before_value(), which uses the stack of open containers
// and the after-key flag to decide on a comma and a new line. A begin call must be closed by the
// end call of its own kind; otherwise close() throws std::logic_error. Strings and keys are quoted
// by json_escape(), which reads bytes as unsigned so that UTF-8 passes through unchanged and is
// not taken for control characters.
std::string json_escape(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::newline() {
    out_ += '\n';
    out_.append(stack_.size() * 2, ' ');
}

void JsonWriter::before_value() {
    // A value right after its key stays on the key's line, and the key has already been counted.
    // In {"a": 1, "b": 2} the count rises at "a" and "b" only, and the comma comes from "b"
    // finding it at 1.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!stack_.empty()) {
        if (stack_.back().count++ > 0) out_ += ',';
        newline();
    }
}

JsonWriter& JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    stack_.push_back({true, 0});
    return *this;
}

JsonWriter& JsonWriter::end_object() { return close(true); }

JsonWriter& JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    stack_.push_back({false, 0});
    return *this;
}

JsonWriter& JsonWriter::end_array() { return close(false); }

JsonWriter& JsonWriter::close(bool object) {
    const char* what = object ? "end_object" : "end_array";
    if (stack_.empty() || stack_.back().is_object != object)
        throw std::logic_error(std::string("JsonWriter: ") + what + " without a matching begin");
    if (after_key_) throw std::logic_error(std::string("JsonWriter: ") + what + " right after a key");
    // Read before the pop, which discards it. The pop in turn comes before newline(), so the
    // bracket lines up with the line that opened it; an empty container stays as {} or [].
    const bool empty = stack_.back().count == 0;
    stack_.pop_back();
    if (!empty) newline();
    out_ += object ? '}' : ']';
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    before_value();
    out_ += json_escape(name);
    out_ += ": ";
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(double v) {
    // JSON has no NaN or infinity. This returns before before_value(), which null() calls itself;
    // calling it twice would count the value twice.
    if (!std::isfinite(v)) return null();
    before_value();
    char buf[64];
    // Gives the shortest text that reads back as the same double, 0.1 as 0.1, and does not depend
    // on the locale.
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, ptr);
    return *this;
}

JsonWriter& JsonWriter::value(long long v) {
    before_value();
    out_ += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(bool v) {
    before_value();
    out_ += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view v) {
    before_value();
    out_ += json_escape(v);
    return *this;
}

JsonWriter& JsonWriter::null() {
    before_value();
    out_ += "null";
    return *this;
}

// The text goes in unchecked and is not re-indented, so it must be exactly one complete JSON
// value.
JsonWriter& JsonWriter::raw(std::string_view json) {
    before_value();
    out_ += json;
    return *this;
}

}  // namespace velmora
