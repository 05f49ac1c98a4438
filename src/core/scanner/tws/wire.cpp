// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/wire.h"

namespace velmora::tws {

// Turns payloads into length-prefixed frames and back. Received bytes go into FrameReader::append,
// next is called until it returns false, and split_fields cuts a payload into views that are valid
// only while that payload lives unchanged.
std::string frame(std::string_view payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out;
    out.reserve(LENGTH_PREFIX_SIZE + payload.size());
    // High byte first: a payload of 300 bytes gets the prefix 0, 0, 1, 44.
    out.push_back(static_cast<char>((n >> 24) & 0xFF));
    out.push_back(static_cast<char>((n >> 16) & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    out.push_back(static_cast<char>(n & 0xFF));
    out.append(payload);
    return out;
}

std::string client_hello(int min_version, int max_version) {
    std::string out("API", 3);
    out.push_back('\0');
    // Only the version range is framed; the greeting before it carries no length.
    out += frame("v" + std::to_string(min_version) + ".." + std::to_string(max_version));
    return out;
}

void FrameReader::append(std::string_view bytes) {
    // Drop what was handed out before growing, so the buffer stays as small as one frame.
    if (consumed_ > 0) {
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(bytes);
}

bool FrameReader::next(std::string& payload) {
    const std::size_t available = buffer_.size() - consumed_;
    if (available < LENGTH_PREFIX_SIZE) return false;
    // Read as unsigned, because a plain char holding 0xC8 may be negative.
    const auto* p = reinterpret_cast<const unsigned char*>(buffer_.data() + consumed_);
    const std::uint32_t n = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                            (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    // The length is checked before the payload is awaited, so a bad one fails after four bytes.
    if (n == 0 || n > MAX_FRAME_LENGTH)
        throw ProtocolError("ungültige Nachrichtenlänge " + std::to_string(n));
    if (n > max_length_)
        throw ProtocolError("Nachricht von " + std::to_string(n) + " Bytes, erlaubt sind höchstens " +
                            std::to_string(max_length_));
    if (available - LENGTH_PREFIX_SIZE < n) return false;
    payload.assign(buffer_, consumed_ + LENGTH_PREFIX_SIZE, n);
    // Only the offset moves here; append removes the bytes later.
    consumed_ += LENGTH_PREFIX_SIZE + n;
    return true;
}

std::vector<std::string_view> split_fields(std::string_view payload) {
    if (payload.empty() || payload.back() != '\0')
        throw ProtocolError("Nachricht endet nicht mit einem Feldende");
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < payload.size()) {
        // Always finds a NUL, since the last byte is one. Empty fields are kept: "a\0\0" gives "a"
        // and "".
        const std::size_t end = payload.find('\0', start);
        fields.push_back(payload.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace velmora::tws
