// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/scanner/ib_valuation.h"

using namespace velmora;
using namespace std::chrono;

namespace {

// NaN compares unequal even to itself, so these three serve as inputs; the expected results are
// written as nullopt or finite numbers.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Being finite, this value passes a check for NaN or infinity, so dropping it as a price takes a
// check of its own.
const double UNSET = std::numeric_limits<double>::max();  // IB's "unset" double
const double INF = std::numeric_limits<double>::infinity();

// dte is set by hand and does not follow from the expiry date, so the results do not shift with
// the day the tests run. With spot 50, the default strike of 45 is a put 10% out of the money.
OptionPtr option(double strike = 45.0, std::optional<int> dte = 30) {
    auto o = make_option("KO", strike, Date{year{2025}, month{1}, day{31}}, "put", 0.0);
    o->dte = dte;
    o->spot_price = 50.0;
    return o;
}

// Gamma, theta and vega are the same in each computation, so a check on them shows that greeks
// were taken over, not from which computation.
tws::OptionComputation computation(std::optional<double> delta, std::optional<double> iv) {
    tws::OptionComputation c;
    c.delta = delta;
    c.implied_vol = iv;
    c.gamma = 0.05;
    c.theta = -0.02;
    c.vega = 0.07;
    return c;
}

}  // namespace

// The premium is the bid if it is usable, else the ask, else 0: 1.50/1.60 gives 1.50, while an
// unset bid with ask 1.60 gives 1.60. Zero, negative, NaN, infinite and unset prices are stored as
// nullopt, so later code need not know these markers.
TEST(Valuation, PricesAndPremium) {
    const struct {
        const char* name;
        std::optional<double> bid, ask;
        std::optional<double> want_bid, want_ask;
        double premium;
    } cases[] = {
        {"both", 1.50, 1.60, 1.50, 1.60, 1.50},
        {"ask only", std::nullopt, 0.15, std::nullopt, 0.15, 0.15},
        {"bid only", 1.20, std::nullopt, 1.20, std::nullopt, 1.20},
        {"-1 means none", -1.0, -1.0, std::nullopt, std::nullopt, 0.0},
        {"zero and NaN are absent", 0.0, NaN, std::nullopt, std::nullopt, 0.0},
        {"unset bid, real ask", UNSET, 1.60, std::nullopt, 1.60, 1.60},
        {"unset ask, real bid", 1.50, UNSET, 1.50, std::nullopt, 1.50},
        {"infinite both", INF, INF, std::nullopt, std::nullopt, 0.0},
    };
    for (const auto& k : cases) {
        auto o = option();
        tws::Quote q;
        q.bid = k.bid;
        q.ask = k.ask;
        value_option(*o, q);
        EXPECT_EQ(o->bid, k.want_bid) << k.name;
        EXPECT_EQ(o->ask, k.want_ask) << k.name;
        EXPECT_EQ(o->premium, k.premium) << k.name;
        // No row sets the price types, so "Live" also depends on the defaults of tws::Quote, even
        // where no price is usable.
        EXPECT_EQ(o->data_source, "Live") << k.name;
    }
}

// The data source is the kind of the price the premium came from; an estimated delta marks live
// prices "Letzte" and leaves delayed and closing prices their kind.
TEST(Valuation, DataSourceFollowsThePriceUsed) {
    using namespace tws::market_data;
    // The announced type counts when neither side has a price: with both sides LIVE but DELAYED
    // announced, the result is "Verzögert". Once the bid is used, the ask's type has no effect.
    const struct {
        const char* name;
        std::optional<double> bid, ask;
        int bid_type, ask_type, announced;
        const char* valued;
        const char* after_estimate;
    } cases[] = {
        {"live bid", 1.5, 1.6, LIVE, LIVE, LIVE, "Live", "Letzte"},
        {"delayed bid", 1.5, 1.6, DELAYED, DELAYED, DELAYED, "Verzögert", "Verzögert"},
        {"frozen bid", 1.5, 1.6, FROZEN, FROZEN, FROZEN, "Schlusskurs", "Schlusskurs"},
        {"delayed frozen bid", 1.5, 1.6, DELAYED_FROZEN, DELAYED_FROZEN, DELAYED_FROZEN, "Schlusskurs", "Schlusskurs"},
        {"live bid, delayed ask", 1.5, 1.6, LIVE, DELAYED, LIVE, "Live", "Letzte"},
        {"no bid: the delayed ask's kind", -1.0, 1.6, LIVE, DELAYED, DELAYED, "Verzögert", "Verzögert"},
        {"no prices: the announced kind", std::nullopt, std::nullopt, LIVE, LIVE, DELAYED, "Verzögert", "Verzögert"},
        {"no prices, nothing announced", std::nullopt, std::nullopt, LIVE, LIVE, LIVE, "Live", "Letzte"},
    };
    for (const auto& k : cases) {
        auto o = option();
        tws::Quote q;
        q.bid = k.bid;
        q.ask = k.ask;
        q.bid_type = k.bid_type;
        q.ask_type = k.ask_type;
        q.market_data_type = k.announced;
        value_option(*o, q);
        EXPECT_EQ(o->data_source, k.valued) << k.name;
        // The quote carries no computation, so delta is still empty here and the estimate runs. It
        // must follow value_option, whose data_source it keeps or turns into "Letzte".
        estimate_missing_delta(*o);
        EXPECT_EQ(o->data_source, k.after_estimate) << k.name;
        EXPECT_EQ(o->delta_source, "Geschätzt") << k.name;
    }
}

TEST(Valuation, GreeksComeFromTheModelElseTheBidComputation) {
    auto o = option();
    tws::Quote q;
    q.bid_computation = computation(-0.30, 0.25);
    q.model_computation = computation(-0.28, std::nullopt);
    q.implied_volatility = 0.40;
    value_option(*o, q);
    EXPECT_EQ(o->delta, -0.28);
    EXPECT_EQ(o->delta_source, "Markt");
    EXPECT_EQ(o->gamma, 0.05);
    EXPECT_EQ(o->implied_volatility, 0.25) << "the model has no IV, so the bid computation's";

    auto b = option();
    tws::Quote only_bid;
    // An implied volatility of -1 counts as missing, which leads on to the quote's 0.40. The
    // missing delta has no such last resort and leaves delta_source empty too, yet theta is still
    // taken from the same computation.
    only_bid.bid_computation = computation(std::nullopt, -1.0);
    only_bid.implied_volatility = 0.40;
    value_option(*b, only_bid);
    EXPECT_FALSE(b->delta);
    EXPECT_FALSE(b->delta_source);
    EXPECT_EQ(b->theta, -0.02);
    EXPECT_EQ(b->implied_volatility, 0.40) << "falls back to the quote's own implied volatility";
}

// The return is price / strike * (365 / dte), from the bid or else the ask. A bid of 1e307 on
// strike 0.01 gives 1e309, beyond the range of a double, so the ask's 0.90 / 0.01 * 365 = 32850 is
// used.
TEST(Valuation, AnnualizedReturn) {
    const struct {
        const char* name;
        std::optional<double> bid, ask;
        double strike;
        std::optional<int> dte;
        std::optional<double> expected;
    } cases[] = {
        {"bid 1.50, strike 45, 30 days", 1.50, 1.60, 45.0, 30, 1.50 / 45.0 * (365.0 / 30)},
        {"ask only uses the premium", std::nullopt, 0.90, 45.0, 30, 0.90 / 45.0 * (365.0 / 30)},
        {"dte 0", 1.50, 1.60, 45.0, 0, std::nullopt},
        {"no dte", 1.50, 1.60, 45.0, std::nullopt, std::nullopt},
        {"no price", std::nullopt, std::nullopt, 45.0, 30, std::nullopt},
        {"strike 0", 1.50, 1.60, 0.0, 30, std::nullopt},
        {"unset bid: the ask's return", UNSET, 0.90, 45.0, 30, 0.90 / 45.0 * (365.0 / 30)},
        {"bid whose return overflows: the ask's", 1e307, 0.90, 0.01, 1, 0.90 / 0.01 * 365.0},
        {"both beyond a finite return", 1e307, 1e307, 0.01, 1, std::nullopt},
    };
    for (const auto& k : cases) {
        auto o = option(k.strike, k.dte);
        tws::Quote q;
        q.bid = k.bid;
        q.ask = k.ask;
        value_option(*o, q);
        // The comparison is exact, so regrouping the formula in the code can fail here by a
        // last-bit rounding difference.
        EXPECT_EQ(o->annualized_return, k.expected) << k.name;
    }
    // The table repeats the formula of the code, so this ties the formula itself to a number:
    // 0.03333 * 12.1667 = 0.4056.
    EXPECT_NEAR(1.50 / 45.0 * (365.0 / 30), 0.4056, 5e-5);
}

TEST(Valuation, OpenInterestFromPutElseCall) {
    const struct {
        const char* name;
        std::optional<double> put, call;
        std::optional<long long> expected;
        // Arrival and a usable value are separate: 1e300 has arrived, so there is nothing more to
        // wait for, but it does not fit a long long and is not stored.
        bool counts_as_arrived;
    } cases[] = {
        {"put", 1200.0, 50.0, 1200, true},
        {"call when put missing", std::nullopt, 75.0, 75, true},
        {"call when put NaN", NaN, 75.0, 75, true},
        {"zero is valid", 0.0, std::nullopt, 0, true},
        {"whole part", 12.9, std::nullopt, 12, true},
        {"negative is not", -1.0, std::nullopt, std::nullopt, false},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, false},
        {"too large to be whole", 1e300, std::nullopt, std::nullopt, true},
    };
    for (const auto& k : cases) {
        auto o = option();
        tws::Quote q;
        q.put_open_interest = k.put;
        q.call_open_interest = k.call;
        set_open_interest(*o, q);
        EXPECT_EQ(o->open_interest, k.expected) << k.name;
        EXPECT_EQ(has_open_interest(q), k.counts_as_arrived) << k.name;
    }
}

TEST(DeltaEstimate, ReferenceValues) {
    // Reference values computed independently (Black-Scholes N(d1) - 1, no discounting).
    EXPECT_NEAR(*_estimate_put_delta(100, 100, 30.0 / 365, 0.05, 0.22), -0.4615, 5e-5);
    // d1 = (ln(50/45) + (0.05 + 0.3²/2) * 20/365) / (0.3 * sqrt(20/365)) = 0.1106 / 0.0702 =
    // 1.574, and N(1.574) - 1 = -0.0577.
    EXPECT_NEAR(*_estimate_put_delta(50, 45, 20.0 / 365, 0.05, 0.3), -0.0577, 5e-5);
    EXPECT_NEAR(_norm_cdf(0.0), 0.5, 1e-15);
    EXPECT_NEAR(_norm_cdf(1.96), 0.9750021048517795, 1e-15);
    // Each row spoils one input. The formula takes ln(spot / strike) and divides by sigma *
    // sqrt(T), so none of these may be zero or less; NaN needs its own row because a test for <= 0
    // is false for it.
    for (auto bad : {std::array<double, 4>{0, 45, 0.1, 0.2}, {50, 0, 0.1, 0.2}, {50, 45, 0, 0.2},
                     {50, 45, 0.1, 0}, {50, 45, 0.1, NaN}, {-1, 45, 0.1, 0.2}})
        EXPECT_FALSE(_estimate_put_delta(bad[0], bad[1], bad[2], 0.05, bad[3]));
}

TEST(DeltaEstimate, FallbacksAndSources) {
    auto o = option(45.0, std::nullopt);
    o->spot_price.reset();
    estimate_missing_delta(*o);
    // S = 45 / 0.9 = 50, T = 30/365, sigma 0.22.
    EXPECT_NEAR(*o->delta, *_estimate_put_delta(50.0, 45.0, 30.0 / 365, 0.05, 0.22), 1e-15);
    EXPECT_EQ(o->delta_source, "Geschätzt");
    EXPECT_EQ(o->data_source, "Letzte");

    // Same inputs as the second reference value, so -0.0577 shows that the option's own volatility
    // and days win over the fallbacks of 0.22 and 30.
    auto with_iv = option(45.0, 20);
    with_iv->implied_volatility = 0.3;
    estimate_missing_delta(*with_iv);
    EXPECT_NEAR(*with_iv->delta, -0.0577, 5e-5);

    // A delta that is already there is kept along with its source.
    auto market = option();
    market->delta = -0.3;
    market->delta_source = "Markt";
    estimate_missing_delta(*market);
    EXPECT_EQ(market->delta, -0.3);
    EXPECT_EQ(market->delta_source, "Markt");

    // Strike 0 allows no estimate. As the source is set all the same, code that needs a delta must
    // test delta and not delta_source.
    auto impossible = option(0.0, 10);
    estimate_missing_delta(*impossible);
    EXPECT_FALSE(impossible->delta);
    EXPECT_EQ(impossible->delta_source, "Geschätzt") << "marked even when the estimate is absent";
}
