// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/path_walk.h"

#include <algorithm>
#include <memory>

#include "option_ev/block_threads.h"
#include "option_ev/path_stream.h"
#include "option_ev/vector_math.h"

namespace velmora::ev {

namespace {

// Walks the paths of a block together, one step at a time: all open paths draw their step,
// are priced in one vector pass and checked; paths that exit leave the open set, so later steps
// draw and price only the rest.
class BlockWalker {
public:
    // Buffers are sized for a full block and reused from one block to the next. The plan and its
    // position are held by reference and must outlive the walker.
    explicit BlockWalker(const WalkPlan& plan)
        : plan_(plan),
          position_(*plan.position),
          stepper_(plan.model->stepper()),
          log_S0_(std::log(plan.S0)),
          index_(padded(PATHS_PER_BLOCK)),
          streams_(padded(PATHS_PER_BLOCK)),
          log_S_(padded(PATHS_PER_BLOCK)),
          S_(padded(PATHS_PER_BLOCK)),
          V_(padded(PATHS_PER_BLOCK)) {}

    void walk_block(int block, Results& out) {
        const int first = block * PATHS_PER_BLOCK;
        // The last block may be short: with 1000 paths, block 1 starts at 512 and holds 488.
        std::size_t open = static_cast<std::size_t>(std::min(PATHS_PER_BLOCK, plan_.n_paths - first));
        for (std::size_t i = 0; i < open; ++i) {
            index_[i] = first + static_cast<int>(i);
            streams_[i] = path_stream(plan_.seed, static_cast<std::uint64_t>(index_[i]));
            log_S_[i] = log_S0_;
        }
        int step = 1;
        // The step counter outlives this loop, because the paths still open continue from exactly
        // that step below.
        for (; step <= position_.n_priced && open > 0; ++step) {
            stepper_->advance(step, streams_.data(), log_S_.data(), open);
            position_values(position_, step, log_S_.data(), S_.data(), V_.data(), open);
            // Counting first spares the packing pass on steps where no path exits.
            if (count_exits(position_, step, V_.data(), open) > 0) open = close_exits(step, open, out);
        }
        if (open == 0) return;
        // Steps after n_priced have no exit check, so the paths only move. Skipping the moves
        // would settle them at the price of an earlier step.
        for (; step <= position_.n_steps; ++step) stepper_->advance(step, streams_.data(), log_S_.data(), open);
        exp_into(log_S_.data(), S_.data(), open);
        for (std::size_t i = 0; i < open; ++i) record(index_[i], settle_position(position_, S_[i]), out);
    }

private:
    // Records the paths that exit at `step` and packs the others to the front; returns how many stay open.
    std::size_t close_exits(int step, std::size_t open, Results& out) {
        const auto limits = position_.rules.limits_at(step);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < open; ++i) {
            // A quick screen against the limits of this step. The rules' own check decides, and a
            // path it does not confirm stays open.
            const bool fires = limits.time_up || V_[i] >= limits.stop_at || V_[i] <= limits.buyback_at;
            if (fires) {
                if (const auto event = position_.rules.check(step, S_[i], V_[i])) {
                    record(index_[i], close_position(position_, *event), out);
                    continue;
                }
            }
            // Packing in place works because kept never exceeds i, so no unread slot is
            // overwritten. If slot 1 of 4 exits, slots 0, 2 and 3 become 0, 1 and 2. S_ and V_ are
            // not packed, since they are computed afresh from log_S_ before their next use.
            index_[kept] = index_[i];
            streams_[kept] = streams_[i];
            log_S_[kept] = log_S_[i];
            ++kept;
        }
        return kept;
    }

    // Writes only the elements of its own path, so blocks on different threads never touch the
    // same element. The vectors must already have their full length.
    void record(int path, const PositionExit& exit, Results& out) const {
        const std::size_t i = static_cast<std::size_t>(path);
        out.pnl[i] = position_pnl(position_, exit);
        out.reasons[i] = exit.reason;
        (*out.exit_steps)[i] = exit.step;
        (*out.S_exit)[i] = exit.S;
    }

    const WalkPlan& plan_;
    const PositionPlan& position_;
    std::unique_ptr<PathStepper> stepper_;
    double log_S0_;
    // Slot i of index_, streams_ and log_S_ describes the same path, and index_ holds its number
    // in the run. Only the first `open` slots are live.
    std::vector<int> index_;
    AlignedVector<std::uint64_t> streams_;
    AlignedVector<double> log_S_, S_, V_;
};

}  // namespace

void walk_paths(const WalkPlan& plan, Results& out) {
    const std::size_t n = static_cast<std::size_t>(plan.n_paths);
    out.pnl.assign(n, 0.0);
    out.reasons.assign(n, ExitReason::EXPIRY);
    // Engages the optionals that record dereferences, and sizes them before any thread starts,
    // since a later resize would move memory being written.
    out.exit_steps.emplace(n, 0);
    out.S_exit.emplace(n, 0.0);
    // Rounds up, so a partial block counts: (1000 + 511) / 512 = 2.
    const int n_blocks = (plan.n_paths + PATHS_PER_BLOCK - 1) / PATHS_PER_BLOCK;
    run_blocks(n_blocks, plan.workers, plan.stop, [&]() -> BlockWork {
        // Each call of the factory builds a separate walker, because the stepper and buffers
        // change during a walk. The returned function shares ownership and keeps it alive.
        auto walker = std::make_shared<BlockWalker>(plan);
        return [walker, &out](int block) { walker->walk_block(block, out); };
    });
}

}  // namespace velmora::ev
