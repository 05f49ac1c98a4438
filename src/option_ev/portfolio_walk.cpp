// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/portfolio_walk.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "option_ev/block_threads.h"
#include "option_ev/models.h"
#include "option_ev/path_stream.h"
#include "option_ev/student_t.h"
#include "option_ev/vector_math.h"

namespace velmora::ev {

namespace {

// Paths walked together; changes the work split, never a figure.
constexpr int RISK_PATHS_PER_BLOCK = 512;
// Unsigned twin of the block size, used to size the buffers below.
constexpr std::size_t BLOCK = static_cast<std::size_t>(RISK_PATHS_PER_BLOCK);

// Set apart from the seed itself, which underlying 0 uses.
constexpr std::uint64_t COMMON_DRAW_TAG = 0xC0FFEE5EED0C0DE1ULL;
// Added to the underlying's index before mixing, whereas COMMON_DRAW_TAG is XORed into the seed
// directly.
constexpr std::uint64_t UNDERLYING_TAG = 0x5DEECE66D1B54A32ULL;

// out = a·m + b·z for i < padded(n). With a = 0 and b = 1 the result is z exactly.
VELMORA_VECTOR_CLONES
void mix_innovations(const double* m, const double* z, double a, double b, double* out, std::size_t n) {
    // The loop runs on into the padding, so all three arrays need padded(n) elements; results from
    // index n on carry no meaning.
    const std::size_t count = padded(n);
#pragma omp simd
    for (std::size_t i = 0; i < count; ++i) out[i] = a * m[i] + b * z[i];
}

// Packs the chosen elements densely at the front of `to`, so that the vector loops work without
// gaps: index {0, 3, 4} copies from[0], from[3] and from[4] to to[0..2]. Only the first n indices
// are read, and elements of `to` beyond n keep what an earlier call left there.
template <typename T>
void gather(const T* from, const std::vector<int>& index, std::size_t n, T* to) {
    for (std::size_t k = 0; k < n; ++k) to[k] = from[index[k]];
}

// Walks the paths of one block step by step. A path's underlying moves while some position on it
// is open there; a position is priced on its open paths only, and leaves a path at its exit.
class PortfolioBlockWalker {
public:
    // Keeps references to the plan, the models and the output, which must outlive the walker.
    // Buffers are sized for a full block, so one walker can take any number of blocks in turn. The
    // squared mixing weights add up to 1, which keeps the variance of a single draw: ρ = 0.25
    // gives 0.5 and about 0.866, and two underlyings then share 0.25 of their variance through the
    // common draw.
    PortfolioBlockWalker(const PortfolioWalkPlan& plan, const std::vector<TStudentGBMModel>& models,
                         PortfolioPaths& out)
        : plan_(plan),
          models_(models),
          out_(out),
          mix_common_(std::sqrt(plan.rho)),
          mix_own_(std::sqrt(1.0 - plan.rho)),
          draws_(plan.nu),
          log_S_(plan.underlyings.size(), AlignedVector<double>(padded(BLOCK))),
          streams_(plan.underlyings.size(), AlignedVector<std::uint64_t>(padded(BLOCK))),
          users_(plan.underlyings.size(), std::vector<int>(BLOCK)),
          moving_(BLOCK),
          common_streams_(padded(BLOCK)),
          common_(BLOCK),
          open_(plan.positions.size()),
          index_(BLOCK),
          stream_buf_(padded(BLOCK)),
          m_buf_(padded(BLOCK)),
          z_buf_(padded(BLOCK)),
          x_buf_(padded(BLOCK)),
          log_buf_(padded(BLOCK)),
          S_buf_(padded(BLOCK)),
          V_buf_(padded(BLOCK)) {
        // The longest grid among the positions bounds the step loop; shorter positions drop out on
        // their own.
        for (const auto& p : plan.positions) last_step_ = std::max(last_step_, p.plan.n_steps);
    }

    // Handles paths first to first + n − 1; with 1300 paths, block 2 starts at 1024 and holds the
    // remaining 276. Within a step all prices move before any position is checked, so positions on
    // the same underlying see the same price. The loop ends early once every position is closed on
    // every path of the block.
    void walk_block(int block) {
        const int first = block * RISK_PATHS_PER_BLOCK;
        const std::size_t n = static_cast<std::size_t>(std::min(RISK_PATHS_PER_BLOCK, plan_.n_paths - first));
        _start(first, n);
        for (int step = 1; step <= last_step_; ++step) {
            if (!_move_underlyings(step, n)) break;
            for (std::size_t j = 0; j < plan_.positions.size(); ++j) _step_position(j, step, first);
        }
    }

private:
    // Resets all state per path, since the walker may have finished another block before this one.
    void _start(int first, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // Streams are addressed by the run-wide path number, not by the index within the
            // block; otherwise each block would repeat the same draws.
            const auto path = static_cast<std::uint64_t>(first) + i;
            common_streams_[i] = path_stream(common_draw_seed(plan_.seed), path);
            moving_[i] = 0;
        }
        for (std::size_t u = 0; u < plan_.underlyings.size(); ++u) {
            const std::uint64_t seed = underlying_seed(plan_.seed, u);
            const double log_S0 = std::log(plan_.underlyings[u].S0);
            for (std::size_t i = 0; i < n; ++i) {
                streams_[u][i] = path_stream(seed, static_cast<std::uint64_t>(first) + i);
                log_S_[u][i] = log_S0;
                users_[u][i] = 0;
            }
        }
        for (std::size_t j = 0; j < plan_.positions.size(); ++j) {
            // The list was emptied or shortened by the previous block, and the last block can be
            // smaller than the others.
            open_[j].resize(n);
            for (std::size_t i = 0; i < n; ++i) open_[j][i] = static_cast<int>(i);
            auto& users = users_[plan_.positions[j].underlying];
            for (std::size_t i = 0; i < n; ++i) {
                // Both counters count positions, not underlyings: two positions on one ticker and
                // one on another give users_ of 2 and 1, and moving_ of 3, on each path.
                ++users[i];
                ++moving_[i];
            }
        }
    }

    // Draws the step's innovations and moves every underlying that still carries an open position
    // on a path; false when nothing moves any more.
    bool _move_underlyings(int step, std::size_t n) {
        const auto draw_step = static_cast<std::uint64_t>(step);
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Branch-free selection: the index is written every time, but count advances only when
            // the path is kept, so the next candidate overwrites a rejected one. Counters {2, 0,
            // 1} leave index_ = {0, 2} and count = 2.
            index_[count] = static_cast<int>(i);
            count += moving_[i] > 0;
        }
        if (count == 0) return false;
        gather(common_streams_.data(), index_, count, stream_buf_.data());
        // A draw is addressed by step and stream, so leaving out finished paths does not shift the
        // draws of the others.
        draws_.draw(draw_step, stream_buf_.data(), m_buf_.data(), count);
        // Put back by block-local path, because each underlying below selects its own subset. A
        // path with users on an underlying is also counted in moving_, so the entries read there
        // are from this step; those of finished paths are stale.
        for (std::size_t k = 0; k < count; ++k) common_[static_cast<std::size_t>(index_[k])] = m_buf_[k];

        for (std::size_t u = 0; u < plan_.underlyings.size(); ++u) {
            count = 0;
            for (std::size_t i = 0; i < n; ++i) {
                index_[count] = static_cast<int>(i);
                count += users_[u][i] > 0;
            }
            // With no open position left on it, the underlying stays where it is and costs no
            // draws.
            if (count == 0) continue;
            gather(streams_[u].data(), index_, count, stream_buf_.data());
            draws_.draw(draw_step, stream_buf_.data(), z_buf_.data(), count);
            gather(common_.data(), index_, count, m_buf_.data());
            mix_innovations(m_buf_.data(), z_buf_.data(), mix_common_, mix_own_, x_buf_.data(), count);
            gather(log_S_[u].data(), index_, count, log_buf_.data());
            models_[u].add_log_returns(x_buf_.data(), log_buf_.data(), count);
            // The prices were advanced in the packed buffer and return to their own paths here.
            for (std::size_t k = 0; k < count; ++k) log_S_[u][static_cast<std::size_t>(index_[k])] = log_buf_[k];
        }
        return true;
    }

    // Checks position j on its open paths at `step` and settles the survivors at its last grid point.
    void _step_position(std::size_t j, int step, int first) {
        const RiskPositionPlan& position = plan_.positions[j];
        const PositionPlan& p = position.plan;
        std::vector<int>& open = open_[j];
        // A position whose grid is shorter than the longest one has already been settled by now.
        if (open.empty() || step > p.n_steps) return;
        const double* log_S = log_S_[position.underlying].data();
        // Beyond n_priced no rule can fire, so pricing is skipped, while the price itself keeps
        // moving towards the settlement.
        if (step <= p.n_priced) {
            gather(log_S, open, open.size(), log_buf_.data());
            position_values(p, step, log_buf_.data(), S_buf_.data(), V_buf_.data(), open.size());
            // A cheap vector count comes first; the slower pass path by path runs only at steps
            // where something exits.
            if (count_exits(p, step, V_buf_.data(), open.size()) > 0) _close_exits(j, step, first);
        }
        if (step < p.n_steps || open.empty()) return;
        // Gathered afresh, since _close_exits may have shortened the open list, or this step may
        // not have been priced at all.
        gather(log_S, open, open.size(), log_buf_.data());
        exp_into(log_buf_.data(), S_buf_.data(), open.size());
        for (std::size_t k = 0; k < open.size(); ++k) _record(j, open[k], first, settle_position(p, S_buf_[k]));
        open.clear();
    }

    // Records the paths that exit at `step`, in the buffers' order, and keeps the others open.
    void _close_exits(std::size_t j, int step, int first) {
        const PositionPlan& p = plan_.positions[j].plan;
        std::vector<int>& open = open_[j];
        const auto limits = p.rules.limits_at(step);
        std::size_t kept = 0;
        // V_buf_[k] and S_buf_[k] belong to open[k] as it stood at pricing, so nothing may refill
        // the buffers in between. Survivors are compacted in place; kept never exceeds k, so no
        // unread entry is overwritten.
        for (std::size_t k = 0; k < open.size(); ++k) {
            const double V = V_buf_[k];
            // The limits only preselect; the rules' own check decides and names the reason. A
            // switched-off limit is NaN, for which both comparisons are false.
            if (limits.time_up || V >= limits.stop_at || V <= limits.buyback_at) {
                if (const auto event = p.rules.check(step, S_buf_[k], V)) {
                    _record(j, open[k], first, close_position(p, *event));
                    continue;
                }
            }
            open[kept++] = open[k];
        }
        open.resize(kept);
    }

    // Must run exactly once per position and path, because it also releases the path's counters; a
    // second call would stop the price while other positions still need it. Blocks cover separate
    // path ranges, so walkers sharing out_ write to different elements.
    void _record(std::size_t j, int i, int first, const PositionExit& exit) {
        const RiskPositionPlan& position = plan_.positions[j];
        const auto path = static_cast<std::size_t>(first + i);
        // Fees are already deducted per contract, so they scale with the number of contracts too.
        out_.pnl[j][path] = position.contracts * position_pnl(position.plan, exit);
        out_.reasons[j][path] = exit.reason;
        out_.S_exit[j][path] = exit.S;
        --users_[position.underlying][static_cast<std::size_t>(i)];
        --moving_[static_cast<std::size_t>(i)];
    }

    const PortfolioWalkPlan& plan_;
    const std::vector<TStudentGBMModel>& models_;
    PortfolioPaths& out_;
    const double mix_common_;
    const double mix_own_;
    int last_step_ = 0;
    StudentTDraws draws_;
    // Per underlying and path of the block.
    std::vector<AlignedVector<double>> log_S_;
    std::vector<AlignedVector<std::uint64_t>> streams_;
    std::vector<std::vector<int>> users_;  // open positions on the underlying
    std::vector<int> moving_;              // open positions on any underlying
    AlignedVector<std::uint64_t> common_streams_;
    std::vector<double> common_;  // this step's common draw
    std::vector<std::vector<int>> open_;  // per position: its open paths, block-local
    // Scratch for the vector loops, padded.
    std::vector<int> index_;
    AlignedVector<std::uint64_t> stream_buf_;
    AlignedVector<double> m_buf_, z_buf_, x_buf_, log_buf_, S_buf_, V_buf_;
};

}  // namespace

std::uint64_t underlying_seed(std::uint64_t seed, std::size_t u) {
    return u == 0 ? seed : mix64(seed ^ mix64(static_cast<std::uint64_t>(u) + UNDERLYING_TAG));
}

std::uint64_t common_draw_seed(std::uint64_t seed) { return mix64(seed ^ COMMON_DRAW_TAG); }

PortfolioPaths walk_portfolio(const PortfolioWalkPlan& plan) {
    // Written as a negated range test so that NaN is rejected as well.
    if (!(plan.rho >= 0.0 && plan.rho <= 1.0)) throw std::invalid_argument("the correlation must be from 0 to 1");
    std::vector<TStudentGBMModel> models;
    models.reserve(plan.underlyings.size());
    for (const auto& u : plan.underlyings) models.emplace_back(u.mu, u.sigma, plan.nu, plan.dt);
    for (const auto& p : plan.positions)
        if (p.underlying >= models.size()) throw std::invalid_argument("a position has no underlying");

    PortfolioPaths out;
    // A negative path count is treated as zero, which gives no blocks and empty results per
    // position.
    out.n_paths = std::max(plan.n_paths, 0);
    const auto n = static_cast<std::size_t>(out.n_paths);
    // Sized in full before any block runs, so the walkers only fill in existing elements and
    // nothing is reallocated under them.
    out.pnl.assign(plan.positions.size(), std::vector<double>(n, 0.0));
    out.reasons.assign(plan.positions.size(), std::vector<ExitReason>(n, ExitReason::EXPIRY));
    out.S_exit.assign(plan.positions.size(), std::vector<double>(n, 0.0));

    // Rounds up: 1300 paths give (1300 + 511) / 512 = 3 blocks.
    const int n_blocks = (out.n_paths + RISK_PATHS_PER_BLOCK - 1) / RISK_PATHS_PER_BLOCK;
    // Each call of the factory builds a walker with its own buffers, and the returned function
    // keeps it alive and reuses it for every block it is given.
    run_blocks(n_blocks, plan.workers, plan.stop, [&]() -> BlockWork {
        auto walker = std::make_shared<PortfolioBlockWalker>(plan, models, out);
        return [walker](int block) { walker->walk_block(block); };
    });
    return out;
}

}  // namespace velmora::ev
