/*
 * Turns a scan summary into one status line by collecting the parts that have data and joining
 * them with full stops.
 */
#include "ui/workers/scan_report.h"

#include <QStringList>

namespace velmora {

std::optional<QString> _format_ib_scan_status(const std::optional<ScanSummary>& summary) {
    if (!summary || !summary->has_any_member()) return std::nullopt;
    QStringList parts;
    // Tests that both counts are present, not that they are above zero: 0 and 0 still give "0
    // Optionen gefunden, 0 nach Filter".
    if (summary->n_qualified && summary->n_after_filter)
        parts << QString("%1 Optionen gefunden, %2 nach Filter").arg(*summary->n_qualified).arg(*summary->n_after_filter);
    if (summary->loaded && !summary->loaded->empty()) {
        QStringList loaded;
        for (const auto& t : *summary->loaded) loaded << QString::fromStdString(t);
        parts << loaded.join(", ") + " geladen";
    }
    if (summary->skipped && !summary->skipped->empty()) {
        QStringList skipped;
        for (const auto& [ticker, reason] : *summary->skipped)
            skipped << QString("%1 übersprungen (%2)").arg(QString::fromStdString(ticker), QString::fromStdString(reason));
        parts << skipped.join("; ");
    }
    // A summary with just one of the two counts gets here without parts.
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(". ");
}

}  // namespace velmora
