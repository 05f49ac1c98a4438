#include "option_ev/path_walk.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "option_ev/vector_math.h"

namespace velmora::ev {

namespace {

// Steps drawn at a time while the rules can still fire: small enough that an early exit wastes
// little, large enough for the vector loops.
constexpr int STEPS_PER_CHUNK = 32;

struct Outcome {
    ExitReason reason;
    int step;
    double S;
    double exit_value;  // slippage included
};

class BlockWalker {
public:
    explicit BlockWalker(const WalkPlan& plan)
        : plan_(plan), paths_(plan.model->walker(plan.S0, plan.seed)), log_K_(std::log(plan.K)) {
        const std::size_t buffer = static_cast<std::size_t>(std::max(plan.n_steps, STEPS_PER_CHUNK));
        logs_.resize(buffer);
        spots_.resize(STEPS_PER_CHUNK);
        moneyness_.resize(STEPS_PER_CHUNK);
        values_.resize(STEPS_PER_CHUNK);
    }

    void walk_block(int block, Results& out) {
        const int first = block * PATHS_PER_BLOCK;
        const int last = std::min(first + PATHS_PER_BLOCK, plan_.n_paths);
        for (int i = first; i < last; ++i) {
            const Outcome o = walk_path(i);
            const double pnl = (plan_.premium - o.exit_value) * CONTRACT_MULTIPLIER - plan_.fees;
            out.pnl[i] = pnl;
            out.reasons[i] = o.reason;
            (*out.exit_steps)[i] = o.step;
            (*out.S_exit)[i] = o.S;
        }
    }

private:
    Outcome walk_path(int path) {
        paths_->start_path(path);
        double last_log = 0.0;
        for (int step = 1; step <= plan_.n_steps;) {
            const bool priced = step <= plan_.n_priced;
            const int len = priced ? std::min(STEPS_PER_CHUNK, plan_.n_priced - step + 1) : plan_.n_steps - step + 1;
            paths_->next_log_prices({logs_.data(), static_cast<std::size_t>(len)});
            last_log = logs_[len - 1];
            if (priced) {
                if (auto event = price_and_check(step, len)) return close(*event);
            }
            step += len;
        }
        return settle(std::exp(last_log));
    }

    std::optional<ExitEvent> price_and_check(int step, int len) {
        const std::size_t n = static_cast<std::size_t>(len);
        exp_into(logs_.data(), spots_.data(), n);
        const std::size_t live = static_cast<std::size_t>(std::clamp(plan_.n_live - step + 1, 0, len));
        const double* logs = logs_.data();
        double* x = moneyness_.data();
#pragma omp simd
        for (std::size_t j = 0; j < live; ++j) x[j] = logs[j] - log_K_;
        const std::size_t at = static_cast<std::size_t>(step - 1);
        bs_live_prices(plan_.kind, x, spots_.data(), plan_.carry.data() + at, plan_.vol_time.data() + at,
                       plan_.inv_denominator.data() + at, plan_.discounted_strike.data() + at, values_.data(), live);
        for (std::size_t j = live; j < n; ++j) values_[j] = intrinsic_value(plan_.kind, spots_[j], plan_.K);
        for (int j = 0; j < len; ++j)
            if (auto event = plan_.rules.check(step + j, spots_[j], values_[j])) return event;
        return std::nullopt;
    }

    Outcome close(const ExitEvent& e) const {
        double value = e.exit_value;
        if (e.reason == ExitReason::STOP) value *= 1.0 + plan_.slippage_stress;
        else if (e.reason == ExitReason::BUYBACK) value *= 1.0 + plan_.slippage_normal;
        return {e.reason, e.step, e.S_exit, value};
    }

    Outcome settle(double S_T) const {
        if (!plan_.settle_by_max_time)
            return {ExitReason::EXPIRY, plan_.n_steps, S_T, intrinsic_value(plan_.kind, S_T, plan_.K)};
        const double model_value =
            BlackScholesPricer{}.price(plan_.kind, {&S_T, 1}, plan_.K, plan_.r, plan_.iv, {&plan_.tau_last, 1})[0];
        return {ExitReason::MAX_TIME, plan_.n_steps, S_T, model_value * (1.0 + plan_.slippage_normal)};
    }

    const WalkPlan& plan_;
    std::unique_ptr<PathWalker> paths_;
    double log_K_;
    std::vector<double> logs_, spots_, moneyness_, values_;
};

}  // namespace

void walk_paths(const WalkPlan& plan, Results& out) {
    const std::size_t n = static_cast<std::size_t>(plan.n_paths);
    out.pnl.assign(n, 0.0);
    out.reasons.assign(n, ExitReason::EXPIRY);
    out.exit_steps.emplace(n, 0);
    out.S_exit.emplace(n, 0.0);
    const int n_blocks = (plan.n_paths + PATHS_PER_BLOCK - 1) / PATHS_PER_BLOCK;

    // Blocks are handed out in order to whichever thread is free; every path writes only its own
    // slots, and its numbers depend only on the seed and its index.
    std::atomic<int> next_block{0};
    std::atomic<bool> failed{false};
    auto stopped = [&] { return plan.stop && plan.stop->load(std::memory_order_relaxed); };
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&] {
        try {
            BlockWalker walker(plan);
            for (int b = next_block++; b < n_blocks && !failed && !stopped(); b = next_block++) walker.walk_block(b, out);
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };

    std::vector<std::jthread> helpers;
    const int threads = std::clamp(plan.workers, 1, std::max(n_blocks, 1));
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads, same results
        }
    }
    work();
    helpers.clear();  // joins
    if (failure) std::rethrow_exception(failure);
    if (stopped()) throw RunStopped();
}

}  // namespace velmora::ev
