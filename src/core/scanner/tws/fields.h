// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the text fields of one message. Numbers are always written and read in
// the C locale's form ("202.55"), whatever the process locale says.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tws {

// Reads the fields of one received message in order. Every read throws ProtocolError naming
// the field when the message ends early or a number is not a number.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}

    int read_int();
    long long read_long();
    // Empty means 0; "Infinity" and IB's unset double are returned as they are.
    double read_double();
    // Sizes: empty and IB's unset sentinels give nothing.
    std::optional<double> read_decimal();
    bool read_bool() { return read_int() != 0; }
    std::string read_string();
    // Text fields in which TWS escapes non-ASCII characters as \uXXXX.
    std::string read_escaped_string();
    void skip(std::size_t count = 1);
    // A count of items that follow, each of `fields_per_item` fields; a count that does not fit
    // in what is left of the message throws ProtocolError.
    std::size_t read_count(std::size_t fields_per_item);

    std::size_t position() const { return next_; }
    std::size_t remaining() const { return fields_.size() - next_; }

private:
    std::string_view take(const char* what);

    std::vector<std::string_view> fields_;
    std::size_t next_ = 0;
};

// Builds the payload of one outgoing message.
class MessageBuilder {
public:
    MessageBuilder& add(int value);
    MessageBuilder& add(long long value);
    MessageBuilder& add(double value);
    MessageBuilder& add(bool value) { return add(value ? 1 : 0); }
    // Refuses (std::invalid_argument) anything but printable ASCII, tab, LF and CR, like IB's
    // clients do: TWS cannot read other bytes and a NUL would break the framing.
    MessageBuilder& add(std::string_view text);
    MessageBuilder& add(const char* text) { return add(std::string_view(text)); }
    MessageBuilder& add(const std::string& text) { return add(std::string_view(text)); }

    const std::string& payload() const { return payload_; }

private:
    std::string payload_;
};

// Replaces \uXXXX escapes by the UTF-8 bytes of the character; malformed escapes stay as text.
std::string decode_unicode_escapes(std::string_view text);

}  // namespace velmora::tws
