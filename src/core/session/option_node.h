// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An option of a session file (the form write_option_members writes), read strictly.

#include "core/model/models.h"
#include "core/session/json_node.h"

namespace velmora {

// A put with a strike above 0, a premium of at least 0 and values that make sense; throws
// JsonReadError naming the place.
Option read_option(const JsonNode& n);

}  // namespace velmora
