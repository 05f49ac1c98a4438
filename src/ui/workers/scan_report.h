#pragma once
// The one-line status of a scan summary (fixed German texts shown in every language):
// "120 Optionen gefunden, 45 nach Filter. AAPL, KO geladen. XYZ übersprungen (Grund)".

#include <QString>

#include <optional>

#include "core/scanner/ib_scan_summary.h"

namespace velmora {

// Absent without a summary, for an empty one, or when no part applies.
std::optional<QString> _format_ib_scan_status(const std::optional<ScanSummary>& summary);

}  // namespace velmora
