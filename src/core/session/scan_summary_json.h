// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The JSON form of a scan summary, shared by `velmora-cli scan` and the session file: the members
// that are present, by their names, in the summary's order.

#include "core/io/json_writer.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/session/json_node.h"

namespace velmora {

void write_scan_summary(JsonWriter& out, const ScanSummary& summary);

// Strict reader of that form; throws JsonReadError naming the place.
ScanSummary read_scan_summary(const JsonNode& node);

}  // namespace velmora
