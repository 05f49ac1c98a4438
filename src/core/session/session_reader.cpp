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

#include "core/model/option_checks.h"
#include "core/model/setting_ranges.h"
#include "core/portfolio/optimization_checks.h"
#include "core/portfolio/quick_optimization.h"
#include "core/session/book_json.h"
#include "core/session/json_node.h"
#include "core/session/option_node.h"
#include "core/session/scan_summary_json.h"
#include "core/session/session.h"
#include "core/support/bounded_file.h"
#include "core/support/i18n.h"
#include "core/support/json_reader.h"
#include "core/support/number_format.h"

namespace velmora {

namespace {

// Paired with its negative where a setting's real limits are checked afterwards, so that the first
// read only ensures that the number fits an int.
constexpr int MAX_INT = std::numeric_limits<int>::max();
// Also the upper bound when entry numbers are read. Their true limit is the length of the list
// they refer to, which is tested separately so that the message can say what is wrong.
constexpr long long MAX_SEED = 9007199254740992LL;  // 2^53, the largest whole number a double holds exactly
constexpr int MAX_PARETO_RANK = 3;
constexpr const char* CUSTOM_SELECTION = "custom";

// The day depends on the time zone: 2025-01-17T23:30:00Z is already 18 January one hour east of
// UTC. The options' expiries are checked against this local day.
Date local_date(const QDateTime& time) {
    const QDate d = time.toLocalTime().date();
    return Date{std::chrono::year{d.year()}, std::chrono::month{unsigned(d.month())}, std::chrono::day{unsigned(d.day())}};
}

QString option_name(const Option& o) {
    return QString::fromStdString(o.ticker + " " + format_short(o.strike) + " " + format_date(o.expiry));
}

// It never returns, so callers may index the options right after the bounds test that leads here.
[[noreturn]] void no_option(const JsonNode& node, const QString& what) {
    node.fail(i18n::tr("session.error.no_option", "names an option that is not in the file (%1)").arg(what));
}

// Refuses a list that names one contract twice (the optimizer would count it as two options).
class ContractsSeen {
public:
    // Takes the path of the list being read, used only to word the message. Each list needs its
    // own instance.
    explicit ContractsSeen(QString list) : list_(std::move(list)) {}
    void add(const JsonNode& item, const Option& o, qsizetype index) {
        // The key comes from the contract, not from its entry number, so two separate option
        // entries for one contract are caught as well. emplace leaves an existing entry alone, so
        // the index kept is that of the first mention: with the same contract at 0 and 4, the
        // fault is placed at element 4 and refers to element 0.
        const auto [it, fresh] = first_.emplace(contract_key(o), index);
        if (!fresh)
            item.fail(i18n::tr("session.error.same_contract", "names the same option as %1[%2] (%3)")
                          .arg(list_, QString::number(it->second), option_name(o)));
    }

private:
    QString list_;
    std::map<ContractKey, qsizetype> first_;
};

void check_count(const JsonNode& list, qsizetype limit) {
    // size() also demands that the list is there and is a list. Callers run this before their
    // loops, so an overlong list is refused before a single record is built from it.
    if (list.size() > limit)
        list.fail(i18n::tr("session.error.too_many_options", "holds %1 options; a session holds at most %2")
                      .arg(list.size())
                      .arg(limit));
}

// The record a number in a list refers to.
template <typename T>
const T& entry(const JsonNode& node, const std::vector<T>& list) {
    // Numbers count from 0, so a list of three takes 0 to 2, and an empty list takes none.
    // Negative and fractional numbers are refused by whole(), which makes the later conversion to
    // an unsigned index lossless. The result is a reference into the list, valid only as long as
    // the list is neither changed nor destroyed.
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
        // Resolved before the test for repeats, so a number out of range is reported as such even
        // when it is also repeated. The result follows the order of the file's list: [2, 0] gives
        // the third record and then the first. With [1, 4, 1] the fault is placed at the last
        // element.
        out.push_back(entry(item, from));
        if (!seen.insert(item.whole(0, MAX_SEED)).second)
            item.fail(i18n::tr("session.error.twice", "lists entry %1 a second time").arg(item.whole(0, MAX_SEED)));
    }
    return out;
}

// Resolves a position by its option's number and shares that record instead of making another, so
// positions in several portfolios that name one number point at the same Option.
PositionPtr read_portfolio_position(const JsonNode& n, const std::vector<OptionPtr>& options) {
    const JsonNode number = n.member("option");
    const long long i = number.whole(0, MAX_SEED);
    if (i >= static_cast<long long>(options.size())) no_option(number, "option " + QString::number(i));
    const OptionPtr& option = options[static_cast<std::size_t>(i)];
    // The naming members, where given, must name that very option.
    const JsonNode ticker = n.member("ticker"), strike = n.member("strike"), expiry = n.member("expiry");
    // A copy that starts equal to the numbered option, with the members the file gives written
    // over it. What is left out therefore cannot differ, and the comparison finds only real
    // contradictions. If the numbered option has strike 150 and the position says 155, the message
    // names the contract with 155. Strikes must match exactly, without tolerance.
    Option named = *option;
    if (!ticker.absent()) named.ticker = ticker.text();
    if (!strike.absent()) named.strike = strike.number();
    if (!expiry.absent()) named.expiry = expiry.date();
    if (named.ticker != option->ticker || named.strike != option->strike || named.expiry != option->expiry)
        no_option(n, option_name(named));
    return make_position(option, n.member("contracts").whole_int(1, MAX_INT));
}

// The figures are taken as the file states them, each checked for its type and range on its own.
// The options must have been read already, since the positions refer to them by number.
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
    // One instance per portfolio: a contract may appear in several portfolios but only once within
    // each.
    ContractsSeen seen(positions.path());
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // Must come before the check for repeats, which needs the resolved option.
        p->positions.push_back(read_portfolio_position(positions.at(i), options));
        seen.add(positions.at(i), *p->positions.back()->option, i);
    }
    return p;
}

// The setting's key is used as the member's name, so the error points at the very input at fault.
// A setting whose key differs from its name in the file would be reported at the wrong place.
[[noreturn]] void refuse(const JsonNode& parent, const SettingFault& f) {
    const std::string key(f.setting->key);
    parent.member(key.c_str()).fail(setting_fault_problem(f, SettingNames::keys));
}

TopsisWeights read_weights(const JsonNode& n) {
    // The order has to be that of the fields of TopsisWeights, because the values are passed on by
    // position below.
    const char* const names[] = {CRITERION_RETURN, CRITERION_PROFIT_PROBABILITY, CRITERION_DIVERSIFICATION};
    double w[3] = {};
    for (int i = 0; i < 3; ++i) {
        const JsonNode member = n.member(names[i]);
        w[i] = member.number();
        // Each weight is checked by itself first, so its fault can name the member. The check of
        // all three together follows the loop and is reported at the object, as no single weight
        // is to blame.
        if (const auto f = check_setting(setting::WEIGHT, w[i])) member.fail(setting_fault_problem(*f, SettingNames::keys));
    }
    const TopsisWeights weights{w[0], w[1], w[2]};
    if (const auto f = check_topsis_weights(weights)) n.fail(setting_fault_problem(*f, SettingNames::keys));
    return weights;
}

// A part's cap on quoted contracts; absent in older files, which scanned with the default.
int read_max_contracts(const JsonNode& part) {
    // Only the type and the fit into an int are checked here. Callers check the permitted range
    // themselves: read_scanner with its other thresholds, read_quick by a check of its own.
    return part.member("max_contracts")
        .optional([](const JsonNode& v) { return v.whole_int(-MAX_INT, MAX_INT); })
        .value_or(DEFAULT_MAX_CONTRACTS);
}

SessionScanner read_scanner(const JsonNode& n) {
    // These two check types only. The limits, and whatever the thresholds demand of one another,
    // wait until the structure is filled.
    const auto whole = [&n](const char* key) { return n.member(key).whole_int(-MAX_INT, MAX_INT); };
    const auto number = [&n](const char* key) { return n.member(key).number(); };
    SessionScanner s;
    s.tickers = n.member("tickers").text();
    s.min_days = whole("min_days");
    s.max_days = whole("max_days");
    s.lower_moneyness = number("lower_moneyness");
    s.upper_moneyness = number("upper_moneyness");
    s.min_return = number("min_return");
    s.min_open_interest = whole("min_open_interest");
    s.min_premium = number("min_premium");
    s.min_strike = number("min_strike");
    s.max_strike = number("max_strike");
    s.max_bid_ask_spread = number("max_bid_ask_spread");
    // Files from before the volatility filter have none: off.
    s.min_iv_rank = n.member("min_iv_rank").optional([](const JsonNode& v) { return v.number(); }).value_or(DEFAULT_MIN_IV_RANK);
    // Files from before the cap could be set scanned with the default one.
    s.max_contracts = read_max_contracts(n);
    // Needs all the fields above, so it has to stay last. It gets values that are of the right
    // type but may still be out of range.
    if (const auto f = check_scan_thresholds(s)) refuse(n, *f);
    return s;
}

SessionOptimization read_optimization(const JsonNode& n) {
    SessionOptimization o;
    const JsonNode s = n.member("settings");
    // Both helpers read from the inner "settings" object, so a fault is named as
    // "optimization.settings.pop_size". The weights sit beside that object, not in it.
    const auto whole = [&s](const char* key) { return s.member(key).whole_int(-MAX_INT, MAX_INT); };
    const auto number = [&s](const char* key) { return s.member(key).number(); };
    o.settings.margin = number("margin");
    o.settings.min_capital = number("min_capital");
    o.settings.fee_per_contract = number("fee_per_contract");
    o.settings.delta_max = number("delta_max");
    o.settings.delta_min = number("delta_min");
    o.settings.min_contracts = whole("min_contracts");
    o.settings.min_underlyings = whole("min_underlyings");
    o.settings.max_invest_per_underlying = number("max_invest_per_underlying");
    o.settings.pop_size = whole("pop_size");
    o.settings.n_gen = whole("n_gen");
    // The lower bound of 0 makes the conversion to an unsigned type lossless. The upper bound
    // exists because JSON numbers are held as doubles: a larger seed could come back as a
    // neighbouring number.
    o.settings.seed = static_cast<std::uint64_t>(s.member("seed").whole(0, MAX_SEED));
    if (const auto f = check_optimization_settings(o.settings)) refuse(s, *f);
    o.weights = read_weights(n.member("weights"));
    return o;
}

// Gets the table of all portfolios in the file, since the results shown on this page are kept
// there and named here by number.
SessionQuick read_quick(const JsonNode& n, const std::vector<OptimizedPortfolioPtr>& portfolios) {
    SessionQuick q;
    q.tickers = n.member("tickers").text();
    q.capital = n.member("capital").optional([](const JsonNode& v) {
        // The lower limit is exclusive and the upper one inclusive: 0 is refused, and exactly
        // QUICK_MAX_CAPITAL passes. An absent capital stays absent.
        const double c = v.above(0.0);
        if (c > QUICK_MAX_CAPITAL) v.fail(i18n::tr("session.error.range", "must be from %1 to %2, got %3")
                                             .arg("0", QString::fromStdString(format_short(QUICK_MAX_CAPITAL)),
                                                  QString::fromStdString(format_short(c))));
        return c;
    });
    q.max_contracts = read_max_contracts(n);
    if (const auto f = check_setting(setting::MAX_CONTRACTS, q.max_contracts)) refuse(n, *f);
    q.weights = read_weights(n.member("weights"));
    const JsonNode shown = n.member("shown");
    // Without this member the page showed no results, and q.shown stays unset. A member with an
    // empty list is different: it sets q.shown to an empty vector. When the member is present,
    // both its portfolios and their weights are required.
    if (!shown.absent()) {
        q.shown = entries(shown.member("portfolios"), portfolios);
        q.shown_weights = read_weights(shown.member("weights"));
    }
    return q;
}

QDateTime read_time(const JsonNode& v) {
    const QString text = QString::fromStdString(v.text());
    // The format allows an offset, and a text without one is taken as local time. session_time
    // then brings it to the form the file uses: 2025-01-17T15:30:00+01:00 becomes 14:30:00 UTC.
    const QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid())
        v.fail(i18n::tr("session.error.time", "must be a time such as 2025-01-17T14:30:00Z, got \"%1\"").arg(text));
    return session_time(t);
}

SessionPositions read_positions(const JsonNode& n) {
    // The book's members lie directly in this node, with "read_at" beside them. Braces evaluate
    // from left to right, so a fault in the book is reported before one in the time.
    return {std::make_shared<AccountBook>(read_account_book(n)), n.member("read_at").optional(read_time)};
}

void check_header(const JsonNode& root) {
    // The format is tested before the version, so some other JSON file is told that it is not a
    // session instead of that it lacks a version. An array at the root is refused here too.
    if (!root.value().isObject() || root.value().toObject().value("format").toString() != SESSION_FORMAT)
        root.fail(i18n::tr("session.error.not_session", "This is not a Velmora session file."));
    const JsonNode version = root.member("version");
    const long long v = version.whole(1, MAX_INT);
    // Versions 1 and 2 go on to be read and 3 gets this message. 0 has already failed the range
    // above.
    if (v > SESSION_VERSION)
        version.fail(i18n::tr("session.error.newer",
                              "the file was written by a newer Velmora (format version %1); this one reads "
                              "version %2")
                         .arg(QString::number(v), QString::number(SESSION_VERSION)));
}

// The order follows the references: options first, then the working set and the portfolio table,
// which name options by number, then the parts that name entries of those two. A list moved behind
// its users would make their numbers fail. Any fault leaves by exception, and the partly filled
// session is dropped with it.
Session read_session(const JsonNode& root) {
    check_header(root);
    Session s;
    // Read before the options because its local day is passed to read_option; without a scan time,
    // today's date is used in its place.
    s.scan_time = root.member("scan_time").optional(read_time);

    // The options were loaded on the day of the scan; a session of last month keeps its options.
    const Date loaded_on = s.scan_time ? local_date(*s.scan_time) : today_local();
    std::vector<OptionPtr> options;
    const JsonNode option_list = root.member("options");
    // The list is required, though it may be empty.
    check_count(option_list, MAX_OPTIONS_PER_SET);
    for (qsizetype i = 0; i < option_list.size(); ++i)
        options.push_back(std::make_shared<Option>(read_option(option_list.at(i), loaded_on)));

    const JsonNode working = root.member("working_set");
    check_count(working, MAX_OPTIONS_PER_SET);
    ContractsSeen seen(working.path());
    for (qsizetype i = 0; i < working.size(); ++i) {
        const JsonNode item = working.at(i);
        const JsonNode number = item.member("option");
        const long long n = number.whole(0, MAX_SEED);
        // The same resolution as for portfolio positions, into the same list. A working set
        // position and a portfolio position with the same number thus share one Option, as the
        // window expects.
        if (n >= static_cast<long long>(options.size())) no_option(number, "option " + QString::number(n));
        const OptionPtr& option = options[static_cast<std::size_t>(n)];
        seen.add(item, *option, i);
        s.working_set->positions.push_back(make_position(option, item.member("contracts").whole_int(1, MAX_INT),
                                                         item.member("is_pareto").boolean()));
    }
    // The working set is complete from here on. The manual portfolio and the active position take
    // pointers from it, so they are the same records and not copies: a change to one shows in the
    // other.
    const std::vector<PositionPtr>& ws = s.working_set->positions;
    if (const JsonNode manual = root.member("manual_portfolio"); !manual.absent()) s.manual_portfolio = entries(manual, ws);
    s.active_position = root.member("active").optional([&ws](const JsonNode& v) { return entry(v, ws); }).value_or(nullptr);

    // All the portfolios of the file, whether used by the results, by the quick page or by both.
    // Without the list the table is empty, and any number referring to it is refused.
    std::vector<OptimizedPortfolioPtr> table;
    if (const JsonNode list = root.member("portfolios"); !list.absent())
        for (qsizetype i = 0; i < list.size(); ++i) table.push_back(read_portfolio(list.at(i), options));

    if (const JsonNode results = root.member("results"); !results.absent()) {
        // Numbers in the results are places in the table, not in this list. With "portfolios": [2,
        // 0], a recommended 2 means the portfolio listed first here.
        if (const JsonNode list = results.member("portfolios"); !list.absent()) s.portfolios = entries(list, table);
        s.recommended = results.member("recommended")
                            .optional([&table](const JsonNode& v) { return entry(v, table); })
                            .value_or(nullptr);
        // Null clears the selection, but only when the results exist. A file without them keeps
        // the default set in Session, the custom portfolio.
        const JsonNode selected = results.member("selected");
        if (selected.absent()) s.selected = std::nullopt;
        else if (selected.value().isString() && selected.value().toString() == CUSTOM_SELECTION)
            s.selected = PortfolioSelection{CustomPortfolioChoice{}};
        else if (selected.value().isDouble()) s.selected = PortfolioSelection{entry(selected, table)};
        else selected.fail(i18n::tr("session.error.selection", "must be \"custom\", null or a portfolio number"));
    }

    // The summary and the report are independent of each other; either may be absent.
    if (const JsonNode scan = root.member("scan"); !scan.absent()) {
        s.scan_summary = scan.member("summary").optional(read_scan_summary);
        s.scan_report = scan.member("report").optional([](const JsonNode& v) { return v.text(); });
    }
    // The remaining parts stay unset when absent or null, which tells the window to leave its own
    // inputs alone. One that is present must be complete apart from its optional members.
    s.scanner = root.member("scanner").optional(read_scanner);
    s.optimization = root.member("optimization").optional(read_optimization);
    s.quick = root.member("quick").optional([&table](const JsonNode& v) { return read_quick(v, table); });
    s.positions = root.member("positions").optional(read_positions);
    return s;
}

}  // namespace

// Works in three stages: an empty text, a text that is not JSON, and JSON that is not a possible
// session. Each turns its fault into a SessionError, so callers test the result instead of
// catching exceptions.
SessionReadResult session_from_json(const QByteArray& text) {
    // A text of white space alone counts as empty.
    if (text.trimmed().isEmpty()) return {std::nullopt, {{}, i18n::tr("session.error.empty_file", "The file is empty.")}};
    const JsonRead json = read_json(text);
    if (!json.document) {
        const JsonFault& f = json.fault;
        if (f.kind == JsonFault::Kind::truncated)
            return {std::nullopt, {{}, i18n::tr("session.error.truncated",
                                                "The file ends in the middle of the data: it is incomplete (truncated).")}};
        const QString byte = i18n::tr("session.byte", "byte %1").arg(f.offset);
        // When the parser knows no JSON path, the byte position becomes the place, as in "byte 17:
        // ...". Otherwise the path is the place and the byte follows the problem in brackets.
        if (f.place.isEmpty()) return {std::nullopt, {byte, json_fault_problem(f)}};
        return {std::nullopt, {f.place, json_fault_problem(f) + " (" + byte + ")"}};
    }
    const QJsonDocument& doc = *json.document;
    // An array is passed on as well, so that check_header can refuse it with the message about the
    // format. The empty path makes the members' paths start with their own names.
    const JsonNode root(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()), QString());
    try {
        return {read_session(root), {}};
    } catch (const JsonReadError& e) {
        // JsonReadError does not derive from std::exception, so the handler below would not catch
        // it.
        return {std::nullopt, {e.place, e.problem}};
    } catch (const std::exception& e) {
        // For what the standard library may throw while the records are built, such as a failed
        // allocation; no place in the file is known then.
        return {std::nullopt, {{}, QString::fromStdString(e.what())}};
    }
}

SessionReadResult load_session(const QString& path) {
    const FileRead file = read_bounded_file(path, SESSION_MAX_BYTES);
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a new problem kind is added. Only "none" goes on to the parser.
    switch (file.problem) {
        case FileRead::Problem::none: break;
        case FileRead::Problem::missing:
            return {std::nullopt, {{}, i18n::tr("session.error.not_found", "The file does not exist.")}};
        case FileRead::Problem::too_large:
            return {std::nullopt, {{}, i18n::tr("session.error.too_large", "The file is too large for a session (more than %1 MB).")
                                           .arg(SESSION_MAX_BYTES / BYTES_PER_MB)}};
        // Both kinds share one sentence, and the details come from file_problem_text.
        case FileRead::Problem::not_regular:
        case FileRead::Problem::unreadable:
            return {std::nullopt, {{}, i18n::tr("session.error.unreadable", "The file cannot be read: %1")
                                           .arg(file_problem_text(file, SESSION_MAX_BYTES))}};
    }
    // The file is in memory by now, so the rest is the same as for a text from anywhere else.
    return session_from_json(file.bytes);
}

}  // namespace velmora
