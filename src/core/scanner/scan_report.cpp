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

// Turns a scan's summary and portfolio into text for the user: a one-line status, short translated
// notes for the window, and a log of many lines. Status and log render their messages through
// Words, which holds one language and number convention for the whole text, while the notes follow
// the language set in i18n. Summary fields are optional, so a part is added only when its value is
// there, and the parts are joined at the end. Nothing is kept between calls.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString n(long long v) { return QString::number(v); }

// A summary that exists but has no member set is treated like a missing one.
bool non_empty(const std::optional<ScanSummary>& s) { return s && s->has_any_member(); }

// An empty text gets the fallback just like an absent one, so both are counted under the same key.
std::string text_or(const std::optional<std::string>& value, const char* fallback) {
    return value && !value->empty() ? *value : std::string(fallback);
}

// Renders one message in the language of the text being built.
struct Words {
    TextLanguage language;
    NumberConvention numbers;
    QString operator()(const Message& m) const { return q(render_message(m, language, numbers)); }
    QString source(const std::string& stored) const { return q(source_label(stored, language)); }
    QString fixed(double value, int places) const { return q(in_convention(format_fixed(value, places), numbers)); }
};

QString joined_tickers(const std::vector<std::string>& tickers) {
    QStringList out;
    for (const auto& t : tickers) out << q(t);
    return out.join(", ");
}

// The figures are fractions; the log shows them in percent.
constexpr double PERCENT = 100.0;

}  // namespace

std::optional<QString> _format_ib_scan_status(const std::optional<ScanSummary>& summary, TextLanguage language,
                                              NumberConvention numbers) {
    if (!non_empty(summary)) return std::nullopt;
    const Words say{language, numbers};
    const ScanSummary& s = *summary;
    QStringList parts;
    // The sentence names both counts, so one without the other is left out.
    if (s.n_qualified && s.n_after_filter)
        parts << say({MessageCode::StatusFound, {{"found", *s.n_qualified}, {"after_filter", *s.n_after_filter}}});
    if (s.n_without_quotes.value_or(0) > 0) parts << say(without_quotes_message(*s.n_without_quotes));
    if (s.loaded && !s.loaded->empty())
        parts << say({MessageCode::StatusLoaded, {{"tickers", joined_tickers(*s.loaded).toStdString()}}});
    if (s.skipped && !s.skipped->empty()) {
        // The skipped tickers form a single part with "; " between them, because ". " already
        // separates the parts of the status.
        QStringList skipped;
        for (const auto& [ticker, reason] : *s.skipped)
            skipped << say({MessageCode::StatusSkipped, {{"ticker", ticker}, {"reason", reason}}});
        parts << skipped.join("; ");
    }
    // Passing the check at the top does not guarantee a part, since a zero count or an empty list
    // adds none; the caller then gets nothing instead of an empty string.
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(". ");
}

// Adds the counts per stored source text into three kinds. For example 3 "Live", 2 "Letzte" and 8
// "Verzögert" give "5 live, 8 delayed"; the kind with a count of 0 is not named.
std::optional<QString> data_kind_counts_text(const std::optional<ScanSummary>& summary) {
    if (!summary || !summary->data_sources) return std::nullopt;
    int live = 0, delayed = 0, close = 0;
    for (const auto& [source, count] : *summary->data_sources) {
        // Only delayed and closing prices are matched by name. Every other text falls through to
        // live, so a new kind of source needs its own branch here.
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

std::optional<QString> market_data_hint_text(const std::optional<ScanSummary>& summary) {
    if (!summary || !summary->market_data_hint) return std::nullopt;
    return i18n::tr("status.no_live_quotes",
                    "No live option quotes: market closed or no subscription — try Settings › TWS Connection › Market data");
}

std::optional<QString> beyond_cap_text(const std::optional<ScanSummary>& summary) {
    if (!summary) return std::nullopt;
    const std::optional<Message> beyond = beyond_cap_message(*summary);
    if (!beyond) return std::nullopt;
    // The message renderer takes its own language type, so the i18n code is mapped here; anything
    // but "de" gives English.
    const TextLanguage language = i18n::get_language() == "de" ? TextLanguage::German : TextLanguage::English;
    return q(render_message(*beyond, language));
}

QString scan_status_lead(const std::optional<ScanSummary>& summary) {
    QString lead;
    // The hint stands before the cap note, so it is the last to be lost when the line is cut. The
    // closing ". " lets further status text follow directly.
    for (const auto& part : {market_data_hint_text(summary), beyond_cap_text(summary)})
        if (part) lead += *part + ". ";
    return lead;
}

// A source that matches none of the constants, the empty one included, reads as no history.
Message history_source_message(const std::string& source) {
    if (source == HISTORY_SOURCE_TWS) return {MessageCode::HistorySourceTws};
    if (source == HISTORY_SOURCE_DATABASE) return {MessageCode::HistorySourceDatabase};
    if (source == HISTORY_SOURCE_SCANS) return {MessageCode::HistorySourceScans};
    if (source == HISTORY_SOURCE_TEST) return {MessageCode::HistorySourceTest};
    return {MessageCode::HistoryNone};
}

Message volatility_report_line(const TickerVolatility& v) {
    std::vector<Message> figures;
    if (v.iv_now) figures.push_back({MessageCode::VolatilityIv, {{"iv", *v.iv_now * PERCENT}}});
    if (v.iv_rank) figures.push_back({MessageCode::VolatilityIvRank, {{"rank", *v.iv_rank}}});
    if (v.iv_percentile) figures.push_back({MessageCode::VolatilityIvPercentile, {{"percentile", *v.iv_percentile}}});
    // A range needs both ends; a single one is not shown.
    if (v.iv_low && v.iv_high)
        figures.push_back({MessageCode::VolatilityRange, {{"low", *v.iv_low * PERCENT}, {"high", *v.iv_high * PERCENT}}});
    if (v.hv30) figures.push_back({MessageCode::VolatilityHv30, {{"hv", *v.hv30 * PERCENT}}});
    // One of the two branches adds an entry, so the list of figures is never empty, even for a
    // ticker without any volatility value.
    if (v.history_days > 0)
        figures.push_back({MessageCode::VolatilityHistoryDays,
                           {{"days", v.history_days}, {"source", history_source_message(v.history_source)}}});
    else
        figures.push_back({MessageCode::HistoryNone});
    // The reason selects the message with a place for it. The figures are moved on either path,
    // but only once, as the first return ends the function.
    if (!v.reason) return {MessageCode::ReportVolatilityLine, {{"ticker", v.ticker}, {"figures", std::move(figures)}}};
    return {MessageCode::ReportVolatilityLineNoRank,
            {{"ticker", v.ticker}, {"figures", std::move(figures)}, {"reason", *v.reason}}};
}

// Builds the log line by line, with empty entries becoming blank lines in the final join. The
// summary supplies the scan's own figures and the filter reasons, while the option counts come
// from the portfolio, so the log also works without a summary.
QString build_scan_report(const Portfolio& portfolio, const std::optional<ScanSummary>& summary, const Message& source,
                          TextLanguage language, NumberConvention numbers) {
    const Words say{language, numbers};
    QStringList lines;
    lines << say({MessageCode::ReportTitle, {{"source", source}}}) << "";

    if (non_empty(summary)) {
        const ScanSummary& s = *summary;
        // All three counts are needed here, while the status line manages with two of them.
        if (s.n_qualified && s.n_with_market_data && s.n_after_filter)
            lines << say({MessageCode::ReportTotals,
                          {{"qualified", *s.n_qualified},
                           {"with_market_data", *s.n_with_market_data},
                           {"after_filter", *s.n_after_filter}}});
        // The full stop is added here because the message has none of its own: the status line
        // joins the same message with ". ".
        if (s.n_without_quotes.value_or(0) > 0) lines << say(without_quotes_message(*s.n_without_quotes)) + ".";
        if (const auto beyond = beyond_cap_message(s)) lines << say(*beyond) + ".";
        if (const auto rejected = rejected_contracts_message(s)) lines << say(*rejected) + ".";
        if (s.loaded && !s.loaded->empty()) {
            // The set drops duplicates and sorts, so KO, AAPL, KO is logged as "AAPL, KO"; the
            // status line keeps the list as it came.
            const std::set<std::string> distinct(s.loaded->begin(), s.loaded->end());
            const std::vector<std::string> sorted(distinct.begin(), distinct.end());
            lines << say({MessageCode::ReportLoaded, {{"tickers", joined_tickers(sorted).toStdString()}}});
        }
        if (s.skipped && !s.skipped->empty()) {
            lines << say({MessageCode::ReportSkippedHeading});
            // Both values go into one arg() call, so a "%2" inside a ticker's text would not be
            // taken for a placeholder.
            for (const auto& [ticker, reason] : *s.skipped) lines << QString("  - %1: %2").arg(q(ticker), say(reason));
        }
        // A stored setting that cannot be parsed gets no line, and the rest of the log goes on.
        if (s.market_data)
            if (const auto setting = parse_market_data_setting(*s.market_data))
                lines << say({MessageCode::MarketDataLine, {{"setting", market_data_setting_report(*setting)}}});
        if (s.underlying_prices && !s.underlying_prices->empty()) {
            lines << say({MessageCode::ReportPricesHeading});
            for (const UnderlyingPrice& u : *s.underlying_prices)
                lines << QString("  - %1: %2 (%3)").arg(q(u.ticker), say.fixed(u.price, 2), say.source(u.source));
        }
        if (s.market_data_hint) lines << say({MessageCode::ReportHint, {{"hint", *s.market_data_hint}}});
        if (s.volatility && !s.volatility->empty()) {
            lines << say({MessageCode::ReportVolatilityHeading});
            for (const TickerVolatility& v : *s.volatility) lines << "  - " + say(volatility_report_line(v));
        }
        if (s.history_problem) lines << say({MessageCode::ReportHistoryProblem, {{"problem", *s.history_problem}}});
    }
    lines << "";

    // The maps are ordered by the stored text, not by the translated label, so the order of the
    // lines is the same in both languages.
    std::map<std::string, int> per_ticker, per_source, per_delta_source;
    for (const auto& p : portfolio.positions) {
        ++per_ticker[p->option->ticker];
        // A missing data source counts as live, but a missing delta source gets a group of its
        // own.
        ++per_source[text_or(p->option->data_source, DATA_SOURCE_LIVE)];
        ++per_delta_source[text_or(p->option->delta_source, DELTA_SOURCE_UNKNOWN)];
    }
    lines << say({MessageCode::ReportActiveOptions, {{"count", portfolio.positions.size()}}});
    for (const auto& [ticker, count] : per_ticker)
        lines << "  " + say({MessageCode::ReportTickerContracts, {{"ticker", ticker}, {"count", count}}});
    lines << "";
    // Without positions the headings would stand over nothing, so only the line with the count of
    // 0 remains.
    if (!portfolio.positions.empty()) {
        lines << say({MessageCode::ReportDataSourceHeading});
        for (const auto& [source_text, count] : per_source)
            lines << QString("  - %1: %2").arg(say.source(source_text), n(count));
        lines << "" << say({MessageCode::ReportDeltaSourceHeading});
        for (const auto& [source_text, count] : per_delta_source)
            lines << QString("  - %1: %2").arg(say.source(source_text), n(count));
        lines << "";
    }

    if (non_empty(summary) && summary->filter_reasons && !summary->filter_reasons->empty()) {
        // Missing details become an empty map, so every reason is still listed with its count,
        // only without examples.
        const FilterDetails details = summary->filter_details.value_or(FilterDetails{});
        lines << say({MessageCode::ReportFilteredHeading});
        for (const auto& [reason, count] : *summary->filter_reasons) {
            lines << "  - " + say({MessageCode::ReasonCount, {{"reason", reason}, {"count", count}}});
            const auto it = details.find(reason);
            const int examples = it == details.end() ? 0 : static_cast<int>(it->second.size());
            if (it != details.end())
                for (const auto& example : it->second) lines << "      " + say(example);
            // The rest is named only below at least one example: a count of 7 with 3 examples adds
            // a line for 4 more, while a reason without examples shows just its count.
            if (examples > 0 && count > examples)
                lines << "      " + say({MessageCode::AndMore, {{"count", count - examples}}});
        }
    }
    return lines.join("\n");
}

}  // namespace velmora
