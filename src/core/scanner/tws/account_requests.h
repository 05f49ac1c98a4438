// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The account requests of the read-only client: the positions of every account the login sees
// and their summary values. Both only read; the client sends them through the same guard of
// sendable message ids as every other request (encoder.h).

#include <string>
#include <string_view>
#include <vector>

namespace velmora::tws {

namespace out {
inline constexpr int REQ_POSITIONS = 61;
inline constexpr int REQ_ACCOUNT_SUMMARY = 62;
inline constexpr int CANCEL_ACCOUNT_SUMMARY = 63;
inline constexpr int CANCEL_POSITIONS = 64;
}  // namespace out

// The summary of all accounts of the login (not an advisor's group).
inline constexpr const char* ACCOUNT_GROUP_ALL = "All";

// Payloads (without length prefix). The group and the tags must be printable ASCII, and a tag
// may hold no comma, which separates them on the wire (std::invalid_argument).
std::string encode_req_positions();
std::string encode_cancel_positions();
std::string encode_req_account_summary(int req_id, std::string_view group, const std::vector<std::string>& tags);
std::string encode_cancel_account_summary(int req_id);

}  // namespace velmora::tws
