// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/model/test_history.h"

#include <cmath>
#include <numbers>

#include "core/model/data_provider.h"
#include "core/support/number_format.h"
#include "core/support/random.h"

namespace velmora {

namespace {

// Where each test ticker's implied volatility hovers (in PARETO_TEST_TICKERS order), within the
// range the test options draw theirs from.
constexpr std::array<double, 6> TEST_IV_BASE = {0.36, 0.26, 0.17, 0.22, 0.21, 0.16};
// Mean reversion per day and daily noise of the log IV.
constexpr double IV_REVERSION = 0.06;
constexpr double IV_NOISE = 0.07;
// Realised volatility of the synthetic prices relative to the IV base: options usually price
// a little more movement than comes.
constexpr double HV_TO_IV = 0.85;
constexpr int IV_DECIMALS = 4;
constexpr int PRICE_DECIMALS = 2;

double normal(Random& rng) {
    const double u1 = rng.uniform(), u2 = rng.uniform();
    return std::sqrt(-2.0 * std::log(1.0 - u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

bool weekday(Date d) {
    const unsigned wd = std::chrono::weekday{std::chrono::sys_days{d}}.c_encoding();
    return wd != 0 && wd != 6;
}

}  // namespace

std::vector<HistoryDay> synthetic_history(std::uint64_t seed, double iv_base, double spot, Date today) {
    std::vector<Date> dates;
    for (Date d = today; dates.size() < static_cast<std::size_t>(IV_HISTORY_DAYS); d = add_days(d, -1))
        if (weekday(d)) dates.insert(dates.begin(), d);

    Random rng(seed);
    const double base = std::log(iv_base);
    const double daily_sigma = HV_TO_IV * iv_base / std::sqrt(TRADING_DAYS_PER_YEAR);
    std::vector<double> ivs, shocks;
    double x = base;
    for (int i = 0; i < IV_HISTORY_DAYS; ++i) {
        x += IV_REVERSION * (base - x) + IV_NOISE * normal(rng);
        ivs.push_back(round_half_even(std::exp(x), IV_DECIMALS));
        shocks.push_back(daily_sigma * normal(rng));
    }
    // Prices walk back from the spot, so that the last close is the spot.
    std::vector<double> closes(IV_HISTORY_DAYS);
    double price = spot;
    for (int i = IV_HISTORY_DAYS - 1; i >= 0; --i) {
        closes[static_cast<std::size_t>(i)] = round_half_even(price, PRICE_DECIMALS);
        price /= std::exp(shocks[static_cast<std::size_t>(i)]);
    }
    const std::vector<std::optional<double>> hvs = rolling_hv30(closes);

    std::vector<HistoryDay> days;
    for (std::size_t i = 0; i < dates.size(); ++i)
        days.push_back({dates[i], ivs[i], closes[i], hvs[i], DAY_SOURCE_TEST});
    return days;
}

std::vector<HistoryDay> test_history(const std::string& ticker, Date today) {
    std::size_t t = 0;
    while (t < PARETO_TEST_TICKERS.size() && PARETO_TEST_TICKERS[t] != ticker) ++t;
    if (t == PARETO_TEST_TICKERS.size()) return {};
    return synthetic_history(TEST_DATA_SEED + 1 + t, TEST_IV_BASE[t], TICKER_SPOT_BASE[t], today);
}

TickerVolatility test_ticker_volatility(const std::string& ticker, Date today) {
    return ticker_volatility(ticker, test_history(ticker, today), std::nullopt, HISTORY_SOURCE_TEST);
}

std::vector<TickerVolatility> test_tickers_volatility(Date today) {
    std::vector<TickerVolatility> out;
    for (std::string_view t : PARETO_TEST_TICKERS) out.push_back(test_ticker_volatility(std::string(t), today));
    return out;
}

}  // namespace velmora
