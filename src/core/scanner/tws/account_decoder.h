// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decoding of the account messages (account_messages.h), called by decode_message.

#include <optional>

#include "core/scanner/tws/fields.h"
#include "core/scanner/tws/messages.h"

namespace velmora::tws {

// The message of `id` read from `r` (placed after the message id), or nothing when `id` is not
// an account message. Throws ProtocolError for a malformed one.
std::optional<Incoming> read_account_message(int id, FieldReader& r);

}  // namespace velmora::tws
