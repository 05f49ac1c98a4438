// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_scan_summary.h"

#include "core/scanner/tws/tws_client.h"

namespace velmora {

std::string without_quotes_text(int n) {
    return std::to_string(n) + " Kontrakte ohne Kursdaten innerhalb von " +
           std::to_string(static_cast<int>(tws::SNAPSHOT_TIMEOUT_SECONDS)) + " s";
}

std::optional<std::string> beyond_cap_text(const ScanSummary& s) {
    if (!s.n_beyond_cap || *s.n_beyond_cap <= 0 || !s.tickers_beyond_cap) return std::nullopt;
    const int max_contracts = s.n_with_market_data.value_or(0);
    std::string tickers;
    for (const std::string& t : *s.tickers_beyond_cap) tickers += (tickers.empty() ? "" : ", ") + t;
    return tickers + ": " + std::to_string(*s.n_beyond_cap) + " Kontrakte über dem Limit von " +
           std::to_string(max_contracts) + " nicht abgefragt – Max. Kontrakte erhöhen";
}

std::optional<std::string> rejected_contracts_text(const ScanSummary& s) {
    if (s.n_rejected_contracts.value_or(0) <= 0) return std::nullopt;
    return std::to_string(*s.n_rejected_contracts) +
           " Kontrakte von TWS verworfen, die nicht den angefragten entsprachen (Ticker, Put, Verfall oder Strike)";
}

bool ScanSummary::has_any_member() const {
    return loaded || skipped || n_qualified || n_with_market_data || n_after_filter || n_without_quotes ||
           n_beyond_cap || tickers_beyond_cap || n_rejected_contracts || filter_reasons || filter_details || market_data ||
           underlying_prices || data_sources || market_data_hint || phase_seconds;
}

void write_filter_log(std::ostream& log, const ScanSummary& s) {
    log << SCAN_LOG_PREFIX << " Qualifiziert: " << s.n_qualified.value_or(0)
        << " | Mit Marktdaten: " << s.n_with_market_data.value_or(0)
        << " | Nach Filter: " << s.n_after_filter.value_or(0) << "\n";
    const FilterReasons reasons = s.filter_reasons.value_or(FilterReasons{});
    if (reasons.empty()) return;
    log << SCAN_LOG_PREFIX << " Ausschlussgründe: ";
    bool first = true;
    for (const auto& [reason, count] : reasons) {
        log << (first ? "" : ", ") << reason << ": " << count;
        first = false;
    }
    log << "\n";
    const FilterDetails details = s.filter_details.value_or(FilterDetails{});
    for (const auto& [reason, lines] : details) {
        if (lines.empty()) continue;
        log << SCAN_LOG_PREFIX << "   — " << reason << " (Beispiele, Vorgabe in Klammern):\n";
        for (const auto& line : lines) log << SCAN_LOG_PREFIX << "     " << line << "\n";
        const auto it = reasons.find(reason);
        const int count = it == reasons.end() ? 0 : it->second;
        if (count > static_cast<int>(lines.size()))
            log << SCAN_LOG_PREFIX << "     ... und " << count - static_cast<int>(lines.size()) << " weitere\n";
    }
}

}  // namespace velmora
