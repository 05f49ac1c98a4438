#include "core/scanner/scan_report.h"

#include <QStringList>

#include <map>
#include <set>
#include <string>

namespace velmora {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString n(long long v) { return QString::number(v); }

bool non_empty(const std::optional<ScanSummary>& s) { return s && s->has_any_member(); }

template <typename Key>
void append_counts(QStringList& lines, const std::map<Key, int>& counts, const QString& pattern) {
    for (const auto& [key, count] : counts) lines << pattern.arg(q(key), n(count));
}

std::string text_or(const std::optional<std::string>& value, const char* fallback) {
    return value && !value->empty() ? *value : std::string(fallback);
}

}  // namespace

std::optional<QString> _format_ib_scan_status(const std::optional<ScanSummary>& summary) {
    if (!non_empty(summary)) return std::nullopt;
    const ScanSummary& s = *summary;
    QStringList parts;
    if (s.n_qualified && s.n_after_filter)
        parts << QString("%1 Optionen gefunden, %2 nach Filter").arg(n(*s.n_qualified), n(*s.n_after_filter));
    if (s.loaded && !s.loaded->empty()) {
        QStringList tickers;
        for (const auto& t : *s.loaded) tickers << q(t);
        parts << tickers.join(", ") + " geladen";
    }
    if (s.skipped && !s.skipped->empty()) {
        QStringList skipped;
        for (const auto& [ticker, reason] : *s.skipped) skipped << QString("%1 übersprungen (%2)").arg(q(ticker), q(reason));
        parts << skipped.join("; ");
    }
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(". ");
}

QString build_scan_report(const Portfolio& portfolio, const std::optional<ScanSummary>& summary,
                          const QString& source) {
    QStringList lines;
    lines << "Ergebnis-Protokoll – " + source << "";

    if (non_empty(summary)) {
        const ScanSummary& s = *summary;
        if (s.n_qualified && s.n_with_market_data && s.n_after_filter)
            lines << QString("Gesamt: %1 qualifizierte Kontrakte, %2 mit Marktdaten, %3 nach Filter.")
                         .arg(n(*s.n_qualified), n(*s.n_with_market_data), n(*s.n_after_filter));
        if (s.loaded && !s.loaded->empty()) {
            QStringList tickers;
            for (const auto& t : std::set<std::string>(s.loaded->begin(), s.loaded->end())) tickers << q(t);
            lines << "Geladene Underlyings: " + tickers.join(", ");
        }
        if (s.skipped && !s.skipped->empty()) {
            lines << "Übersprungene Underlyings:";
            for (const auto& [ticker, reason] : *s.skipped) lines << QString("  - %1: %2").arg(q(ticker), q(reason));
        }
    }
    lines << "";

    std::map<std::string, int> per_ticker, per_source, per_delta_source;
    for (const auto& p : portfolio.positions) {
        ++per_ticker[p->option->ticker];
        ++per_source[text_or(p->option->data_source, "Live")];
        ++per_delta_source[text_or(p->option->delta_source, "Unbekannt")];
    }
    lines << "Aktive Optionen nach Filter: " + n(static_cast<long long>(portfolio.positions.size()));
    append_counts(lines, per_ticker, "  %1: %2 Kontrakte");
    lines << "";
    if (!portfolio.positions.empty()) {
        lines << "Datenquelle (Optionen im Portfolio):";
        append_counts(lines, per_source, "  - %1: %2");
        lines << "" << "Delta-Quelle (Optionen im Portfolio):";
        append_counts(lines, per_delta_source, "  - %1: %2");
        lines << "";
    }

    if (non_empty(summary) && summary->filter_reasons && !summary->filter_reasons->empty()) {
        const FilterDetails details = summary->filter_details.value_or(FilterDetails{});
        lines << "Ausgefilterte Kontrakte nach Gründen:";
        for (const auto& [reason, count] : *summary->filter_reasons) {
            lines << QString("  - %1: %2").arg(q(reason), n(count));
            const auto it = details.find(reason);
            const int examples = it == details.end() ? 0 : static_cast<int>(it->second.size());
            if (it != details.end())
                for (const auto& example : it->second) lines << "      " + q(example);
            if (examples > 0 && count > examples) lines << "      ... und " + n(count - examples) + " weitere";
        }
    }
    return lines.join("\n");
}

}  // namespace velmora
