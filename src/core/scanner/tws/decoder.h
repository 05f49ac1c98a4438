// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns received payloads into messages, for the layouts of server versions 157 to 178.

#include <string_view>

#include "core/scanner/tws/messages.h"

namespace velmora::tws {

// The server's answer to the client hello: its version and connection time.
// Throws ProtocolError when it is not of that form.
ServerHello decode_server_hello(std::string_view payload);

// Decodes one payload. Unknown message ids give UnknownMessage; a malformed or truncated
// message throws ProtocolError, whose text names the message id and the bad field.
Incoming decode_message(std::string_view payload, int server_version);

}  // namespace velmora::tws
