// SPDX-License-Identifier: GPL-3.0-or-later
// The book's figures against their definitions, computed here from the inputs: the expected
// values by running the expected-value calculation on options built in the test, the rest by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "core/positions/book_figures.h"
#include "core/positions/book_risk.h"
#include "core/positions/synthetic_book.h"
#include "option_ev/engine.h"
#include "option_ev/metrics.h"

using namespace velmora;

namespace {

const Date TODAY{std::chrono::year{2025}, std::chrono::January, std::chrono::day{17}};
constexpr double KO_SPOT = 58.0;

HeldPosition held(const std::string& symbol, const std::string& sec_type, double strike, int days,
                  const std::string& right, double quantity, double avg_cost, std::optional<double> bid = {},
                  std::optional<double> ask = {}, const std::string& multiplier = "100") {
    HeldPosition h;
    h.contract.symbol = symbol;
    h.contract.sec_type = sec_type;
    h.contract.currency = "USD";
    if (sec_type == "OPT") {
        h.contract.strike = strike;
        h.contract.last_trade_date_or_contract_month = format_compact_date(add_days(TODAY, days));
        h.contract.right = right;
        h.contract.multiplier = multiplier;
    }
    h.quantity = quantity;
    h.avg_cost = avg_cost;
    h.bid = bid;
    h.ask = ask;
    return h;
}

OptionPtr candidate(double strike, int days, std::optional<double> bid, double iv) {
    OptionPtr o = make_option("KO", strike, add_days(TODAY, days), "put", bid.value_or(0.0));
    o->bid = bid;
    if (bid) o->ask = *bid + 0.1;
    o->implied_volatility = iv;
    o->spot_price = KO_SPOT;
    o->dte = days;
    return o;
}

// A short KO put with a quote, one without, one on an underlying without a price, one expiring
// today, a mini option, a long call and a stock; KO puts to roll into, some of which may not be
// rolled into (same expiry, higher strike, beyond the window, no bid).
AccountReading fixture() {
    AccountReading r;
    HeldPosition ko = held("KO", "OPT", 55.0, 30, "P", -2, 120.0, 0.80, 0.90);
    ko.delta = -0.30;
    ko.implied_volatility = 0.25;
    r.positions = {
        held("AAPL", "OPT", 230.0, 30, "C", 1, 350.0, 3.0, 3.2),
        held("T", "STK", 0, 0, "", 300, 19.8, 20.0, 20.1),
        held("KO", "OPT", 50.0, 30, "P", -1, 60.0),
        held("PFE", "OPT", 25.0, 30, "P", -1, 40.0, 0.3, 0.35),
        ko,
        held("XOM", "OPT", 100.0, 0, "P", -1, 150.0, 0.5, 0.6),
        held("KO", "OPT", 55.0, 30, "P", -1, 12.0, 0.08, 0.09, "10"),
    };
    r.spots = {{"KO", KO_SPOT}, {"T", 20.05}, {"XOM", 101.0}, {"AAPL", 228.0}};
    r.roll_candidates["KO"] = {
        candidate(55.0, 44, 1.60, 0.24), candidate(52.5, 44, 1.00, 0.24), candidate(55.0, 37, 1.30, 0.24),
        candidate(50.0, 37, 0.40, 0.26), candidate(57.5, 37, 2.50, 0.23), candidate(52.5, 30, 0.70, 0.25),
        candidate(50.0, 58, 0.90, 0.25), candidate(50.0, 44, std::nullopt, 0.25),
    };
    r.summary.accounts = 1;
    r.summary.currency = "USD";
    r.summary.total_cash_value = 100000.0;
    return r;
}

BookSettings quick_settings() {
    BookSettings s;
    s.params.n_paths = 2000;
    return s;
}

double ev_of(const Option& o, const BookSettings& s) {
    const ev::EvOutcome out = ev::run_expected_value(o, s.params, TODAY, s.seed);
    EXPECT_TRUE(out.ok()) << out.error;
    return std::get<double>(*ev::find_summary_value(out.summary, "ev_mean"));
}

const BookPosition& find(const AccountBook& b, const std::string& ticker, double strike, double quantity) {
    const auto it = std::find_if(b.positions.begin(), b.positions.end(), [&](const BookPositionPtr& p) {
        return p->ticker == ticker && p->strike.value_or(0.0) == strike && p->quantity == quantity;
    });
    if (it == b.positions.end()) throw std::runtime_error("no position " + ticker);
    return **it;
}

}  // namespace

TEST(BookFigures, PositionFiguresByHand) {
    const AccountBook b = evaluate_book(fixture(), quick_settings(), TODAY);
    ASSERT_EQ(b.positions.size(), 7u);

    const BookPosition& ko = find(b, "KO", 55.0, -2);
    EXPECT_EQ(ko.type, "option");
    EXPECT_EQ(ko.right, "put");
    EXPECT_EQ(ko.expiry, add_days(TODAY, 30));
    EXPECT_EQ(ko.dte, 30);
    EXPECT_DOUBLE_EQ(*ko.open_premium, 1.20);
    EXPECT_DOUBLE_EQ(*ko.mid, 0.85);
    EXPECT_NEAR(*ko.unrealized_pnl, (1.20 - 0.85) * 100 * 2, 1e-9);
    EXPECT_DOUBLE_EQ(*ko.capital, 55.0 * 100 * 2);
    EXPECT_EQ(ko.delta, -0.30);
    EXPECT_EQ(ko.spot, KO_SPOT);
    EXPECT_NEAR(*ko.ev_close, ((1.20 - 0.90) * 100 - 2.0) * 2, 1e-9);  // the page's fee of 2 per contract

    const BookPosition& call = find(b, "AAPL", 230.0, 1);
    EXPECT_EQ(call.right, "call");
    EXPECT_NEAR(*call.unrealized_pnl, (3.10 - 3.50) * 100, 1e-9);  // bought at 3.50, worth 3.10
    EXPECT_FALSE(call.capital);
    EXPECT_FALSE(call.ev_hold);

    const BookPosition& stock = find(b, "T", 0.0, 300);
    EXPECT_EQ(stock.type, "stock");
    EXPECT_FALSE(stock.strike);
    EXPECT_FALSE(stock.open_premium);
    EXPECT_NEAR(*stock.unrealized_pnl, (20.05 - 19.80) * 300, 1e-9);

    const BookPosition& mini = find(b, "KO", 55.0, -1);
    EXPECT_DOUBLE_EQ(mini.multiplier, 10.0);
    EXPECT_DOUBLE_EQ(*mini.open_premium, 1.20);
    EXPECT_DOUBLE_EQ(*mini.capital, 55.0 * 10);
    EXPECT_NE(mini.ev_error->find("100 shares"), std::string::npos);
    EXPECT_FALSE(mini.ev_hold || mini.ev_close || mini.option);

    // The account: Σ capital of the short puts and the cash left over.
    const double capital = 55.0 * 200 + 50.0 * 100 + 25.0 * 100 + 100.0 * 100 + 55.0 * 10;
    EXPECT_DOUBLE_EQ(b.account.short_put_capital, capital);
    EXPECT_DOUBLE_EQ(*b.account.free_cash, 100000.0 - capital);
}

TEST(BookFigures, HoldIsTheExpectedValueOfThePutAsTheEvCommandRunsIt) {
    const BookSettings s = quick_settings();
    const AccountBook b = evaluate_book(fixture(), s, TODAY);

    OptionPtr o = make_option("KO", 55.0, add_days(TODAY, 30), "put", 1.20);
    o->spot_price = KO_SPOT;
    o->implied_volatility = 0.25;
    const BookPosition& ko = find(b, "KO", 55.0, -2);
    EXPECT_EQ(*ko.ev_hold, ev_of(*o, s) * 2);
    ASSERT_TRUE(ko.option);
    EXPECT_EQ(ko.option->premium, 1.20);

    // Without a quote: no price to close at nor to roll from, but the run falls back to the
    // expected-value page's volatility as `ev` does for an option without one.
    const BookPosition& bare = find(b, "KO", 50.0, -1);
    EXPECT_FALSE(bare.bid || bare.ask || bare.mid || bare.unrealized_pnl || bare.ev_close);
    OptionPtr plain = make_option("KO", 50.0, add_days(TODAY, 30), "put", 0.60);
    plain->spot_price = KO_SPOT;
    EXPECT_EQ(*bare.ev_hold, ev_of(*plain, s));
    EXPECT_TRUE(bare.rolls.empty());
    EXPECT_EQ(bare.advice, PositionAdvice::Hold);

    // No price of the underlying: no simulation from a guessed spot.
    const BookPosition& pfe = find(b, "PFE", 25.0, -1);
    EXPECT_FALSE(pfe.ev_hold);
    EXPECT_NE(pfe.ev_error->find("underlying"), std::string::npos);
    EXPECT_TRUE(pfe.ev_close) << "buying back needs only the ask";

    const BookPosition& xom = find(b, "XOM", 100.0, -1);
    EXPECT_EQ(xom.dte, 0);
    EXPECT_FALSE(xom.ev_hold);
    EXPECT_EQ(xom.ev_error, "Option has already expired.");

    // Other rules, other figures, still those of the same run.
    BookSettings no_stop = s;
    no_stop.params.stop_enabled = false;
    const AccountBook other = evaluate_book(fixture(), no_stop, TODAY);
    EXPECT_EQ(*find(other, "KO", 55.0, -2).ev_hold, ev_of(*o, no_stop) * 2);
    EXPECT_NE(*find(other, "KO", 55.0, -2).ev_hold, *ko.ev_hold);
}

TEST(BookFigures, RollsThatPayBestFirst) {
    const BookSettings s = quick_settings();
    const AccountReading r = fixture();
    const AccountBook b = evaluate_book(r, s, TODAY);
    const BookPosition& ko = find(b, "KO", 55.0, -2);

    // Every candidate that may be rolled into, valued here; the others must not show up.
    struct Expected {
        OptionPtr option;
        double credit, ev_roll, ev_gain;
    };
    std::vector<Expected> paying;
    for (const OptionPtr& c : r.roll_candidates.at("KO")) {
        const int days = days_between(TODAY, c->expiry);
        const bool eligible = days > 30 && days <= 50 && c->strike <= 55.0 && c->bid;
        if (!eligible) continue;
        const double ev_roll = ev_of(*c, s) * 2;
        const double gain = *ko.ev_close + ev_roll - *ko.ev_hold;
        if (gain > 0) paying.push_back({c, *c->bid - 0.90, ev_roll, gain});
    }
    std::sort(paying.begin(), paying.end(), [](const Expected& a, const Expected& b) { return a.ev_gain > b.ev_gain; });
    if (paying.size() > 5) paying.resize(5);
    ASSERT_FALSE(paying.empty()) << "the fixture should hold a roll that pays";

    ASSERT_EQ(ko.rolls.size(), paying.size());
    for (std::size_t i = 0; i < paying.size(); ++i) {
        EXPECT_EQ(ko.rolls[i].option, paying[i].option) << i;
        EXPECT_NEAR(ko.rolls[i].credit, paying[i].credit, 1e-12) << i;
        EXPECT_EQ(ko.rolls[i].ev_roll, paying[i].ev_roll) << i;
        EXPECT_EQ(ko.rolls[i].ev_gain, paying[i].ev_gain) << i;
    }
    // The advice follows the larger gain over holding.
    const double close_gain = *ko.ev_close - *ko.ev_hold;
    const PositionAdvice expected = std::max(close_gain, paying.front().ev_gain) <= 0 ? PositionAdvice::Hold
                                    : close_gain >= paying.front().ev_gain          ? PositionAdvice::Close
                                                                                    : PositionAdvice::Roll;
    EXPECT_EQ(ko.advice, expected);

    // Candidates that never pay leave the list empty: the same put held at a far higher premium.
    AccountReading rich = r;
    rich.positions[4].avg_cost = 400.0;
    rich.roll_candidates["KO"] = {candidate(50.0, 44, 0.05, 1.5)};  // sold far below its worth
    const AccountBook rich_book = evaluate_book(rich, s, TODAY);
    const BookPosition& kept = find(rich_book, "KO", 55.0, -2);
    EXPECT_TRUE(kept.rolls.empty());
}

TEST(BookFigures, OrderFreeCashAndStop) {
    const AccountBook b = evaluate_book(fixture(), quick_settings(), TODAY);
    // Short puts first, the one with the largest |delta| first; then the rest by ticker.
    ASSERT_GE(b.positions.size(), 2u);
    EXPECT_EQ(b.positions.front()->delta, -0.30);
    const auto first_other = std::find_if(b.positions.begin(), b.positions.end(),
                                          [](const BookPositionPtr& p) { return !p->is_short_put(); });
    EXPECT_TRUE(std::all_of(first_other, b.positions.end(), [](const BookPositionPtr& p) { return !p->is_short_put(); }));
    EXPECT_EQ((*first_other)->ticker, "AAPL");
    EXPECT_EQ(b.positions.back()->ticker, "T");

    // Free cash only where cash and capital are in the same currency.
    AccountReading euros = fixture();
    euros.summary.currency = "EUR";
    EXPECT_FALSE(evaluate_book(euros, quick_settings(), TODAY).account.free_cash);
    AccountReading canadian = fixture();
    canadian.positions[2].contract.currency = "CAD";
    EXPECT_FALSE(evaluate_book(canadian, quick_settings(), TODAY).account.free_cash);
    AccountReading no_cash = fixture();
    no_cash.summary.total_cash_value.reset();
    EXPECT_FALSE(evaluate_book(no_cash, quick_settings(), TODAY).account.free_cash);

    const std::atomic<bool> stop{true};
    EXPECT_THROW(evaluate_book(fixture(), quick_settings(), TODAY, &stop), ev::RunStopped);
}

// Test mode: the same book every time on a day; the risk run gets its short puts.
TEST(BookFigures, TestModeBook) {
    const AccountReading a = synthetic_account_reading(TODAY);
    const AccountBook one = evaluate_book(a, quick_settings(), TODAY);
    const AccountBook two = evaluate_book(synthetic_account_reading(TODAY), quick_settings(), TODAY);
    EXPECT_EQ(one, two);
    const auto short_puts =
        std::count_if(one.positions.begin(), one.positions.end(), [](const BookPositionPtr& p) { return p->is_short_put(); });
    EXPECT_EQ(short_puts, 5);
    for (const BookPositionPtr& p : one.positions)
        if (p->is_short_put()) {
            EXPECT_TRUE(p->ev_hold && p->ev_close && p->advice) << p->ticker;
        }
    EXPECT_TRUE(one.account.free_cash);

    const std::vector<ev::RiskPosition> risk = book_risk_positions(one);
    ASSERT_EQ(risk.size(), 5u);
    for (const ev::RiskPosition& r : risk) {
        const BookPosition& p = find(one, r.option.ticker, r.option.strike, -r.contracts);
        EXPECT_EQ(r.option, *p.option);
    }
}
