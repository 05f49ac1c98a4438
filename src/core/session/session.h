// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A session: what the window shows after a scan and an optimization (the working set of options,
// the manual portfolio, the optimized portfolios with their recommendation, the scan's summary and
// log, the inputs of both pages, the account's book), kept as one UTF-8 JSON file. The window and velmora-cli write
// it with the same function, so the same state gives the same bytes.
//
// The record holds shared pointers as the window does: the manual portfolio's positions are
// records of the working set, and the portfolios' positions point at Option records that the
// working set holds too (as after a scan). The file keeps that sharing by numbering the options
// and referring to them by number.

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/models.h"
#include "core/positions/account_book.h"
#include "core/portfolio/optimization_settings.h"
#include "core/portfolio/topsis.h"
#include "core/scanner/ib_scan_summary.h"
#include "core/scanner/ib_scanner.h"
#include "core/support/bounded_file.h"

namespace velmora {

inline constexpr const char* SESSION_FORMAT = "velmora-session";
// 2: the account's book ("positions"); files of version 1 are read as they are.
inline constexpr int SESSION_VERSION = 2;
inline constexpr const char* SESSION_SUFFIX = ".velmora.json";
// Far above any scan's session; a larger file is not read into memory at all.
inline constexpr qint64 SESSION_MAX_BYTES = MAX_DATA_FILE_BYTES;

// The portfolio page's scanner inputs: the ticker field as typed, the thresholds as the scan
// takes them (min_return as a fraction).
struct SessionScanner {
    std::string tickers;
    int min_days = DEFAULT_MIN_DAYS;
    int max_days = DEFAULT_MAX_DAYS;
    double lower_moneyness = DEFAULT_LOWER_MONEYNESS;
    double upper_moneyness = DEFAULT_UPPER_MONEYNESS;
    double min_return = DEFAULT_MIN_RETURN;
    int min_open_interest = DEFAULT_MIN_OPEN_INTEREST;
    double min_premium = DEFAULT_MIN_PREMIUM;
    double min_strike = DEFAULT_MIN_STRIKE;
    double max_strike = DEFAULT_MAX_STRIKE;
    double max_bid_ask_spread = DEFAULT_MAX_BID_ASK_SPREAD;
    double min_iv_rank = DEFAULT_MIN_IV_RANK;  // 0: off; older files have none
    int max_contracts = DEFAULT_MAX_CONTRACTS;  // older files have none

    bool operator==(const SessionScanner&) const = default;
};

// The scanner inputs a scan with these thresholds was given, with the ticker field as typed.
inline SessionScanner session_scanner(std::string tickers_text, const ScanParameters& p) {
    return SessionScanner{std::move(tickers_text), p.min_days,          p.max_days,
                          p.lower_moneyness,       p.upper_moneyness,   p.min_return,
                          p.min_open_interest,     p.min_premium,       p.min_strike,
                          p.max_strike,            p.max_bid_ask_spread, p.min_iv_rank,
                          p.max_contracts};
}

// The portfolio page's optimization settings and its three weights, as entered.
struct SessionOptimization {
    OptimizationSettings settings;
    TopsisWeights weights;

    bool operator==(const SessionOptimization&) const = default;
};

// The quick page: its inputs and the results it shows (absent when it shows none).
struct SessionQuick {
    std::string tickers;
    std::optional<double> capital;  // absent when the field holds no valid amount
    TopsisWeights weights;          // the triangle's
    std::optional<std::vector<OptimizedPortfolioPtr>> shown;
    TopsisWeights shown_weights;    // the weights the shown results were scored with
    int max_contracts = DEFAULT_MAX_CONTRACTS;  // the live scan's cap; older files have none
};

// The account's book as last read (without any account number), and when it was read (UTC).
struct SessionPositions {
    AccountBookPtr book;
    std::optional<QDateTime> read_time;
};

struct Session {
    std::optional<QDateTime> scan_time;  // when the working set was loaded, UTC
    PortfolioPtr working_set = std::make_shared<Portfolio>();
    std::vector<PositionPtr> manual_portfolio;  // records of the working set
    PositionPtr active_position;                // a record of the working set, or null
    std::vector<OptimizedPortfolioPtr> portfolios;  // the optimization results, in their order
    OptimizedPortfolioPtr recommended;              // one of `portfolios`, or null
    std::optional<PortfolioSelection> selected = PortfolioSelection{CustomPortfolioChoice{}};
    std::optional<ScanSummary> scan_summary;
    std::optional<std::string> scan_report;
    // Absent parts leave the window's inputs as they are (velmora-cli knows only some of them).
    std::optional<SessionScanner> scanner;
    std::optional<SessionOptimization> optimization;
    std::optional<SessionQuick> quick;
    std::optional<SessionPositions> positions;
};

// Where a session file is faulty and what is wrong there. `place` is a JSON path such as
// "portfolios[2].positions[0].option", empty for the file as a whole; `problem` is in the
// user's language.
struct SessionError {
    QString place;
    QString problem;

    QString text() const { return place.isEmpty() ? problem : place + ": " + problem; }
};

struct SessionReadResult {
    std::optional<Session> session;
    SessionError error;  // meaningful only without a session
};

// The file's text. Positions or choices that refer to records the session does not hold
// (a manual position outside the working set) are matched to the working set's record of the
// same option or left out.
std::string session_to_json(const Session& session);

// Strict: anything but a complete session of a known version with possible values is refused,
// naming the place. Never throws.
SessionReadResult session_from_json(const QByteArray& text);

// Writes through a temporary file that replaces `path` only when complete. The error text,
// empty on success.
QString save_session(const Session& session, const QString& path);

// Reads and checks a file; the error names the file's problem (unreadable, too large, not a
// session, ...).
SessionReadResult load_session(const QString& path);

// The scan time as the file holds it: UTC, whole seconds ("2025-01-17T14:30:00Z").
QDateTime session_time(const QDateTime& time);

}  // namespace velmora
