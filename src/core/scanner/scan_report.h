// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two texts a scan leaves for the user: the one-line status and the result log, by default
// in the fixed German texts that both languages show. Plain functions of the scan's options and
// summary, used by the scan worker, the portfolio page, the quick optimization and the session
// files that velmora-cli writes.

#include <QString>

#include <optional>

#include "core/model/models.h"
#include "core/scanner/ib_scan_summary.h"

namespace velmora {

inline const Message SCAN_REPORT_SOURCE_IB{MessageCode::ReportSourceIbScan};
inline const Message SCAN_REPORT_SOURCE_QUICK{MessageCode::ReportSourceQuick};

// "120 Optionen gefunden, 45 nach Filter. 12 Kontrakte ohne Kursdaten innerhalb von 30 s. AAPL, KO
// geladen. XYZ übersprungen (Grund)";
// absent without a summary or when the summary holds nothing to say.
std::optional<QString> _format_ib_scan_status(const std::optional<ScanSummary>& summary,
                                              TextLanguage language = TextLanguage::German,
                                              NumberConvention numbers = NumberConvention::English);

// How many passing options came with live prices, delayed ones or those of the last close, e.g.
// "8 delayed, 4 from the last close" (translated); absent unless some were delayed or from the
// close.
std::optional<QString> data_kind_counts_text(const std::optional<ScanSummary>& summary);

// The translated hint of a scan that got no option prices (ScanSummary::market_data_hint);
// absent without one.
std::optional<QString> market_data_hint_text(const std::optional<ScanSummary>& summary);

// What the cap on quoted contracts left out (beyond_cap_message) in the user's language, since it
// names an input of the window: "P10, P11: 232 contracts beyond the limit of 500 not quoted —
// raise Max. contracts"; absent when the cap dropped nothing.
std::optional<QString> beyond_cap_text(const std::optional<ScanSummary>& summary);

// The front of a scan's status line, which the window's edge may cut: why no option got a price
// and what the cap left out, each closed by ". "; empty when there is neither.
QString scan_status_lead(const std::optional<ScanSummary>& summary);

// Where a ticker's history came from (HISTORY_SOURCE_...), e.g. "aus der Datenbank".
Message history_source_message(const std::string& source);

// One ticker's line of the result log, e.g. "KO: IV 18.2 %, IV-Rank 45.3, IV-Perzentil 52.0,
// Spanne 15.1–28.4 %, HV30 16.0 %, 252 Tage Verlauf von TWS", with the reason when rank and
// percentile are missing.
Message volatility_report_line(const TickerVolatility& v);

// The result log of a scan: counts, loaded and skipped tickers, the market data asked for with
// the price and kind of every underlying, the volatility context of each ticker, options per
// ticker, data and delta sources, and the filter reasons with their example lines.
QString build_scan_report(const Portfolio& portfolio, const std::optional<ScanSummary>& summary,
                          const Message& source = SCAN_REPORT_SOURCE_IB, TextLanguage language = TextLanguage::German,
                          NumberConvention numbers = NumberConvention::English);

}  // namespace velmora
