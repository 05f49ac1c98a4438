// SPDX-License-Identifier: GPL-3.0-or-later
// The session file's text: options numbered in order of first use (working set first), the
// portfolios numbered likewise, and every list and choice referring to those numbers.

#include <QSaveFile>

#include <algorithm>
#include <map>

#include "core/io/option_json.h"
#include "core/io/portfolio_json.h"
#include "core/model/version.h"
#include "core/session/book_json.h"
#include "core/session/scan_summary_json.h"
#include "core/session/session.h"

namespace velmora {

namespace {

// Numbers records by pointer in the order they are first met.
template <typename Record>
class Numbering {
public:
    // Takes the next free number from the current size of records_ before the push. A null pointer
    // is ignored, and a record met again keeps its first number: adding A, B, A gives A = 0 and B
    // = 1.
    void add(const std::shared_ptr<Record>& r) {
        if (r && index_.emplace(r.get(), static_cast<long long>(records_.size())).second) records_.push_back(r);
    }
    // Looks up by address only, so an equal copy held at another address is not found;
    // portfolio_number adds the comparison by value.
    std::optional<long long> find(const Record* r) const {
        const auto it = index_.find(r);
        return it == index_.end() ? std::nullopt : std::optional(it->second);
    }
    const std::vector<std::shared_ptr<Record>>& records() const { return records_; }

private:
    // Invariant: index_ maps records_[i].get() to i, so the two must grow together. The shared
    // pointers held here keep the records alive, which keeps the raw keys in index_ valid.
    std::vector<std::shared_ptr<Record>> records_;
    std::map<const Record*, long long> index_;
};

const std::vector<PositionPtr>& working(const Session& s) {
    // A static empty list lets the function return a reference even when the session has no
    // working set.
    static const std::vector<PositionPtr> none;
    return s.working_set ? s.working_set->positions : none;
}

// The working-set entry of a position: the record itself, else the entry holding the same option
// record.
std::optional<long long> working_entry(const Session& s, const PositionPtr& p) {
    if (!p) return std::nullopt;
    const auto& ws = working(s);
    // The exact record is searched through the whole list before options are compared. In one
    // combined pass, an earlier entry sharing the option would win over the position itself: with
    // entries 0 and 2 on one option, entry 2 must yield 2, not 0.
    for (std::size_t i = 0; i < ws.size(); ++i)
        if (ws[i] == p) return static_cast<long long>(i);
    for (std::size_t i = 0; i < ws.size(); ++i)
        if (ws[i]->option == p->option) return static_cast<long long>(i);
    return std::nullopt;
}

// A portfolio's number: the record itself, else the first record equal to it.
std::optional<long long> portfolio_number(const Numbering<OptimizedPortfolio>& n, const OptimizedPortfolioPtr& p) {
    if (!p) return std::nullopt;
    if (auto i = n.find(p.get())) return i;
    const auto& all = n.records();
    // Runs only for a record that was never numbered itself, such as an equal copy held by the
    // quick result or the selection.
    const auto it = std::find_if(all.begin(), all.end(), [&](const OptimizedPortfolioPtr& q) { return *q == *p; });
    if (it == all.end()) return std::nullopt;
    return static_cast<long long>(it - all.begin());
}

void write_number_list(JsonWriter& out, const std::vector<long long>& numbers) {
    out.begin_array();
    for (long long n : numbers) out.value(n);
    out.end_array();
}

// Keeps the order of the list and leaves out entries that have no number, null ones included, so
// the written list can be shorter than the given one.
void write_portfolio_list(JsonWriter& out, const Numbering<OptimizedPortfolio>& n,
                          const std::vector<OptimizedPortfolioPtr>& list) {
    std::vector<long long> numbers;
    for (const auto& p : list)
        if (auto i = portfolio_number(n, p)) numbers.push_back(*i);
    write_number_list(out, numbers);
}

void write_scanner(JsonWriter& out, const SessionScanner& s) {
    out.begin_object()
        .member("tickers", s.tickers)
        .member("min_days", s.min_days)
        .member("max_days", s.max_days)
        .member("lower_moneyness", s.lower_moneyness)
        .member("upper_moneyness", s.upper_moneyness)
        .member("min_return", s.min_return)
        .member("min_open_interest", s.min_open_interest)
        .member("min_premium", s.min_premium)
        .member("min_strike", s.min_strike)
        .member("max_strike", s.max_strike)
        .member("max_bid_ask_spread", s.max_bid_ask_spread)
        .member("min_iv_rank", s.min_iv_rank)
        .member("max_contracts", s.max_contracts)
        .end_object();
}

void write_quick(JsonWriter& out, const SessionQuick& q, const Numbering<OptimizedPortfolio>& n) {
    out.begin_object().member("tickers", q.tickers).member("capital", q.capital).member("max_contracts", q.max_contracts);
    out.key("weights");
    write_weights(out, q.weights);
    out.key("shown");
    // An absent result is written as null, while a result that is present but empty still becomes
    // an object with an empty portfolio list.
    if (q.shown) {
        out.begin_object().key("portfolios");
        write_portfolio_list(out, n, *q.shown);
        out.key("weights");
        write_weights(out, q.shown_weights);
        out.end_object();
    } else {
        out.null();
    }
    out.end_object();
}

}  // namespace

QDateTime session_time(const QDateTime& time) {
    QDateTime t = time.toUTC();
    // Rebuilding the time from hour, minute and second drops the milliseconds: 14:30:05.789 at
    // UTC+2 becomes 12:30:05 UTC.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

// Both numberings are completed before any output, because the lists written later refer to
// positions in them. Changing the order of the add calls changes the numbers in the file.
std::string session_to_json(const Session& s) {
    Numbering<Option> options;
    for (const auto& p : working(s)) options.add(p->option);
    Numbering<OptimizedPortfolio> portfolios;
    for (const auto& p : s.portfolios) portfolios.add(p);
    // Quick portfolios get a number of their own only if no numbered record equals them. With
    // three result portfolios, an equal copy of the second reuses 1 and the first new one becomes
    // 3.
    if (s.quick && s.quick->shown)
        for (const auto& p : *s.quick->shown)
            if (!portfolio_number(portfolios, p)) portfolios.add(p);
    // Must follow the quick portfolios, so that their options are numbered too. Options already in
    // the working set keep their lower numbers.
    for (const auto& p : portfolios.records())
        for (const auto& pos : p->positions) options.add(pos->option);

    JsonWriter out;
    out.begin_object()
        .member("format", SESSION_FORMAT)
        .member("version", SESSION_VERSION)
        .member("written_by", std::string("Velmora ") + VERSION);
    out.key("scan_time");
    if (s.scan_time) out.value(session_time(*s.scan_time).toString(Qt::ISODate).toStdString());
    else out.null();

    out.key("options").begin_array();
    for (const auto& o : options.records()) {
        out.begin_object();
        write_option_members(out, *o);
        out.end_object();
    }
    out.end_array();

    out.key("working_set").begin_array();
    // The lookup can be dereferenced because the options of these same positions were the first
    // ones added.
    for (const auto& p : working(s))
        out.begin_object()
            .member("option", *options.find(p->option.get()))
            .member("contracts", p->contracts)
            .member("is_pareto", p->is_pareto)
            .end_object();
    out.end_array();

    // Positions without a working-set entry are left out, and two that resolve to the same entry
    // are written once, at the place of the first.
    std::vector<long long> manual;
    for (const auto& p : s.manual_portfolio)
        if (auto i = working_entry(s, p); i && std::find(manual.begin(), manual.end(), *i) == manual.end())
            manual.push_back(*i);
    out.key("manual_portfolio");
    write_number_list(out, manual);
    out.member("active", working_entry(s, s.active_position));

    // Dereferences without a check, which relies on every position's option in the numbered
    // portfolios having been added above.
    const OptionNumber option_number = [&options](const OptionPtr& o) { return *options.find(o.get()); };
    out.key("portfolios").begin_array();
    for (const auto& p : portfolios.records()) write_optimized_portfolio(out, *p, option_number);
    out.end_array();

    // Lists the session's own portfolios only; the top-level "portfolios" array may also hold ones
    // that just the quick result shows.
    out.key("results").begin_object().key("portfolios");
    write_portfolio_list(out, portfolios, s.portfolios);
    out.member("recommended", portfolio_number(portfolios, s.recommended));
    out.key("selected");
    // Three cases: null for no selection, a number for a chosen portfolio, and "custom" for the
    // variant's other alternative.
    if (!s.selected) out.null();
    else if (const auto* chosen = std::get_if<OptimizedPortfolioPtr>(&*s.selected))
        out.value(portfolio_number(portfolios, *chosen));
    else out.value("custom");
    out.end_object();

    out.key("scan").begin_object().key("summary");
    if (s.scan_summary) write_scan_summary(out, *s.scan_summary);
    else out.null();
    out.member("report", s.scan_report).end_object();

    out.key("scanner");
    if (s.scanner) write_scanner(out, *s.scanner);
    else out.null();

    out.key("optimization");
    if (s.optimization) {
        out.begin_object().key("settings");
        write_settings(out, s.optimization->settings);
        out.key("weights");
        write_weights(out, s.optimization->weights);
        out.end_object();
    } else {
        out.null();
    }

    out.key("quick");
    if (s.quick) write_quick(out, *s.quick, portfolios);
    else out.null();

    out.key("positions");
    // The read time is stored only together with a book; without one the whole entry is null. The
    // book is written into the object already opened here, next to "read_at".
    if (s.positions && s.positions->book) {
        out.begin_object().key("read_at");
        if (s.positions->read_time) out.value(session_time(*s.positions->read_time).toString(Qt::ISODate).toStdString());
        else out.null();
        write_account_book(out, *s.positions->book);
        out.end_object();
    } else {
        out.null();
    }
    out.end_object();
    return out.str() + "\n";
}

// Returns an empty string on success and the error text otherwise. QSaveFile writes to a temporary
// file and replaces the target only in commit(), so a failure before that leaves an existing
// session file as it was.
QString save_session(const Session& session, const QString& path) {
    const std::string text = session_to_json(session);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // A short write counts as a failure too, so a truncated text is never committed.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        // The error text is copied before cancelWriting(), so that call cannot affect what is
        // reported.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace velmora
