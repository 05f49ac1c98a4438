// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/data_provider.h"

#include <algorithm>
#include <map>

#include "core/model/option_figures.h"
#include "core/model/test_history.h"
#include "core/support/number_format.h"
#include "core/support/random.h"

namespace velmora {

// Builds a repeatable set of synthetic puts from a seeded generator. Each round draws a ticker,
// strike, term and return, then derives delta and premium from them so that the figures hang
// together. All rounds share one generator, so adding, dropping or reordering a draw changes the
// values that follow it.
std::vector<OptionPtr> get_pareto_test_options(Date today) {
    Random rng(TEST_DATA_SEED);
    std::vector<OptionPtr> options;
    options.reserve(TEST_DATA_COUNT);
    // Each call uses up a draw of its own. With even draws from 0 to 1, a threshold of 0.3 leaves
    // the value out about three times in ten.
    auto present = [&](double threshold) { return rng.uniform() > threshold; };
    // Each ticker's volatility context, from its own history (not from the option draws).
    std::map<std::string, TickerVolatility> context;
    for (std::string_view t : PARETO_TEST_TICKERS) context[std::string(t)] = test_ticker_volatility(std::string(t), today);

    for (int i = 0; i < TEST_DATA_COUNT; ++i) {
        const auto t = static_cast<std::size_t>(rng.integer(0, PARETO_TEST_TICKERS.size() - 1));
        // The same index serves both arrays, so tickers and base prices must stay in step.
        const double spot = TICKER_SPOT_BASE[t];
        const double strike = round_half_even(spot * (0.85 + 0.13 * rng.uniform()), 2);
        const int dte = static_cast<int>(rng.integer(14, 56));
        const double r = round_half_even(0.08 + 0.32 * rng.uniform(), 4);
        const double normalised = (r - 0.08) / 0.32;
        // A higher return goes with a larger |delta|: a return of 0.08 gives -0.05, and 0.40 gives
        // -0.55.
        const double base_delta = -0.05 - 0.5 * normalised;
        const double noise = (rng.uniform() - 0.5) * 0.12;
        // The noise shifts the value by up to 6%, so -0.55 could become -0.583; the clamp brings
        // it back into range.
        const double delta = std::clamp(round_half_even(base_delta * (1 + noise), 4), -0.55, -0.05);
        const double raw_premium = r * strike * dte / 365.0;
        // A return of 0.24 on a strike of 50 over 30 days gives 0.986, hence a bid of 0.99. Very
        // small premiums are lifted to 0.20 and large ones capped at 35% of the strike.
        const double bid = round_half_even(std::max(std::min(raw_premium, 0.35 * strike), 0.20), 2);
        const double ask = round_half_even(bid + 0.02 + 0.04 * rng.uniform(), 2);
        const double spot_price = round_half_even(spot * (0.98 + 0.06 * rng.uniform()), 2);

        auto o = make_option(std::string(PARETO_TEST_TICKERS[t]), strike, add_days(today, dte), "put", bid);
        o->delta = delta;
        if (present(0.3)) o->gamma = round_half_even(0.01 + 0.04 * rng.uniform(), 4);
        if (present(0.3)) o->theta = -round_half_even(0.02 + 0.06 * rng.uniform(), 4);
        if (present(0.3)) o->vega = round_half_even(0.05 + 0.15 * rng.uniform(), 4);
        o->implied_volatility = round_half_even(0.15 + 0.25 * rng.uniform(), 4);
        if (present(0.5)) o->open_interest = rng.integer(50, 2000);
        o->dte = dte;
        o->annualized_return = r;
        o->bid = bid;
        o->ask = ask;
        o->spot_price = spot_price;
        // Comes after the quotes and Greeks are filled in. The lookup cannot miss, since the map
        // was built from the same ticker list.
        set_option_figures(*o, &context.at(o->ticker));
        options.push_back(std::move(o));
    }
    return options;
}

std::vector<OptionPtr> get_pareto_test_options() { return get_pareto_test_options(today_local()); }

std::string test_tickers_text() {
    std::string text;
    for (std::string_view t : PARETO_TEST_TICKERS) text += (text.empty() ? "" : ", ") + std::string(t);
    return text;
}

}  // namespace velmora
