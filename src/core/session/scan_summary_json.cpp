// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/session/scan_summary_json.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "core/io/volatility_json.h"
#include "core/support/i18n.h"

namespace velmora {

namespace {

// The counts are kept as int, so a larger number in the file is refused instead of being cut down.
constexpr int MAX_COUNT = std::numeric_limits<int>::max();

// Each element is read through its own node, so a fault names its place, such as "loaded[2]". An
// empty list gives an empty vector, and empty texts pass.
std::vector<std::string> texts(const JsonNode& list) {
    std::vector<std::string> out;
    for (qsizetype i = 0; i < list.size(); ++i) out.push_back(list.at(i).text());
    return out;
}

// Absent and zero stay different: a missing member gives nothing, while 0 gives a count of 0.
// Negative and fractional numbers are refused.
std::optional<int> count(const JsonNode& node) {
    return node.optional([](const JsonNode& n) { return n.whole_int(0, MAX_COUNT); });
}

// The closed list read_ticker_volatility compares with. A new source has to be added here, and to
// the message there, or files naming it will be refused.
const char* const HISTORY_SOURCES[] = {HISTORY_SOURCE_TWS, HISTORY_SOURCE_DATABASE, HISTORY_SOURCE_SCANS,
                                      HISTORY_SOURCE_TEST, HISTORY_SOURCE_NONE};
constexpr double PERCENT_MAX = 100.0;

TickerVolatility read_ticker_volatility(const JsonNode& n) {
    // A volatility of 0 is refused here, while hv30 below may be 0. Both are optional, so an
    // unknown figure has to be null or left out, not written as 0.
    const auto iv = [](const JsonNode& v) { return v.above(0.0); };
    const auto percent = [](const JsonNode& v) { return v.within(0.0, PERCENT_MAX); };
    TickerVolatility v;
    v.ticker = n.member("ticker").non_empty_text();
    v.iv_now = n.member("iv_now").optional(iv);
    v.iv_rank = n.member("iv_rank").optional(percent);
    v.iv_percentile = n.member("iv_percentile").optional(percent);
    v.iv_low = n.member("iv_low").optional(iv);
    v.iv_high = n.member("iv_high").optional(iv);
    v.hv30 = n.member("hv30").optional([](const JsonNode& x) { return x.at_least(0.0); });
    // Required, as are the ticker and the source: an entry without them is refused, while the
    // volatility figures and the reason may be absent.
    v.history_days = n.member("history_days").whole_int(0, MAX_COUNT);
    // The node is kept so that a text outside the list can be refused at its own path after it has
    // been read.
    const JsonNode source = n.member("history_source");
    v.history_source = source.text();
    // The search compares the characters, because one side is a std::string; the addresses of the
    // constants play no part.
    if (std::find(std::begin(HISTORY_SOURCES), std::end(HISTORY_SOURCES), v.history_source) == std::end(HISTORY_SOURCES))
        source.fail(i18n::tr("session.error.history_source", "must be tws, database, scans, test or none, got \"%1\"")
                        .arg(QString::fromStdString(v.history_source)));
    // Reasons without parameters get their codes back; the others stay the texts they were.
    v.reason = n.member("reason").optional([](const JsonNode& x) { return message_from_fixed_text(x.text()); });
    return v;
}

}  // namespace

// Opens and closes its own object, so the caller must have the writer at a place where a value may
// stand, such as after a key. Fields that are not set write no member at all, and
// read_scan_summary turns a missing member back into an unset field. Messages are written as
// rendered text, so their codes do not appear in the file. A member added here needs its
// counterpart in the reader, which does not look at names it does not know.
void write_scan_summary(JsonWriter& out, const ScanSummary& s) {
    out.begin_object();
    // Tests whether the list is set, not whether it has entries: a set but empty list is written
    // as [] and is read back as set and empty.
    if (s.loaded) {
        out.key("loaded").begin_array();
        for (const auto& t : *s.loaded) out.value(t);
        out.end_array();
    }
    if (s.skipped) {
        out.key("skipped").begin_array();
        // Each pair becomes an object with named members, the form the reader takes apart again by
        // "ticker" and "reason".
        for (const auto& [ticker, reason] : *s.skipped)
            out.begin_object().member("ticker", ticker).member("reason", render_message(reason)).end_object();
        out.end_array();
    }
    if (s.n_qualified) out.member("n_qualified", *s.n_qualified);
    if (s.n_with_market_data) out.member("n_with_market_data", *s.n_with_market_data);
    if (s.n_after_filter) out.member("n_after_filter", *s.n_after_filter);
    if (s.n_without_quotes) out.member("n_without_quotes", *s.n_without_quotes);
    if (s.n_beyond_cap) out.member("n_beyond_cap", *s.n_beyond_cap);
    if (s.tickers_beyond_cap) {
        out.key("tickers_beyond_cap").begin_array();
        for (const auto& t : *s.tickers_beyond_cap) out.value(t);
        out.end_array();
    }
    if (s.n_rejected_contracts) out.member("n_rejected_contracts", *s.n_rejected_contracts);
    if (s.filter_reasons) {
        out.key("filter_reasons").begin_object();
        // The rendered reason serves as the member's name. The reader gets it from keys() and
        // passes it through message_from_fixed_text.
        for (const auto& [reason, count] : *s.filter_reasons) out.member(render_message(reason), count);
        out.end_object();
    }
    if (s.filter_details) {
        out.key("filter_details").begin_object();
        for (const auto& [reason, lines] : *s.filter_details) {
            // The same reasons may appear as names here and in "filter_reasons"; here each one
            // leads to a list of lines instead of a count.
            out.key(render_message(reason)).begin_array();
            for (const auto& line : lines) out.value(render_message(line));
            out.end_array();
        }
        out.end_object();
    }
    if (s.market_data) out.member("market_data", *s.market_data);
    if (s.underlying_prices) {
        out.key("underlying_prices").begin_array();
        for (const auto& u : *s.underlying_prices)
            out.begin_object().member("ticker", u.ticker).member("price", u.price).member("source", u.source).end_object();
        out.end_array();
    }
    if (s.data_sources) {
        out.key("data_sources").begin_object();
        for (const auto& [source, count] : *s.data_sources) out.member(source, count);
        out.end_object();
    }
    if (s.market_data_hint) out.member("market_data_hint", render_message(*s.market_data_hint));
    if (s.phase_seconds) {
        out.key("phase_seconds").begin_object();
        for (const auto& [phase, seconds] : *s.phase_seconds) out.member(phase, seconds);
        out.end_object();
    }
    if (s.volatility) {
        out.key("volatility").begin_array();
        // Writes the entry that read_ticker_volatility takes back, so the two have to agree on the
        // members and their ranges.
        for (const TickerVolatility& v : *s.volatility) write_ticker_volatility(out, v);
        out.end_array();
    }
    if (s.history_problem) out.member("history_problem", render_message(*s.history_problem));
    out.end_object();
}

// The node must be an object, but each member in it may be missing. One that is present is checked
// in full, down to its list elements, and the first fault ends the read by exception.
ScanSummary read_scan_summary(const JsonNode& node) {
    ScanSummary s;
    s.loaded = node.member("loaded").optional(texts);
    // The list as a whole is optional, but an entry in it is not: each one needs both its ticker
    // and its reason.
    s.skipped = node.member("skipped").optional([](const JsonNode& list) {
        std::vector<SkippedTicker> out;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const JsonNode item = list.at(i);
            out.emplace_back(item.member("ticker").text(), message_from_fixed_text(item.member("reason").text()));
        }
        return out;
    });
    s.n_qualified = count(node.member("n_qualified"));
    s.n_with_market_data = count(node.member("n_with_market_data"));
    s.n_after_filter = count(node.member("n_after_filter"));
    s.n_without_quotes = count(node.member("n_without_quotes"));
    s.n_beyond_cap = count(node.member("n_beyond_cap"));
    s.tickers_beyond_cap = node.member("tickers_beyond_cap").optional(texts);
    s.n_rejected_contracts = count(node.member("n_rejected_contracts"));
    s.filter_reasons = node.member("filter_reasons").optional([](const JsonNode& map) {
        FilterReasons out;
        // An object is walked by its names, each then looked up again to get a node with a path.
        // The byte array made for the lookup lives until the end of the statement, so the pointer
        // handed to member() stays valid during the call.
        for (const QString& reason : map.keys())
            out[message_from_fixed_text(reason.toStdString())] =
                map.member(reason.toUtf8().constData()).whole_int(0, MAX_COUNT);
        return out;
    });
    s.filter_details = node.member("filter_details").optional([](const JsonNode& map) {
        FilterDetails out;
        for (const QString& reason : map.keys()) {
            std::vector<Message> lines;
            // The loop keeps the returned vector alive, so its strings can be moved out. The lines
            // become plain text messages, whereas the reason they belong to may get its code back.
            for (std::string& line : texts(map.member(reason.toUtf8().constData())))
                lines.push_back(text_message(std::move(line)));
            out[message_from_fixed_text(reason.toStdString())] = std::move(lines);
        }
        return out;
    });
    const auto text = [](const JsonNode& v) { return v.text(); };
    s.market_data = node.member("market_data").optional(text);
    s.underlying_prices = node.member("underlying_prices").optional([](const JsonNode& list) {
        std::vector<UnderlyingPrice> out;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const JsonNode item = list.at(i);
            // A price of 0 is accepted, a negative one is not. All three members are required in
            // each entry.
            out.push_back({item.member("ticker").text(), item.member("price").at_least(0.0), item.member("source").text()});
        }
        return out;
    });
    s.data_sources = node.member("data_sources").optional([](const JsonNode& map) {
        std::map<std::string, int> out;
        for (const QString& source : map.keys())
            out[source.toStdString()] = map.member(source.toUtf8().constData()).whole_int(0, MAX_COUNT);
        return out;
    });
    s.market_data_hint =
        node.member("market_data_hint").optional([](const JsonNode& v) { return text_message(v.text()); });
    s.phase_seconds = node.member("phase_seconds").optional([](const JsonNode& map) {
        std::map<std::string, double> out;
        for (const QString& phase : map.keys())
            out[phase.toStdString()] = map.member(phase.toUtf8().constData()).at_least(0.0);
        return out;
    });
    s.volatility = node.member("volatility").optional([](const JsonNode& list) {
        // The order of the list is kept, and a fault inside an entry names its index, as in
        // "volatility[1].iv_low".
        std::vector<TickerVolatility> out;
        for (qsizetype i = 0; i < list.size(); ++i) out.push_back(read_ticker_volatility(list.at(i)));
        return out;
    });
    s.history_problem =
        node.member("history_problem").optional([](const JsonNode& v) { return text_message(v.text()); });
    return s;
}

}  // namespace velmora
