// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/history_fetch.h"

#include <algorithm>

#include "core/scanner/volatility_context.h"

namespace velmora {

namespace {

// Walks one ticker through a small state machine: ask for IV bars, await them, ask for trades,
// await them, done. The constructor goes straight to the end when the database already notes an
// outcome for the day. Otherwise the caller alternates send_next, which sends at most one request,
// with advance, which moves on once the shared answer object is marked done. Whichever way a fetch
// ends, it passes through State::finish, which picks the days and sets Done.
enum class Step { AskIv, AwaitIv, AskTrades, AwaitTrades, Done };

// Works on its own copy of the days; a day equal to `from` is kept.
std::vector<HistoryDay> since(std::vector<HistoryDay> days, Date from) {
    std::erase_if(days, [from](const HistoryDay& d) { return d.date < from; });
    return days;
}

// Days without a single IV value count as no history, even if they hold trade data. Fresh bars
// decide before the days' own sources; after that one day from TWS is enough for "database".
std::string source_of(const std::vector<HistoryDay>& days, bool fresh_bars) {
    const bool any_iv = std::any_of(days.begin(), days.end(), [](const HistoryDay& d) { return d.iv.has_value(); });
    if (!any_iv) return HISTORY_SOURCE_NONE;
    if (fresh_bars) return HISTORY_SOURCE_TWS;
    const bool from_tws = std::any_of(days.begin(), days.end(), [](const HistoryDay& d) { return d.source == DAY_SOURCE_TWS; });
    return from_tws ? HISTORY_SOURCE_DATABASE : HISTORY_SOURCE_SCANS;
}

// An earlier request that brought bars leaves nothing to explain, so it gives no message.
std::optional<Message> earlier_answer(HistoryOutcome outcome) {
    switch (outcome) {
        case HistoryOutcome::NoPermission:
            return Message{MessageCode::VolatilityNoPermissionToday};
        case HistoryOutcome::NoData:
            return Message{MessageCode::VolatilityNoIvHistoryToday};
        case HistoryOutcome::Bars:
            break;
    }
    return std::nullopt;
}

}  // namespace

struct HistoryFetch::State {
    State(tws::Contract s, Date d, HistoryDatabase* database) : stock(std::move(s)), today(d), db(database) {}

    tws::Contract stock;
    Date today;
    // Borrowed, not owned: it must outlive the fetch, which uses it up to the last step.
    HistoryDatabase* db;
    Step step = Step::AskIv;
    // Shared with the client, which fills them in while it processes messages; null until asked
    // for.
    std::shared_ptr<const HistoryAnswer> iv, trades;
    std::optional<HistoryOutcome> outcome;  // what is noted for today; nothing for a passing failure
    TickerHistory history;

    // Asked anew before each use, because the database may stop working between two steps.
    bool stored() const { return db && db->usable(); }

    // The days the figures rest on, from the database where it works, else from the bars that came.
    void finish(const std::vector<HistoryDay>& fresh, bool fresh_bars) {
        const Date from = add_days(today, -HISTORY_LOOKBACK_DAYS);
        history.days = stored() ? db->days(stock.symbol, from) : since(fresh, from);
        // A database that failed just now still leaves the bars that came.
        if (history.days.empty() && !fresh.empty()) history.days = since(fresh, from);
        history.source = source_of(history.days, fresh_bars);
        step = Step::Done;
    }

    // Call only once the IV answer is done. An empty answer without a failure is noted as NoData,
    // yet the trades are still asked for, since hv30 needs only them.
    void take_iv_answer() {
        if (!iv->failure) {
            outcome = iv->bars.empty() ? HistoryOutcome::NoData : HistoryOutcome::Bars;
            if (iv->bars.empty()) history.tws_reason = Message{MessageCode::VolatilityNoIvHistory};
            step = Step::AskTrades;
            return;
        }
        const HistoryRefusal& r = *iv->failure;
        history.tws_reason = r.message;
        // Pacing and TimedOut match neither line, so `outcome` stays empty, today is not marked,
        // and a later fetch may ask again.
        if (r.failure == HistoryFailure::NoPermission) outcome = HistoryOutcome::NoPermission;
        if (r.failure == HistoryFailure::Refused) outcome = HistoryOutcome::NoData;
        // Without permission, or paced, or unanswered, the trades would meet the same.
        if (r.failure == HistoryFailure::Refused) step = Step::AskTrades;
        else store_and_finish();
    }

    void store_and_finish() {
        // Static because the lambda below returns a reference, which must stay valid when there
        // are no bars.
        static const std::vector<tws::HistoricalBar> none;
        const auto bars = [](const std::shared_ptr<const HistoryAnswer>& a) -> const std::vector<tws::HistoricalBar>& {
            // Without trades only hv30 is missing; the IV's reason is what the user needs.
            return a && a->done && !a->failure ? a->bars : none;
        };
        const std::vector<HistoryDay> fresh = days_from_bars(bars(iv), bars(trades));
        // Bars go in before the day is marked: a stop between the two leaves the ticker to be
        // asked again, not marked without its bars.
        if (stored() && !fresh.empty()) db->store_bars(stock.symbol, fresh);
        if (stored() && outcome) db->mark_requested(stock.symbol, today, *outcome);
        // Only IV bars make the source "fresh from TWS"; trade bars alone do not.
        finish(fresh, !bars(iv).empty());
    }
};

HistoryFetch::HistoryFetch(tws::Contract stock, Date today, HistoryDatabase* db)
    : s_(std::make_unique<State>(std::move(stock), today, db)) {
    // Reads the symbol from the state, because `stock` has been moved from by now.
    const std::optional<HistoryOutcome> asked = s_->stored() ? db->requested_on(s_->stock.symbol, today) : std::nullopt;
    if (!asked) return;
    s_->history.tws_reason = earlier_answer(*asked);
    s_->finish({}, false);
}

// Defaulted here, not in the header, because unique_ptr needs the complete State to destroy it.
HistoryFetch::~HistoryFetch() = default;
HistoryFetch::HistoryFetch(HistoryFetch&&) noexcept = default;
HistoryFetch& HistoryFetch::operator=(HistoryFetch&&) noexcept = default;

// The step changes only after the request call returns, so a lost connection that throws leaves it
// where it was.
bool HistoryFetch::send_next(IbClient& client) {
    State& s = *s_;
    if (s.step == Step::AskIv) {
        s.history.asked_tws = true;
        s.iv = client.req_historical_data(s.stock, tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_IMPLIED_VOLATILITY));
        s.step = Step::AwaitIv;
        return true;
    }
    if (s.step == Step::AskTrades) {
        s.trades = client.req_historical_data(s.stock, tws::daily_bars_of_a_year(tws::WHAT_TO_SHOW_TRADES));
        s.step = Step::AwaitTrades;
        return true;
    }
    return false;
}

void HistoryFetch::advance() {
    State& s = *s_;
    if (s.step == Step::AwaitIv && s.iv->done) s.take_iv_answer();
    if (s.step == Step::AwaitTrades && s.trades->done) s.store_and_finish();
}

void HistoryFetch::abandon(Message reason) {
    State& s = *s_;
    if (s.step == Step::Done) return;
    if (s.step == Step::AwaitIv || s.step == Step::AskIv) {
        // Nothing is noted for today: the next scan asks again.
        s.history.tws_reason = std::move(reason);
        s.outcome.reset();
        // An answer may have arrived without advance having looked at it; dropping it keeps its
        // bars from being stored without an outcome.
        s.iv.reset();
    }
    // Given up while on the trades, the IV bars and their outcome are kept, and an unfinished
    // trades answer counts as no bars.
    s.store_and_finish();
}

bool HistoryFetch::done() const { return s_->step == Step::Done; }
// Stays true after the answer has arrived, until advance takes it.
bool HistoryFetch::awaiting_answer() const { return s_->step == Step::AwaitIv || s_->step == Step::AwaitTrades; }
const std::string& HistoryFetch::symbol() const { return s_->stock.symbol; }
const TickerHistory& HistoryFetch::history() const { return s_->history; }

}  // namespace velmora
