// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/ib_scan_summary.h"

#include "core/scanner/tws/tws_client.h"

namespace velmora {

// Turns the figures of a scan summary into messages and prefixed log lines. The builders for
// optional messages yield nothing when their count is absent, zero or negative. The filter log
// reads the summary without changing it, so the counts and both filter maps must be filled first:
// an absent count prints as 0, an absent map acts as empty.
Message without_quotes_message(int n) {
    return {MessageCode::ScanContractsUnquoted,
            {{"count", n}, {"seconds", static_cast<int>(tws::SNAPSHOT_TIMEOUT_SECONDS)}}};
}

void write_log_line(std::ostream& log, const Message& message) { log << SCAN_LOG_PREFIX << " " << message << "\n"; }

std::optional<Message> beyond_cap_message(const ScanSummary& s) {
    // Both members must be present, since they are dereferenced below without a further check.
    if (s.n_beyond_cap.value_or(0) <= 0 || !s.tickers_beyond_cap) return std::nullopt;
    std::string tickers;
    for (const std::string& t : *s.tickers_beyond_cap) tickers += (tickers.empty() ? "" : ", ") + t;
    // With 732 qualified contracts and 500 quoted, count is 232 and limit 500.
    return Message{MessageCode::ScanBeyondCap,
                   {{"tickers", tickers}, {"count", *s.n_beyond_cap}, {"limit", s.n_with_market_data.value_or(0)}}};
}

std::optional<Message> rejected_contracts_message(const ScanSummary& s) {
    if (s.n_rejected_contracts.value_or(0) <= 0) return std::nullopt;
    return Message{MessageCode::ScanContractsRejected, {{"count", *s.n_rejected_contracts}}};
}

// Tests presence, not value: a count of 0 or an empty list still counts. A member added to the
// struct must be added here too.
bool ScanSummary::has_any_member() const {
    return loaded || skipped || n_qualified || n_with_market_data || n_after_filter || n_without_quotes ||
           n_beyond_cap || tickers_beyond_cap || n_rejected_contracts || filter_reasons || filter_details ||
           market_data || underlying_prices || data_sources || market_data_hint || phase_seconds || volatility ||
           history_problem;
}

void write_filter_log(std::ostream& log, const ScanSummary& s) {
    write_log_line(log, {MessageCode::LogFilterCounts,
                         {{"qualified", s.n_qualified.value_or(0)},
                          {"with_market_data", s.n_with_market_data.value_or(0)},
                          {"after_filter", s.n_after_filter.value_or(0)}}});
    const FilterReasons reasons = s.filter_reasons.value_or(FilterReasons{});
    // Without reasons the examples are skipped as well, even if details exist.
    if (reasons.empty()) return;
    std::vector<Message> counts;
    for (const auto& [reason, count] : reasons)
        counts.push_back({MessageCode::ReasonCount, {{"reason", reason}, {"count", count}}});
    write_log_line(log, {MessageCode::LogFilterReasons, {{"reasons", std::move(counts)}}});
    const FilterDetails details = s.filter_details.value_or(FilterDetails{});
    for (const auto& [reason, lines] : details) {
        if (lines.empty()) continue;
        log << SCAN_LOG_PREFIX << "   " << Message{MessageCode::LogReasonExamples, {{"reason", reason}}} << "\n";
        for (const auto& line : lines) log << SCAN_LOG_PREFIX << "     " << line << "\n";
        const auto it = reasons.find(reason);
        // A reason with examples but no count gets 0, which suppresses the closing line.
        const int count = it == reasons.end() ? 0 : it->second;
        // 12 drops with 5 examples leave 7 more. The cast keeps the comparison signed.
        if (count > static_cast<int>(lines.size()))
            log << SCAN_LOG_PREFIX << "     "
                << Message{MessageCode::AndMore, {{"count", count - static_cast<int>(lines.size())}}} << "\n";
    }
}

}  // namespace velmora
