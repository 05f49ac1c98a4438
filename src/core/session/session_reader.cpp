// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a session file strictly: the whole file is checked before anything is handed back, so
// a caller that shows only complete sessions never shows half of a broken one.

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>
#include <set>

#include "core/session/book_json.h"
#include "core/session/json_node.h"
#include "core/session/option_node.h"
#include "core/session/scan_summary_json.h"
#include "core/session/session.h"
#include "core/support/i18n.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

constexpr int MAX_INT = std::numeric_limits<int>::max();
constexpr long long MAX_SEED = 9007199254740992LL;  // 2^53, the largest whole number a double holds exactly
constexpr int MAX_PARETO_RANK = 3;
constexpr const char* CUSTOM_SELECTION = "custom";

QString option_name(const Option& o) {
    return QString::fromStdString(o.ticker + " " + format_short(o.strike) + " " + format_date(o.expiry));
}

[[noreturn]] void no_option(const JsonNode& node, const QString& what) {
    node.fail(i18n::tr("session.error.no_option", "names an option that is not in the file (%1)").arg(what));
}

// The record a number in a list refers to.
template <typename T>
const T& entry(const JsonNode& node, const std::vector<T>& list) {
    const long long i = node.whole(0, MAX_SEED);
    if (i >= static_cast<long long>(list.size()))
        node.fail(i18n::tr("session.error.no_entry", "refers to entry %1, but the list holds %2")
                      .arg(QString::number(i), QString::number(list.size())));
    return list[static_cast<std::size_t>(i)];
}

// Distinct entries of a list of numbers.
template <typename T>
std::vector<T> entries(const JsonNode& list, const std::vector<T>& from) {
    std::vector<T> out;
    std::set<long long> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const JsonNode item = list.at(i);
        out.push_back(entry(item, from));
        if (!seen.insert(item.whole(0, MAX_SEED)).second)
            item.fail(i18n::tr("session.error.twice", "lists entry %1 a second time").arg(item.whole(0, MAX_SEED)));
    }
    return out;
}

PositionPtr read_portfolio_position(const JsonNode& n, const std::vector<OptionPtr>& options) {
    const JsonNode number = n.member("option");
    const long long i = number.whole(0, MAX_SEED);
    if (i >= static_cast<long long>(options.size())) no_option(number, "option " + QString::number(i));
    const OptionPtr& option = options[static_cast<std::size_t>(i)];
    // The naming members, where given, must name that very option.
    const JsonNode ticker = n.member("ticker"), strike = n.member("strike"), expiry = n.member("expiry");
    Option named = *option;
    if (!ticker.absent()) named.ticker = ticker.text();
    if (!strike.absent()) named.strike = strike.number();
    if (!expiry.absent()) named.expiry = expiry.date();
    if (named.ticker != option->ticker || named.strike != option->strike || named.expiry != option->expiry)
        no_option(n, option_name(named));
    return make_position(option, n.member("contracts").whole_int(1, MAX_INT));
}

OptimizedPortfolioPtr read_portfolio(const JsonNode& n, const std::vector<OptionPtr>& options) {
    auto p = std::make_shared<OptimizedPortfolio>();
    p->name = n.member("name").text();
    p->pareto_rank = n.member("pareto_rank").whole_int(0, MAX_PARETO_RANK);
    p->is_pareto = n.member("is_pareto").boolean();
    p->total_premium = n.member("total_premium").number();
    p->total_capital = n.member("total_capital").at_least(0.0);
    p->avg_delta = n.member("avg_delta").number();
    p->total_delta = n.member("total_delta").number();
    p->num_contracts = n.member("num_contracts").whole_int(0, MAX_INT);
    p->num_underlyings = n.member("num_underlyings").whole_int(0, MAX_INT);
    p->annualized_return = n.member("annualized_return").number();
    p->delta_efficiency = n.member("delta_efficiency").at_least(0.0);
    p->annualized_return_on_capital = n.member("annualized_return_on_capital").number();
    p->max_margin = n.member("max_margin").at_least(0.0);
    const JsonNode positions = n.member("positions");
    for (qsizetype i = 0; i < positions.size(); ++i)
        p->positions.push_back(read_portfolio_position(positions.at(i), options));
    return p;
}

TopsisWeights read_weights(const JsonNode& n) {
    return {n.member(CRITERION_RETURN).at_least(0.0), n.member(CRITERION_PROFIT_PROBABILITY).at_least(0.0),
            n.member(CRITERION_DIVERSIFICATION).at_least(0.0)};
}

SessionScanner read_scanner(const JsonNode& n) {
    SessionScanner s;
    s.tickers = n.member("tickers").text();
    s.min_days = n.member("min_days").whole_int(0, MAX_INT);
    s.max_days = n.member("max_days").whole_int(0, MAX_INT);
    s.lower_moneyness = n.member("lower_moneyness").at_least(0.0);
    s.upper_moneyness = n.member("upper_moneyness").at_least(0.0);
    s.min_return = n.member("min_return").at_least(0.0);
    s.min_open_interest = n.member("min_open_interest").whole_int(0, MAX_INT);
    s.min_premium = n.member("min_premium").at_least(0.0);
    s.min_strike = n.member("min_strike").at_least(0.0);
    s.max_strike = n.member("max_strike").at_least(0.0);
    s.max_bid_ask_spread = n.member("max_bid_ask_spread").at_least(0.0);
    return s;
}

SessionOptimization read_optimization(const JsonNode& n) {
    SessionOptimization o;
    const JsonNode s = n.member("settings");
    o.settings.margin = s.member("margin").above(0.0);
    o.settings.min_capital = s.member("min_capital").at_least(0.0);
    o.settings.fee_per_contract = s.member("fee_per_contract").at_least(0.0);
    o.settings.delta_max = s.member("delta_max").within(-1.0, 0.0);
    o.settings.delta_min = s.member("delta_min").within(-1.0, 0.0);
    o.settings.min_contracts = s.member("min_contracts").whole_int(1, MAX_INT);
    o.settings.min_underlyings = s.member("min_underlyings").whole_int(1, MAX_INT);
    o.settings.max_invest_per_underlying = s.member("max_invest_per_underlying").above(0.0);
    o.settings.pop_size = s.member("pop_size").whole_int(1, MAX_INT);
    o.settings.n_gen = s.member("n_gen").whole_int(1, MAX_INT);
    o.settings.seed = static_cast<std::uint64_t>(s.member("seed").whole(0, MAX_SEED));
    o.weights = read_weights(n.member("weights"));
    return o;
}

SessionQuick read_quick(const JsonNode& n, const std::vector<OptimizedPortfolioPtr>& portfolios) {
    SessionQuick q;
    q.tickers = n.member("tickers").text();
    q.capital = n.member("capital").optional([](const JsonNode& v) { return v.above(0.0); });
    q.weights = read_weights(n.member("weights"));
    const JsonNode shown = n.member("shown");
    if (!shown.absent()) {
        q.shown = entries(shown.member("portfolios"), portfolios);
        q.shown_weights = read_weights(shown.member("weights"));
    }
    return q;
}

QDateTime read_time(const JsonNode& v) {
    const QString text = QString::fromStdString(v.text());
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        v.fail(i18n::tr("session.error.time", "must be a time such as 2025-01-17T14:30:00Z, got \"%1\"").arg(text));
    return session_time(t);
}

SessionPositions read_positions(const JsonNode& n) {
    return {std::make_shared<AccountBook>(read_account_book(n)), n.member("read_at").optional(read_time)};
}

void check_header(const JsonNode& root) {
    if (!root.value().isObject() || root.value().toObject().value("format").toString() != SESSION_FORMAT)
        root.fail(i18n::tr("session.error.not_session", "This is not a Velmora session file."));
    const JsonNode version = root.member("version");
    const long long v = version.whole(1, MAX_INT);
    if (v > SESSION_VERSION)
        version.fail(i18n::tr("session.error.newer",
                              "the file was written by a newer Velmora (format version %1); this one reads "
                              "version %2")
                         .arg(QString::number(v), QString::number(SESSION_VERSION)));
}

Session read_session(const JsonNode& root) {
    check_header(root);
    Session s;
    s.scan_time = root.member("scan_time").optional(read_time);

    std::vector<OptionPtr> options;
    const JsonNode option_list = root.member("options");
    for (qsizetype i = 0; i < option_list.size(); ++i)
        options.push_back(std::make_shared<Option>(read_option(option_list.at(i))));

    const JsonNode working = root.member("working_set");
    for (qsizetype i = 0; i < working.size(); ++i) {
        const JsonNode item = working.at(i);
        const JsonNode number = item.member("option");
        const long long n = number.whole(0, MAX_SEED);
        if (n >= static_cast<long long>(options.size())) no_option(number, "option " + QString::number(n));
        s.working_set->positions.push_back(make_position(options[static_cast<std::size_t>(n)],
                                                         item.member("contracts").whole_int(1, MAX_INT),
                                                         item.member("is_pareto").boolean()));
    }
    const std::vector<PositionPtr>& ws = s.working_set->positions;
    if (const JsonNode manual = root.member("manual_portfolio"); !manual.absent()) s.manual_portfolio = entries(manual, ws);
    s.active_position = root.member("active").optional([&ws](const JsonNode& v) { return entry(v, ws); }).value_or(nullptr);

    std::vector<OptimizedPortfolioPtr> table;
    if (const JsonNode list = root.member("portfolios"); !list.absent())
        for (qsizetype i = 0; i < list.size(); ++i) table.push_back(read_portfolio(list.at(i), options));

    if (const JsonNode results = root.member("results"); !results.absent()) {
        if (const JsonNode list = results.member("portfolios"); !list.absent()) s.portfolios = entries(list, table);
        s.recommended = results.member("recommended")
                            .optional([&table](const JsonNode& v) { return entry(v, table); })
                            .value_or(nullptr);
        const JsonNode selected = results.member("selected");
        if (selected.absent()) s.selected = std::nullopt;
        else if (selected.value().isString() && selected.value().toString() == CUSTOM_SELECTION)
            s.selected = PortfolioSelection{CustomPortfolioChoice{}};
        else if (selected.value().isDouble()) s.selected = PortfolioSelection{entry(selected, table)};
        else selected.fail(i18n::tr("session.error.selection", "must be \"custom\", null or a portfolio number"));
    }

    if (const JsonNode scan = root.member("scan"); !scan.absent()) {
        s.scan_summary = scan.member("summary").optional(read_scan_summary);
        s.scan_report = scan.member("report").optional([](const JsonNode& v) { return v.text(); });
    }
    s.scanner = root.member("scanner").optional(read_scanner);
    s.optimization = root.member("optimization").optional(read_optimization);
    s.quick = root.member("quick").optional([&table](const JsonNode& v) { return read_quick(v, table); });
    s.positions = root.member("positions").optional(read_positions);
    return s;
}

// True when nothing but white space follows `offset`: the parser ran out of text.
bool ends_early(const QByteArray& text, qsizetype offset) {
    for (qsizetype i = offset; i < text.size(); ++i)
        if (!QChar::isSpace(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

SessionReadResult session_from_json(const QByteArray& text) {
    if (text.trimmed().isEmpty()) return {std::nullopt, {{}, i18n::tr("session.error.empty_file", "The file is empty.")}};
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        if (ends_early(text, parse.offset))
            return {std::nullopt, {{}, i18n::tr("session.error.truncated",
                                                "The file ends in the middle of the data: it is incomplete (truncated).")}};
        return {std::nullopt,
                {i18n::tr("session.byte", "byte %1").arg(parse.offset),
                 i18n::tr("session.error.not_json", "not valid JSON (%1)").arg(parse.errorString())}};
    }
    const JsonNode root(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), QString());
    try {
        return {read_session(root), {}};
    } catch (const JsonReadError& e) {
        return {std::nullopt, {e.place, e.problem}};
    } catch (const std::exception& e) {
        return {std::nullopt, {{}, QString::fromStdString(e.what())}};
    }
}

SessionReadResult load_session(const QString& path) {
    QFile file(path);
    if (!QFileInfo::exists(path))
        return {std::nullopt, {{}, i18n::tr("session.error.not_found", "The file does not exist.")}};
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, {{}, i18n::tr("session.error.unreadable", "The file cannot be read: %1").arg(file.errorString())}};
    if (file.size() > SESSION_MAX_BYTES)
        return {std::nullopt,
                {{}, i18n::tr("session.error.too_large", "The file is too large for a session (%1 MB).")
                         .arg(file.size() / (1024 * 1024))}};
    return session_from_json(file.read(SESSION_MAX_BYTES + 1));
}

}  // namespace velmora
