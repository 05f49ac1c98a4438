// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the core has to tell the user, as a code with named parameters instead of a finished
// text: scanner and optimizer failures, skip and filter reasons, progress, log and report
// lines, the TWS client's failures and notices. The window and the command line decide by the
// code; message_text.h turns a message into words, by default the fixed German texts the
// program has always shown, on request in English.
//
// Plain C++: no Qt, so that every part of the core can use it.

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// Grouped by who says it. The texts of every code are in message_text.cpp, in this order.
enum class MessageCode {
    // A text taken as it is: a failure description from outside (the operating system, a
    // library), or a reason read from a file that names none of the codes below. {text}
    Text,

    // Progress of a scan.
    ScanConnecting,
    ScanConnected,
    ScanLoadingTicker,     // {symbol} {p} {n}
    ScanTickerNotFound,    // {symbol}
    ScanNoLiveMarketData,  // {symbol}
    ScanNoMarketData,      // {symbol}
    ScanNoChain,           // {symbol}
    ScanOptionsFound,      // {count}
    ScanProcessingMarketData,
    ScanLoadingOpenInterest,
    ScanOptionsLoaded,          // {count}
    ScanOptionsLoadedUnquoted,  // {count} {unquoted}: a ScanContractsUnquoted
    ScanContractsUnquoted,      // {count} {seconds}
    ScanBeyondCap,              // {tickers} {count} {limit}: contracts the cap kept from quotes
    ScanContractsRejected,      // {count}: contracts TWS returned that were not the ones asked for

    // Why a ticker was skipped (ScanSummary::skipped).
    SkipConnectionFailed,
    SkipNotFound,
    SkipNoLiveMarketData,
    SkipNoMarketData,
    SkipNoChain,

    // How a scan failed (ScanResult::error).
    ScanConnectFailed,  // {host} {port} {description}: a message
    ScanNoOptionsFound,
    ScanInvalidChainExpiry,     // {text} {symbol}
    ScanInvalidContractExpiry,  // {text} {symbol} {strike}
    ScanUnexpectedError,
    UnexpectedError,

    // Why no option came with a price (ScanSummary::market_data_hint).
    ScanNoLiveQuotesHint,
    ScanNoLiveQuotesHintRefusals,  // {refusals}: RefusalCount messages
    RefusalCount,                  // {code} {count}
    RefusalCountOne,               // {code}

    // The scan's "[IB-Scan]" console lines (after the prefix), some also in the result log.
    LogContractsQualified,  // {count}
    LogQuotesReceived,      // {count}
    LogNothingQualified,
    LogFilterCounts,    // {qualified} {with_market_data} {after_filter}
    LogFilterReasons,   // {reasons}: ReasonCount messages
    ReasonCount,        // {reason} {count}
    LogReasonExamples,  // {reason}
    AndMore,            // {count}

    // Which market data a scan asked for.
    MarketDataLive,
    MarketDataFrozen,
    MarketDataDelayed,
    MarketDataDelayedFrozen,
    MarketDataReport,  // {setting}: a MarketData... message {type}
    MarketDataLine,    // {setting}: a MarketDataReport

    // Why the filter chain dropped an option (ScanSummary::filter_reasons), in the chain's order.
    FilterNoBid,
    FilterBelowMinPremium,
    FilterNoSpread,
    FilterSpreadTooWide,
    FilterReturnTooLow,
    FilterNoDelta,
    FilterOpenInterestTooLow,
    FilterStrikeOutOfRange,
    FilterImplausible,  // values from TWS that make no sense
    FilterIvRankTooLow,  // only with a minimum IV rank above 0

    // Example lines of a filter reason (ScanSummary::filter_details).
    DetailLabel,               // {label}
    DetailBelowMinPremium,     // {label} {bid} {min_premium}
    DetailNoSpread,            // {label}
    DetailSpreadTooWide,       // {label} {spread} {max}
    DetailReturnTooLow,        // {label} {return}: a real, or the text "None" {min}
    DetailOpenInterestTooLow,  // {label} {oi} {min}
    DetailStrikeOutOfRange,    // {label} {strike} {min} {max}
    DetailImplausible,         // {label} {problems}: Implausible... messages
    ImplausibleBidAboveAsk,    // {bid} {ask}
    ImplausibleNotBelowStrike,  // {field} {value} {strike}
    ImplausibleOutside,        // {field} {value} {range}: the allowed range as text
    ImplausibleValue,          // {field} {value}
    DetailIvRankTooLow,        // {label} {rank}: a real, or the text "None" {min}

    // The scan's one-line status.
    StatusFound,    // {found} {after_filter}
    StatusLoaded,   // {tickers}
    StatusSkipped,  // {ticker} {reason}

    // The scan's result log.
    ReportSourceIbScan,
    ReportSourceQuick,
    ReportTitle,   // {source}
    ReportTotals,  // {qualified} {with_market_data} {after_filter}
    ReportLoaded,  // {tickers}
    ReportSkippedHeading,
    ReportPricesHeading,
    ReportHint,             // {hint}
    ReportActiveOptions,    // {count}
    ReportTickerContracts,  // {ticker} {count}
    ReportDataSourceHeading,
    ReportDeltaSourceHeading,
    ReportFilteredHeading,
    ReportVolatilityHeading,
    ReportVolatilityLine,        // {ticker} {figures}: Volatility... messages
    ReportVolatilityLineNoRank,  // {ticker} {figures} {reason}: a TickerVolatility::reason
    ReportHistoryProblem,        // {problem}: a HistoryDb... message

    // The volatility context of a ticker (TickerVolatility): its figures, in percent, as the
    // result log lists them, and where its history came from.
    VolatilityIv,            // {iv}
    VolatilityIvRank,        // {rank}
    VolatilityIvPercentile,  // {percentile}
    VolatilityRange,         // {low} {high}
    VolatilityHv30,          // {hv}
    VolatilityHistoryDays,   // {days} {source}: a HistorySource... message
    HistorySourceTws,
    HistorySourceDatabase,
    HistorySourceScans,
    HistorySourceTest,
    HistoryNone,  // no history at all, or one of unknown origin

    // Why a ticker has no IV rank and percentile (TickerVolatility::reason).
    VolatilityNoImpliedVolatility,
    VolatilityTooLittleHistory,  // {days} {minimum}
    VolatilityFlatHistory,
    VolatilityNoIvHistory,
    VolatilityNoIvHistoryToday,
    VolatilityNoPermissionToday,
    VolatilityReasons,  // {cause}: why TWS gave no bars {reason}: what that left missing

    // The history database's trouble (HistoryDatabase::problem): what is wrong with the file.
    HistoryDbProblem,          // {path} {problem}: one of the HistoryDb... below, or SQLite's text
    HistoryDbLocked,           // {path} {problem}
    HistoryDbDamaged,          // {path} {problem}
    HistoryDbOtherThread,
    HistoryDbNoDriver,
    HistoryDbMissing,
    HistoryDbOpenFailed,       // {description}
    HistoryDbSchemaMismatch,   // {version} {expected}
    HistoryDbNewerSchema,      // {version} {newest}
    HistoryDbMigrationFailed,  // {version} {description}
    HistoryDbScanWithout,      // {problem}: a HistoryDb... message, said in the scan summary

    // The portfolio optimizer (OptimizationResult::error) and its initial population.
    OptNoPositions,
    OptNoOptionsInDeltaRange,  // {delta_min} {delta_max}
    OptRunFailed,              // {description}: a message
    OptCancelled,
    OptNoSolutions,
    OptNoSolutionsProblems,           // {problems}: OptProblem... messages
    OptPossibleProblems,              // {problems}
    OptProblemMinCapitalAboveMargin,  // {min_capital} {margin}
    OptProblemMinCapitalAboveTotal,   // {min_capital} {total}
    OptProblemMinContracts,           // {min_contracts} {count}
    OptProblemMinUnderlyings,         // {min_underlyings} {count}
    OptSamplingImpossible,            // {count} {min_contracts}
    OptWorkerFailed,                  // {description}: a message

    // The TWS client: why a connection or a request failed, and what it reports on the way.
    TwsRefused,
    TwsConnectTimeout,  // {seconds}
    TwsHostNotFound,    // {host}
    TwsConnectFailed,   // {description}
    TwsInterrupted,
    TwsHandshakeTimeout,  // {seconds}
    TwsNotConnected,
    TwsIncompleteMessage,
    TwsClosedBeforeLogin,  // {client_id}
    TwsClosedMidMessage,
    TwsClosedDuringScan,
    TwsMalformedMessage,  // {detail}: the decoder's own text
    TwsSilent,            // {seconds}
    TwsOutageTooLong,     // {seconds}
    TwsRedirected,
    TwsTooOld,             // {version} {minimum}
    TwsUnexpectedVersion,  // {version} {maximum}
    TwsConnectivityLost,
    TwsClientIdInUse,  // {client_id}
    TwsConnectivityRestoredDataLost,
    TwsReset,           // {error}: a TwsError
    TwsError,           // {code} {text}: TWS's own words
    TwsDetailsTimeout,  // {contract}
    TwsDetailsRefused,  // {contract} {error}
    TwsChainTimeout,    // {symbol}
    TwsChainRefused,    // {symbol} {error}
    TwsOutageBegan,     // {seconds}
    TwsOutageEnded,     // {seconds}
    TwsLinesLimited,    // {count}
    TwsOutagesTooLong,  // {seconds}: outages that came and went, together
    TwsAnswerTooLong,   // {request}: TwsDetailsRequest or TwsChainRequest {megabytes}
    TwsDetailsRequest,  // {contract}
    TwsChainRequest,    // {symbol}
    TwsChainTooLarge,   // {symbol} {exchange} {expiries} {strikes} {max_expiries} {max_strikes}
    TwsHistoryNotPossible,   // {description}
    TwsHistoryTimeout,       // {what} {seconds}: the series asked for
    TwsHistoryNoPermission,  // {error}: a TwsError
    TwsHistoryPacing,        // {error}
    TwsHistoryRefused,       // {error}
    TwsPositionsTimeout,     // {seconds} {count}: positions received before the time ran out
    TwsPositionsUnavailable, // {error}
    TwsAccountSummaryTimeout,  // {seconds}
    TwsAccountSummaryRefused,  // {error}
};

// How many codes there are: one more than the last one above.
inline constexpr std::size_t MESSAGE_CODE_COUNT = static_cast<std::size_t>(MessageCode::TwsAccountSummaryRefused) + 1;

struct Message;

// One parameter: a text, a whole number, a real number (formatted by the text that uses it), or
// messages (one nested message, such as the cause of a failure, or a list).
class MessageArg {
public:
    enum class Kind { Text, Integer, Real, Messages };

    MessageArg(std::string text);
    MessageArg(const char* text);
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) MessageArg(T value)
        : MessageArg(static_cast<long long>(value), 0) {}
    MessageArg(double value);
    MessageArg(Message message);
    MessageArg(std::vector<Message> messages);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    long long integer() const { return integer_; }
    double real() const { return real_; }
    const std::vector<Message>& messages() const { return messages_; }

    bool operator==(const MessageArg& other) const;

private:
    MessageArg(long long value, int);

    Kind kind_;
    std::string text_;
    long long integer_ = 0;
    double real_ = 0.0;
    std::vector<Message> messages_;
};

using MessageArgs = std::map<std::string, MessageArg, std::less<>>;

struct Message {
    MessageCode code = MessageCode::Text;
    MessageArgs args;

    Message() = default;
    Message(MessageCode c, MessageArgs a = {}) : code(c), args(std::move(a)) {}

    // The parameter of that name, or nullptr.
    const MessageArg* arg(std::string_view name) const;
    bool operator==(const Message&) const = default;
};

// A text shown as it is, in every language.
Message text_message(std::string text);

// Writes the German text (message_text.h).
std::ostream& operator<<(std::ostream& out, const Message& message);

// A failure that carries its message; what() is its fixed German text.
class MessageError : public std::runtime_error {
public:
    explicit MessageError(Message message);
    const Message& message() const { return message_; }

private:
    Message message_;
};

// The message of a caught exception: the one it carries, else its what() as a text.
Message message_of(const std::exception& e);

}  // namespace velmora
