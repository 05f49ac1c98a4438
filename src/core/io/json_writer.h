// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A streaming JSON writer that keeps members in the order they are written (QJsonObject
// sorts them), with two-space indentation. Numbers use the shortest text that reads back as
// the same double; NaN and infinities, which JSON cannot hold, are written as null.
// Closing what is not open (end_object with nothing or an array open, or right after a key)
// throws std::logic_error and leaves the text as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(double v);
    JsonWriter& value(int v) { return value(static_cast<long long>(v)); }
    JsonWriter& value(long long v);
    JsonWriter& value(bool v);
    JsonWriter& value(std::string_view v);
    JsonWriter& value(const char* v) { return value(std::string_view(v)); }
    JsonWriter& value(const std::string& v) { return value(std::string_view(v)); }
    JsonWriter& null();
    template <typename T>
    JsonWriter& value(const std::optional<T>& v) {
        return v ? value(*v) : null();
    }
    // Inserts already-serialised JSON (e.g. from another writer) as one value.
    JsonWriter& raw(std::string_view json);

    template <typename T>
    JsonWriter& member(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

    const std::string& str() const { return out_; }

private:
    void before_value();
    JsonWriter& close(bool object);
    void newline();

    std::string out_;
    struct Level {
        bool is_object;
        int count;
    };
    std::vector<Level> stack_;
    bool after_key_ = false;
};

std::string json_escape(std::string_view s);

}  // namespace velmora
