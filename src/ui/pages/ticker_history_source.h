// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the option detail shows of a ticker's volatility context: the days its chart draws and the
// figures beside them. In test mode the synthetic year of the test ticker; live, the days the
// scans stored in the history database, read-only on the GUI thread (the scan's worker is the
// database's only writer; the file's lock keeps a read out of the middle of a write), and the
// figures of the last scan's summary. Kept per ticker until forget().

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/model/date.h"
#include "core/model/volatility.h"
#include "core/scanner/ib_scan_summary.h"

namespace velmora {

struct TickerHistoryView {
    std::vector<HistoryDay> days;  // oldest first, the last 52 weeks
    std::optional<TickerVolatility> figures;
};

class TickerHistorySource {
public:
    // `summary`: the scan whose options are shown; its figures win over those computed from the days.
    TickerHistoryView lookup(const std::string& ticker, bool test_mode, const QString& database,
                             const std::optional<ScanSummary>& summary, Date today);
    // A new scan, session or mode: everything is read anew.
    void forget() { cache_.clear(); }

private:
    std::map<std::string, TickerHistoryView> cache_;
};

}  // namespace velmora
