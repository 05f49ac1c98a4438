// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/quick_optimization.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "core/model/optimizer.h"
#include "core/portfolio/portfolio_optimizer.h"

namespace velmora {

namespace {

// Stands for a criterion whose values are all equal.
constexpr double EQUAL_VALUES_NORMALIZED = 0.5;

// Starts inverted, so the first value added sets both ends. An empty or single-valued range takes
// the equal-values branch, which also avoids dividing by 0. In a range from 0.1 to 0.5, the value
// 0.2 normalizes to 0.25.
struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    double normalize(double v) const { return hi > lo ? (v - lo) / (hi - lo) : EQUAL_VALUES_NORMALIZED; }
};

}  // namespace

OptimizationSettings quick_optimization_settings(double capital) {
    // Fields not assigned below, such as the seed, keep the defaults of OptimizationSettings.
    OptimizationSettings s;
    s.margin = capital;
    s.min_capital = QUICK_MIN_CAPITAL_SHARE * capital;
    s.fee_per_contract = QUICK_FEE_PER_CONTRACT;
    s.delta_min = QUICK_DELTA_MIN;
    s.delta_max = QUICK_DELTA_MAX;
    s.min_contracts = QUICK_MIN_CONTRACTS;
    s.min_underlyings = QUICK_MIN_UNDERLYINGS;
    // Equal to the margin, so this limit alone does not force the capital to be spread over
    // several tickers.
    s.max_invest_per_underlying = capital;
    s.pop_size = QUICK_POP_SIZE;
    s.n_gen = QUICK_N_GEN;
    return s;
}

// Works in two passes, because normalizing a value needs the finished range over the whole front.
// The weights arrive by value, so normalizing them leaves the caller's untouched.
std::vector<QuickPlace> score_front_one(const std::vector<OptimizedPortfolioPtr>& portfolios, TopsisWeights weights) {
    weights.normalize();
    std::vector<QuickPlace> places;
    Range returns, probabilities, enus;
    for (const auto& p : front_one(portfolios)) {
        QuickPlace place;
        place.portfolio = p;
        place.profit_probability = portfolio_profit_probability(p->positions);
        place.enu = calculate_effective_number_of_underlyings(*p);
        returns.add(p->annualized_return_on_capital);
        probabilities.add(place.profit_probability);
        enus.add(place.enu);
        places.push_back(std::move(place));
    }
    const double wr = weights.return_weight, wp = weights.profit_probability_weight, wd = weights.diversification_weight;
    for (auto& place : places) {
        const double nr = returns.normalize(place.portfolio->annualized_return_on_capital);
        const double np = probabilities.normalize(place.profit_probability);
        const double nd = enus.normalize(place.enu);
        // Weighted distance to the ideal point, where all three criteria are 1; the next one is
        // the distance to the worst point, where all are 0. With equal weights and normalized
        // values 1, 1 and 0, plus is about 0.577 and minus about 0.816, which gives a score of
        // about 0.586.
        const double plus = std::sqrt(wr * (1 - nr) * (1 - nr) + wp * (1 - np) * (1 - np) + wd * (1 - nd) * (1 - nd));
        const double minus = std::sqrt(wr * nr * nr + wp * np * np + wd * nd * nd);
        place.normalized_return = nr;
        place.normalized_profit_probability = np;
        place.normalized_diversification = nd;
        // Both distances vanish when all weights are 0, and the guard then avoids 0 / 0.
        place.score = plus + minus > 0.0 ? minus / (plus + minus) : 0.0;
    }
    std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    return places;
}

std::vector<QuickPlace> quick_best_places(const std::vector<OptimizedPortfolioPtr>& portfolios,
                                         const TopsisWeights& weights) {
    std::vector<QuickPlace> places = score_front_one(portfolios, weights);
    // Only ever shrinks the list. Resizing without the check would pad a shorter one with default
    // places whose portfolio is null.
    if (places.size() > QUICK_PLACES) places.resize(QUICK_PLACES);
    return places;
}

CapitalReading read_quick_capital(const QString& text, NumberConvention convention) {
    if (text.trimmed().isEmpty()) return {std::nullopt, CapitalProblem::Empty};
    const std::optional<TypedAmount> amount = read_typed_amount(text, convention);
    if (!amount) return {std::nullopt, CapitalProblem::NotANumber};
    // Written as a negation, so a NaN would be refused here as well.
    if (!(amount->value > 0.0)) return {std::nullopt, CapitalProblem::NotPositive};
    if (amount->value > QUICK_MAX_CAPITAL) return {std::nullopt, CapitalProblem::AboveMaximum};
    return {amount->value, std::nullopt};
}

QuickOptimizationResult run_quick_optimization(const Portfolio& options, double capital, const TopsisWeights& weights,
                                               const std::atomic<bool>* cancel) {
    const OptimizationSettings settings = quick_optimization_settings(capital);
    OptimizationResult run = optimize_portfolio(options, settings, cancel);
    QuickOptimizationResult out;
    if (run.error) {
        out.error = std::move(run.error);
        return out;
    }
    // Moved before the two calls below, which read the portfolios from out; run.portfolios must
    // not be used after this.
    out.portfolios = std::move(run.portfolios);
    out.settings = settings;
    out.recommendation = recommend_front_one(out.portfolios, weights);
    out.best = quick_best_places(out.portfolios, weights);
    return out;
}

// Identity is decided by the option's values, not by its pointer, so separate records of the same
// contract merge and the first one seen is kept. Portfolios using A and B, then B and C, give A,
// B, C.
PortfolioPtr quick_working_set(const std::vector<OptimizedPortfolioPtr>& portfolios) {
    auto set = std::make_shared<Portfolio>();
    std::set<std::tuple<std::string, Date, double, std::string>> seen;
    for (const auto& p : portfolios)
        for (const auto& position : p->positions) {
            const Option& o = *position->option;
            // The strike takes part as an exact double, so even a tiny difference makes a separate
            // option.
            if (seen.insert({o.ticker, o.expiry, o.strike, o.option_type}).second)
                set->positions.push_back(make_position(position->option, 1, false));
        }
    // Must follow the loops, since whether a position is on the front depends on the complete set.
    compute_pareto_front(*set);
    return set;
}

}  // namespace velmora
