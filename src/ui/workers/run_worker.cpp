// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/run_worker.h"

#include "core/scanner/ib_scanner.h"
#include "core/support/shown_text.h"

namespace velmora {

// Passes a scan's report on as progress, copying just its ProgressCounts part into the signal's
// optional.
void RunWorker::report_scan(const ScanProgress& report) {
    emit progress(i18n::shown_message(report.text), report.percent,
                  static_cast<const ProgressCounts&>(report));
}

}  // namespace velmora
