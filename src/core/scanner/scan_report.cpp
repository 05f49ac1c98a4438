// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/scan_report.h"

#include <QStringList>

#include "core/scanner/ib_valuation.h"
#include "core/support/i18n.h"
#include "core/support/market_data_setting.h"
#include "core/support/number_format.h"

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
    if (s.n_without_quotes.value_or(0) > 0) parts << q(without_quotes_text(*s.n_without_quotes));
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

std::optional<QString> data_kind_counts_text(const std::optional<ScanSummary>& summary) {
    if (!summary || !summary->data_sources) return std::nullopt;
    int live = 0, delayed = 0, close = 0;
    for (const auto& [source, count] : *summary->data_sources) {
        if (source == DATA_SOURCE_DELAYED) delayed += count;
        else if (source == DATA_SOURCE_CLOSE) close += count;
        else live += count;  // "Letzte" too: live prices, estimated delta
    }
    if (delayed == 0 && close == 0) return std::nullopt;
    QStringList parts;
    if (live > 0) parts << i18n::tr("status.quotes_live", "%1 live").arg(live);
    if (delayed > 0) parts << i18n::tr("status.quotes_delayed", "%1 delayed").arg(delayed);
    if (close > 0) parts << i18n::tr("status.quotes_close", "%1 from the last close").arg(close);
    return parts.join(", ");
}

std::optional<QString> beyond_cap_message(const std::optional<ScanSummary>& summary) {
    if (!summary || !beyond_cap_text(*summary)) return std::nullopt;
    QStringList tickers;
    for (const auto& t : *summary->tickers_beyond_cap) tickers << q(t);
    return i18n::tr("status.beyond_cap", "%1: %2 contracts beyond the limit of %3 not quoted — raise Max. contracts")
        .arg(tickers.join(", "))
        .arg(*summary->n_beyond_cap)
        .arg(summary->n_with_market_data.value_or(0));
}

std::optional<QString> market_data_hint_text(const std::optional<ScanSummary>& summary) {
    if (!summary || !summary->market_data_hint) return std::nullopt;
    return i18n::tr("status.no_live_quotes",
                    "No live option quotes: market closed or no subscription — try Settings › TWS Connection › Market data");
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
        if (s.n_without_quotes.value_or(0) > 0) lines << q(without_quotes_text(*s.n_without_quotes)) + ".";
        if (const auto beyond = beyond_cap_text(s)) lines << q(*beyond) + ".";
        if (const auto rejected = rejected_contracts_text(s)) lines << q(*rejected) + ".";
        if (s.loaded && !s.loaded->empty()) {
            QStringList tickers;
            for (const auto& t : std::set<std::string>(s.loaded->begin(), s.loaded->end())) tickers << q(t);
            lines << "Geladene Underlyings: " + tickers.join(", ");
        }
        if (s.skipped && !s.skipped->empty()) {
            lines << "Übersprungene Underlyings:";
            for (const auto& [ticker, reason] : *s.skipped) lines << QString("  - %1: %2").arg(q(ticker), q(reason));
        }
        if (s.market_data)
            if (const auto setting = parse_market_data_setting(*s.market_data))
                lines << "Marktdaten: " + q(market_data_setting_report_text(*setting));
        if (s.underlying_prices && !s.underlying_prices->empty()) {
            lines << "Kurse der Underlyings:";
            for (const UnderlyingPrice& u : *s.underlying_prices)
                lines << QString("  - %1: %2 (%3)").arg(q(u.ticker), q(format_fixed(u.price, 2)), q(u.source));
        }
        if (s.market_data_hint) lines << "Hinweis: " + q(*s.market_data_hint);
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
