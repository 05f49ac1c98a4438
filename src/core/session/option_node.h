// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An option of a session file (the form write_option_members writes), read strictly.

#include <optional>

#include "core/model/date.h"
#include "core/model/models.h"
#include "core/session/json_node.h"

namespace velmora {

// An option of the right types that passes the sanity gate (check_option), its expiry after the
// day of loading when one is given (the scanned options; a book's positions and rolls have none);
// throws JsonReadError naming the place.
Option read_option(const JsonNode& n, std::optional<Date> loaded_on = std::nullopt);

}  // namespace velmora
