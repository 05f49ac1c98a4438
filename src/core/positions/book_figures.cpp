// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/positions/book_figures.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/positions/account_summary.h"
#include "core/positions/roll_candidates.h"
#include "core/support/i18n.h"
#include "option_ev/engine.h"
#include "option_ev/metrics.h"

namespace velmora {

namespace {

// Computes the whole book from a reading in two passes. The first derives each position's own
// figures and, for short puts that can be valued, builds the option to run, picks its roll
// candidates and collects the distinct options. The second values them through one shared Runs
// cache and derives rolls and advice. The collecting has to finish before Runs is built, because
// progress is measured against that count. Sorting comes last, since the chosen candidates belong
// to positions by index.
constexpr double OPTION_MULTIPLIER = ev::CONTRACT_MULTIPLIER;
constexpr double UNIT_MULTIPLIER = 1.0;

bool is_option(const tws::Contract& c) { return c.sec_type == tws::SEC_TYPE_OPTION; }

// Shares (or units) per contract: TWS's multiplier where it gives one.
double multiplier_of(const tws::Contract& c) {
    double m = 0.0;
    const std::string& t = c.multiplier;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), m);
    // The text counts only if it parses to its very end as a finite number above zero; "100x", "0"
    // and an empty text all fall through to the default for the security type.
    if (!t.empty() && ec == std::errc{} && ptr == t.data() + t.size() && std::isfinite(m) && m > 0.0) return m;
    return is_option(c) ? OPTION_MULTIPLIER : UNIT_MULTIPLIER;
}

std::optional<std::string> right_name(const std::string& right) {
    if (right == "P" || right == "PUT") return std::string("put");
    if (right == "C" || right == "CALL") return std::string("call");
    return std::nullopt;
}

BookPosition position_figures(const HeldPosition& h, const AccountReading& r, Date today) {
    const tws::Contract& c = h.contract;
    BookPosition p;
    p.ticker = c.symbol;
    p.type = position_type_name(c.sec_type);
    p.quantity = h.quantity;
    p.avg_cost = h.avg_cost;
    p.multiplier = multiplier_of(c);
    p.bid = h.bid;
    p.ask = h.ask;
    if (h.bid && h.ask) p.mid = (*h.bid + *h.ask) / 2.0;
    // The sign of the quantity turns a falling price into a gain for a short position: -2
    // contracts with avg_cost 150, mid 1.00 and multiplier 100 give -2 × (100 − 150) = +100.
    if (p.mid) p.unrealized_pnl = h.quantity * (*p.mid * p.multiplier - h.avg_cost);
    if (const auto s = r.spots.find(c.symbol); s != r.spots.end()) p.spot = s->second;
    if (!is_option(c)) return p;

    p.right = right_name(c.right);
    p.strike = c.strike;
    p.expiry = parse_date(c.last_trade_date_or_contract_month);
    if (p.expiry) p.dte = days_between(today, *p.expiry);
    // avg_cost covers a whole contract, so 150 with a multiplier of 100 is a premium of 1.50 per
    // share, the unit of bid and ask.
    p.open_premium = h.avg_cost / p.multiplier;
    p.delta = h.delta;
    p.implied_volatility = h.implied_volatility;
    if (p.is_short_put()) p.capital = c.strike * p.multiplier * std::abs(h.quantity);
    return p;
}

// The put as the expected-value run sees it.
OptionPtr run_option(const BookPosition& p) {
    // Strike, expiry and open premium are dereferenced unchecked: position_figures sets strike and
    // premium for options, and ev_obstacle must have ruled out a missing expiry first.
    OptionPtr o = make_option(p.ticker, *p.strike, *p.expiry, "put", *p.open_premium);
    o->delta = p.delta;
    o->spot_price = p.spot;
    if (p.dte && *p.dte >= 0) o->dte = p.dte;  // an expired put held until settlement has none
    o->bid = p.bid;
    o->ask = p.ask;
    o->implied_volatility = p.implied_volatility;
    return o;
}

// Runs the expected values of one evaluation, each candidate once however many puts share it.
class Runs {
public:
    // Settings and progress are held by reference and must outlive this object. The planned count
    // is raised to at least 1 because the percentage divides by it.
    Runs(const BookSettings& settings, Date today, const std::atomic<bool>* stop, const ProgressCallback& progress,
         int planned)
        : settings_(settings), today_(today), stop_(stop), progress_(progress), planned_(std::max(1, planned)) {}

    // The expected P&L of one contract, or nothing and the run's error text.
    std::optional<double> per_contract(const OptionPtr& option, std::string* error) {
        // The key is the option's address, so candidates are shared only as the same object, and
        // the caller must keep them alive. Failures are cached too, but a hit leaves `error`
        // untouched; the held put is not affected, as its option is made for that position alone.
        if (const auto it = cache_.find(option.get()); it != cache_.end()) return it->second;
        ++done_;
        // One report per whole percent: a large book has hundreds of runs.
        const int percent = FIGURES_FIRST_PERCENT + (FIGURES_LAST_PERCENT - FIGURES_FIRST_PERCENT) * (done_ - 1) / planned_;
        // With 40 planned runs the first reports 80 + 19 × 0 / 40 = 80 and the last 80 + 19 × 39 /
        // 40 = 98, in whole-number division.
        if (progress_ && percent != reported_percent_) {
            reported_percent_ = percent;
            progress_(text_message(i18n::tr("positions.progress.values", "Computing expected values (%1/%2)...")
                                       .arg(done_)
                                       .arg(std::max(done_, planned_))
                                       .toStdString()),
                      percent);
        }
        const ev::EvOutcome out = ev::run_expected_value(*option, settings_.params, today_, settings_.seed, 0, stop_);
        // Throwing leaves the loops of expected_values and evaluate_book at once, and doing so
        // before the cache is written keeps a broken-off run out of it.
        if (out.stopped) throw ev::RunStopped();
        std::optional<double> v;
        if (out.ok())
            if (const auto* mean = ev::find_summary_value(out.summary, "ev_mean"))
                if (const double* d = std::get_if<double>(mean)) v = *d;
        if (!v && error) *error = out.error;
        cache_[option.get()] = v;
        return v;
    }

private:
    const BookSettings& settings_;
    Date today_;
    const std::atomic<bool>* stop_;
    const ProgressCallback& progress_;
    int planned_;
    int done_ = 0;
    int reported_percent_ = -1;
    std::map<const Option*, std::optional<double>> cache_;
};

// Why a short put gets no expected values, or nothing when it can have them.
std::optional<std::string> ev_obstacle(const BookPosition& p) {
    // The first obstacle found is the one shown. The text goes into ev_error, and evaluate_book
    // builds an option to run only when there is none.
    if (p.multiplier != OPTION_MULTIPLIER)
        return i18n::tr("positions.ev.multiplier", "Not 100 shares per contract – no expected values").toStdString();
    if (!p.expiry) return i18n::tr("positions.ev.no_expiry", "No expiry date – no expected values").toStdString();
    if (!p.spot)
        return i18n::tr("positions.ev.no_spot", "No price of the underlying – no expected values").toStdString();
    return std::nullopt;
}

// Buying back now: what is locked in, the fee counted once per contract as in the runs.
std::optional<double> close_value(const BookPosition& p, const BookSettings& settings) {
    // Without an ask there is no price to buy back at, and the empty result also rules out rolls.
    // Example: premium 1.50, ask 0.50, fee 1 and quantity -2 give ((1.50 − 0.50) × 100 − 1) × 2 =
    // 198.
    if (!p.ask || p.multiplier != OPTION_MULTIPLIER) return std::nullopt;
    return ((*p.open_premium - *p.ask) * OPTION_MULTIPLIER - settings.params.fees.value_or(0.0)) * std::abs(p.quantity);
}

void expected_values(BookPosition& p, const std::vector<OptionPtr>& candidates, Runs& runs) {
    const double contracts = std::abs(p.quantity);
    std::string error;
    const std::optional<double> hold = runs.per_contract(p.option, &error);
    // Closing and rolling are both measured against holding, so without that value only the error
    // text is left and no advice is set here.
    if (!hold) {
        p.ev_error = error;
        return;
    }
    p.ev_hold = *hold * contracts;

    // A set ev_close implies an ask, which is what allows *p.ask to be read in the loop. Rolling
    // starts with closing, so it needs the same price.
    if (p.ev_close) {
        for (const OptionPtr& c : candidates) {
            const std::optional<double> roll = runs.per_contract(c, nullptr);
            // A candidate whose run failed or that has no bid is dropped without a message; the
            // put's other figures stand.
            if (!roll || !c->bid) continue;
            RollCandidate rc{c, *c->bid - *p.ask, *roll * contracts, 0.0};
            // With ev_close 198, ev_roll 120 and ev_hold 250 the gain is 198 + 120 − 250 = 68.
            rc.ev_gain = *p.ev_close + rc.ev_roll - *p.ev_hold;
            if (rc.ev_gain > 0.0) p.rolls.push_back(std::move(rc));
        }
        // The sort must come before the cut to MAX_ROLLS, and front() is read below as the best
        // roll. Equal gains keep the order of the candidates.
        std::stable_sort(p.rolls.begin(), p.rolls.end(),
                         [](const RollCandidate& a, const RollCandidate& b) { return a.ev_gain > b.ev_gain; });
        if (p.rolls.size() > static_cast<std::size_t>(MAX_ROLLS)) p.rolls.resize(MAX_ROLLS);
    }

    const double close_gain = p.ev_close ? *p.ev_close - *p.ev_hold : 0.0;
    const double roll_gain = p.rolls.empty() ? 0.0 : p.rolls.front().ev_gain;
    // A missing alternative counts as a gain of 0 and so cannot beat holding. A tie goes to
    // closing: gains of 30 and 30 give Close, while -20 and 15 give Roll.
    if (close_gain <= 0.0 && roll_gain <= 0.0) p.advice = PositionAdvice::Hold;
    else p.advice = close_gain >= roll_gain ? PositionAdvice::Close : PositionAdvice::Roll;
}

// Short puts first, the one nearest to assignment (largest |delta|) first; then the others.
bool display_before(const BookPositionPtr& a, const BookPositionPtr& b) {
    const bool sa = a->is_short_put(), sb = b->is_short_put();
    if (sa != sb) return sa;
    if (sa) {
        // A put without a delta gets -1, below any absolute value, and so sorts behind those that
        // have one, even a delta of 0.
        const double da = a->delta ? std::abs(*a->delta) : -1.0, db = b->delta ? std::abs(*b->delta) : -1.0;
        if (da != db) return da > db;
    }
    // Missing fields are replaced by fixed defaults so that positions of different types can be
    // compared by one key.
    const auto key = [](const BookPosition& p) {
        return std::tuple(p.ticker, p.type, p.expiry.value_or(Date{}), p.strike.value_or(0.0), p.right.value_or(""));
    };
    return key(*a) < key(*b);
}

}  // namespace

std::string position_type_name(const std::string& sec_type) {
    if (sec_type == tws::SEC_TYPE_STOCK) return "stock";
    if (sec_type == tws::SEC_TYPE_OPTION) return "option";
    if (sec_type == "FUT") return "future";
    if (sec_type == "FOP") return "future_option";
    std::string lower = sec_type;
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return lower;
}

AccountBook evaluate_book(const AccountReading& reading, const BookSettings& settings, Date today,
                          const std::atomic<bool>* stop, const ProgressCallback& progress) {
    AccountBook book;
    book.settings = settings;
    book.notes = reading.notes;
    book.account = reading.summary;

    static const std::vector<OptionPtr> no_candidates;
    // chosen[i] belongs to reading.positions[i] and to book.positions[i], which holds until the
    // final sort; it stays empty for positions that are not valued.
    std::vector<std::vector<OptionPtr>> chosen(reading.positions.size());
    std::set<const Option*> planned;
    bool short_puts_in_dollars = true;
    for (std::size_t i = 0; i < reading.positions.size(); ++i) {
        const HeldPosition& h = reading.positions[i];
        auto p = std::make_shared<BookPosition>(position_figures(h, reading, today));
        if (p->is_short_put()) {
            book.account.short_put_capital += *p->capital;
            p->ev_close = close_value(*p, settings);
            // An empty currency passes as dollars. A single short put in another currency is
            // enough to withhold free cash, since its capital is already part of the sum.
            if (!h.contract.currency.empty() && h.contract.currency != BOOK_CURRENCY) short_puts_in_dollars = false;
            p->ev_error = ev_obstacle(*p);
            if (!p->ev_error) {
                p->option = run_option(*p);
                const auto it = reading.roll_candidates.find(p->ticker);
                chosen[i] = select_roll_candidates(*p->option, it == reading.roll_candidates.end() ? no_candidates : it->second,
                                                   today, settings.window);
                // The set holds addresses, like the cache in Runs, so a candidate shared by two
                // puts is counted once.
                planned.insert(p->option.get());
                for (const OptionPtr& c : chosen[i]) planned.insert(c.get());
            }
        }
        book.positions.push_back(std::move(p));
    }

    Runs runs(settings, today, stop, progress, static_cast<int>(planned.size()));
    for (std::size_t i = 0; i < book.positions.size(); ++i) {
        BookPosition& p = *book.positions[i];
        if (p.option) expected_values(p, chosen[i], runs);
    }

    AccountFigures& a = book.account;
    // Total cash of 200000 with 30000 of short put capital leaves 170000. The result can be
    // negative when the puts are not covered by cash.
    if (a.total_cash_value && a.currency == BOOK_CURRENCY && short_puts_in_dollars)
        a.free_cash = *a.total_cash_value - a.short_put_capital;
    std::stable_sort(book.positions.begin(), book.positions.end(), display_before);
    return book;
}

}  // namespace velmora
