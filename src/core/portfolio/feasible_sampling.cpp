// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/portfolio/feasible_sampling.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "core/portfolio/portfolio_problem.h"

namespace velmora {

namespace {

// Share of attempts that use the ticker-based construction; the rest take a random subset.
constexpr double TICKER_CONSTRUCTION_SHARE = 0.7;
// Limits the work when few candidates pass: 80 samples allow at most 800 attempts before sample()
// fills the remaining rows another way.
constexpr std::size_t ATTEMPTS_PER_SAMPLE = 10;
// The ticker-based construction picks min_underlyings plus 0, 1 or 2 tickers.
constexpr int MAX_EXTRA_TICKERS = 2;
// Capital target: at least this share of the margin.
constexpr double TARGET_MARGIN_SHARE = 0.05;
// The ticker loop stops once the capital reaches this share of the margin.
constexpr double FULL_MARGIN_SHARE = 0.95;
// A random subset holds min_contracts up to min_contracts + 4 options.
constexpr int SUBSET_SIZE_SPAN = 5;
// Leaves room above the margin, because the repair may add a single contract that costs more than
// what is left. A margin of 50000 admits a capital of up to about 55000.
constexpr double BASIC_FEASIBLE_MARGIN_FACTOR = 1.1;
// Bound of an option without a positive cost (never a usable option).
constexpr int NON_POSITIVE_COST_BOUND = 10;

// The whole part, towards zero.
double whole(double v) { return std::trunc(v); }

// Callers count on both ends being possible, for example 0 to size - 1 for an index.
long long draw(Random& rng, long long lo, long long hi) { return rng.integer(lo, hi); }

// Fisher-Yates from the back: each step swaps the last open slot with a drawn one at or before it.
// Vectors of zero or one element use no draws.
void shuffle(std::vector<std::size_t>& v, Random& rng) {
    for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[static_cast<std::size_t>(draw(rng, 0, static_cast<long long>(i) - 1))]);
}

// k distinct numbers of 0..n-1 in the order they were drawn.
std::vector<std::size_t> choose_distinct(std::size_t n, long long k, Random& rng) {
    std::vector<std::size_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i;
    // Asking for more than n yields all n numbers, and a negative k yields none.
    const std::size_t take = static_cast<std::size_t>(std::clamp<long long>(k, 0, static_cast<long long>(n)));
    // A partial shuffle: each step fixes slot i from the numbers not yet taken, so no number can
    // appear twice.
    for (std::size_t i = 0; i < take; ++i)
        std::swap(v[i], v[static_cast<std::size_t>(draw(rng, static_cast<long long>(i), static_cast<long long>(n) - 1))]);
    v.resize(take);
    return v;
}

// Lists the options that hold contracts, or with `false` those that hold none, in index order.
std::vector<std::size_t> indices_where(std::span<const double> x, bool with_contracts) {
    std::vector<std::size_t> out;
    for (std::size_t j = 0; j < x.size(); ++j)
        if ((x[j] > 0.0) == with_contracts) out.push_back(j);
    return out;
}

}  // namespace

// Builds cost_ and upper_ in step with the positions, so index j means the same option in both, in
// ticker_groups_ and in a sample's columns.
FeasiblePortfolioSampling::FeasiblePortfolioSampling(const std::vector<PositionPtr>& positions,
                                                     const OptimizationSettings& settings)
    : settings_(settings) {
    std::unordered_map<std::string, std::size_t> group_of;
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const Option& o = *positions[j]->option;
        const double cost = contract_cost(o);
        cost_.push_back(cost);
        // The constructions and the raising step of the repair skip options without a positive
        // cost, so this bound matters only for the uniform draws at the end of sample().
        upper_.push_back(cost > 0.0 ? contract_upper_bound(cost, settings.margin) : NON_POSITIVE_COST_BOUND);
        // A known ticker keeps its group number and the proposed one is dropped. Tickers A, B, A
        // give the groups {0, 2} and {1}, numbered by first appearance rather than by hash order,
        // so that a draw picks the same ticker each time.
        const auto [it, added] = group_of.emplace(o.ticker, ticker_groups_.size());
        if (added) ticker_groups_.emplace_back();
        ticker_groups_[it->second].push_back(j);
    }
}

double FeasiblePortfolioSampling::_capital(std::span<const double> x) const {
    double capital = 0.0;
    for (std::size_t j = 0; j < x.size(); ++j) capital += x[j] * cost_[j];
    return capital;
}

nsga2::Matrix FeasiblePortfolioSampling::sample(std::size_t n_samples) const {
    // A fresh generator per call makes the result independent of earlier calls. Construction and
    // repair share it, so an added or removed draw changes all later candidates.
    Random rng(settings_.seed);
    const std::size_t n = cost_.size();
    nsga2::Matrix out(n_samples, n, 0.0);
    std::size_t valid = 0;
    std::vector<double> x(n);
    for (std::size_t attempt = 0; attempt < ATTEMPTS_PER_SAMPLE * n_samples && valid < n_samples; ++attempt) {
        std::fill(x.begin(), x.end(), 0.0);
        if (rng.uniform() < TICKER_CONSTRUCTION_SHARE) {
            // Giving up still uses one attempt, so this loop ends even when no candidate can be
            // built.
            if (!_build_from_tickers(x, rng)) continue;
        } else {
            _build_from_random_subset(x, rng);
        }
        const std::vector<double> repaired = _repair_solution(x, rng);
        // `valid` advances only for an accepted candidate, which keeps the filled rows contiguous.
        if (_is_basic_feasible(repaired)) std::copy(repaired.begin(), repaired.end(), out.row(valid++));
    }
    // Fills the rows still open with uniform counts. These are repaired but not checked, so the
    // matrix is complete even if no attempt succeeded.
    for (; valid < n_samples; ++valid) {
        for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<double>(draw(rng, 0, upper_[j]));
        const std::vector<double> repaired = _repair_solution(x, rng);
        std::copy(repaired.begin(), repaired.end(), out.row(valid));
    }
    return out;
}

bool FeasiblePortfolioSampling::_build_from_tickers(std::vector<double>& x, Random& rng) const {
    const auto tickers = static_cast<long long>(ticker_groups_.size());
    if (tickers < settings_.min_underlyings) return false;
    // With min_underlyings = 2 this asks for 2 to 4 tickers, or fewer if there are not that many.
    const long long k = std::min<long long>(settings_.min_underlyings + draw(rng, 0, MAX_EXTRA_TICKERS), tickers);
    const auto chosen = choose_distinct(ticker_groups_.size(), k, rng);

    double capital = 0.0;
    const double target = std::max(settings_.min_capital, TARGET_MARGIN_SHARE * settings_.margin);
    long long added = 0;
    for (std::size_t t : chosen) {
        const auto& group = ticker_groups_[t];
        const std::size_t j = group[static_cast<std::size_t>(draw(rng, 0, static_cast<long long>(group.size()) - 1))];
        const double c = cost_[j];
        if (!(c > 0.0)) continue;
        // The tightest of three limits. At a cost of 400, with 15000 per ticker and 48000 of
        // margin left, they are upper_[j], 37 and 120. A limit below one contract skips the
        // ticker.
        const double limit = std::min({double(upper_[j]), whole(settings_.max_invest_per_underlying / c),
                                       whole((settings_.margin - capital) / c)});
        if (!(limit > 0.0)) continue;
        // Below the target, take just enough to pass it: a target of 2500 at a cost of 400 gives 6
        // + 1 = 7 contracts, or 2800. Once it is reached, the count is random within the limit.
        const long long count = capital < target
                                    ? static_cast<long long>(std::min(std::max(1.0, whole((target - capital) / c) + 1.0), limit))
                                    : draw(rng, 1, static_cast<long long>(limit));
        x[j] = static_cast<double>(count);
        capital += static_cast<double>(count) * c;
        added += count;
        if (capital >= FULL_MARGIN_SHARE * settings_.margin) break;
    }
    if (added < settings_.min_contracts) _top_up_contracts(x, capital, added, rng);
    return true;
}

// Continues the caller's running totals through `capital` and `added`. Only empty options are
// used, so counts already chosen stay as they are.
void FeasiblePortfolioSampling::_top_up_contracts(std::vector<double>& x, double& capital, long long& added,
                                                  Random& rng) const {
    auto empty = indices_where(x, false);
    shuffle(empty, rng);
    for (std::size_t j : empty) {
        if (added >= settings_.min_contracts) break;
        const double c = cost_[j];
        if (!(c > 0.0)) continue;
        const double remaining = settings_.margin - capital;
        if (!(remaining > 0.0)) break;
        // Allows one contract even when it costs more than the remaining margin;
        // _repair_solution() then brings the capital back down.
        const double limit = std::min(double(upper_[j]), std::max(1.0, whole(remaining / c)));
        // Never draws more than the contracts still lacking, so the top-up cannot overshoot
        // min_contracts.
        const long long count = draw(rng, 1, std::min(static_cast<long long>(limit), settings_.min_contracts - added));
        x[j] = static_cast<double>(count);
        capital += static_cast<double>(count) * c;
        added += count;
    }
}

void FeasiblePortfolioSampling::_build_from_random_subset(std::vector<double>& x, Random& rng) const {
    const long long n = static_cast<long long>(cost_.size());
    const long long low = settings_.min_contracts;
    // The upper end is exclusive: 20 options and min_contracts = 3 give subsets of 3 to 7, while 5
    // options give 3 or 4.
    const long long high = std::min<long long>(n, low + SUBSET_SIZE_SPAN);
    if (high <= low) throw SamplingError({MessageCode::OptSamplingImpossible, {{"count", n}, {"min_contracts", low}}});
    const auto chosen = choose_distinct(cost_.size(), draw(rng, low, high - 1), rng);
    double capital = 0.0;
    for (std::size_t j : chosen) {
        const double c = cost_[j];
        if (!(c > 0.0)) continue;
        const double remaining = settings_.margin - capital;
        if (!(remaining > 0.0)) break;
        const double limit = std::min(double(upper_[j]), std::max(1.0, whole(remaining / c)));
        const long long count = draw(rng, 1, static_cast<long long>(limit));
        x[j] = static_cast<double>(count);
        capital += static_cast<double>(count) * c;
    }
}

// One pass of three steps whose order matters: a later step can disturb an earlier one, as when
// the ticker limit takes capital away again after the minimum was reached.
std::vector<double> FeasiblePortfolioSampling::_repair_solution(std::span<const double> x, Random& generator) const {
    std::vector<double> y(x.begin(), x.end());
    double capital = _capital(y);

    if (capital > settings_.margin) {
        auto held = indices_where(y, true);
        shuffle(held, generator);
        for (std::size_t j : held) {
            // Empties one option contract by contract before touching the next, and stops as soon
            // as the capital fits.
            while (y[j] > 0.0 && capital > settings_.margin) {
                y[j] -= 1.0;
                capital -= cost_[j];
            }
            if (capital <= settings_.margin) break;
        }
    }

    if (capital < settings_.min_capital) {
        auto empty = indices_where(y, false);
        shuffle(empty, generator);
        for (std::size_t j : empty) {
            const double c = cost_[j];
            if (!(c > 0.0)) continue;
            // The extra contract makes up for the truncation: 1000 missing at a cost of 400 needs
            // 2 + 1 = 3.
            const double needed = whole((settings_.min_capital - capital) / c) + 1.0;
            const double limit = std::min(double(upper_[j]), std::max(1.0, whole((settings_.margin - capital) / c)));
            y[j] = std::min(needed, limit);
            capital += y[j] * c;
            if (capital >= settings_.min_capital) break;
        }
    }

    for (const auto& group : ticker_groups_) {
        double group_capital = 0.0;
        for (std::size_t j : group) group_capital += y[j] * cost_[j];
        if (!(group_capital > settings_.max_invest_per_underlying)) continue;
        // The cap applies to each option by itself: with a limit of 15000 and a cost of 400, a
        // holding of 40 drops to 37.
        for (std::size_t j : group)
            if (y[j] > 0.0 && cost_[j] > 0.0) y[j] = std::min(y[j], std::max(0.0, whole(settings_.max_invest_per_underlying / cost_[j])));
    }
    return y;
}

bool FeasiblePortfolioSampling::_is_basic_feasible(std::span<const double> x) const {
    double contracts = 0.0;
    for (double v : x) contracts += v;
    // Needed after the repair, which can take away the last contract.
    return contracts >= 1.0 && _capital(x) <= BASIC_FEASIBLE_MARGIN_FACTOR * settings_.margin;
}

}  // namespace velmora
