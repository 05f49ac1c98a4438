// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Framing of the TWS socket protocol: after the client's "API\0" greeting, every message in
// both directions is a 4-byte big-endian payload length followed by the payload, a run of
// NUL-terminated text fields.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tws {

// Frames longer than this (or empty ones) are refused, as IB's own clients do.
inline constexpr std::uint32_t MAX_FRAME_LENGTH = 0xFFFFFF;
inline constexpr std::size_t LENGTH_PREFIX_SIZE = 4;

// Bytes from TWS that break the protocol. The text says what was wrong, in German like the
// scan's other texts.
struct ProtocolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The payload with its length prefix.
std::string frame(std::string_view payload);

// "API\0" followed by the framed version range, e.g. "v157..178" (no terminating NUL).
std::string client_hello(int min_version, int max_version);

// Collects received bytes and hands out complete payloads. A read may hold several frames or
// only part of one. `max_length` bounds the frames it accepts, and so its buffer.
class FrameReader {
public:
    explicit FrameReader(std::uint32_t max_length = MAX_FRAME_LENGTH) : max_length_(max_length) {}
    void append(std::string_view bytes);
    // The next complete payload, or false when more bytes are needed.
    // Throws ProtocolError for a length of 0, above MAX_FRAME_LENGTH or above `max_length`.
    bool next(std::string& payload);
    // True while bytes of an unfinished frame are buffered.
    bool has_partial() const { return consumed_ < buffer_.size(); }

private:
    std::uint32_t max_length_;
    std::string buffer_;
    std::size_t consumed_ = 0;
};

// Splits a payload into its fields. Throws ProtocolError when the payload does not end with
// the NUL that terminates its last field.
std::vector<std::string_view> split_fields(std::string_view payload);

}  // namespace velmora::tws
