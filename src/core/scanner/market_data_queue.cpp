// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/market_data_queue.h"

#include <algorithm>

namespace velmora {

// Keeps the waiting jobs in one deque per kind. The caller takes a job with next(), reports it
// with sent(), and returns it through refused() when TWS had no line for it. Snapshots give up by
// the time kept in first_sent_, open-interest streams by the count in refusals_, so the times
// passed in must all come from one clock.
void MarketDataQueue::add(MarketDataJob job) { queue_of(job.kind).push_back(job); }

std::optional<MarketDataJob> MarketDataQueue::next(double now, int free_lines) {
    if (now < paused_until_ || free_lines <= 0) return std::nullopt;
    const bool snapshots_first = free_lines > OI_LINE_RESERVE;
    // With 20 free lines open interest is tried first, with 21 snapshots; the second queue serves
    // when the first is empty.
    std::deque<MarketDataJob>* order[] = {&open_interest_, &snapshots_};
    if (snapshots_first) std::swap(order[0], order[1]);
    for (std::deque<MarketDataJob>* q : order) {
        if (q->empty()) continue;
        const MarketDataJob job = q->front();
        q->pop_front();
        return job;
    }
    return std::nullopt;
}

void MarketDataQueue::sent(const MarketDataJob& job, double now) {
    // emplace keeps an existing entry, so sending again after a refusal does not extend the
    // deadline.
    if (job.kind == MarketDataKind::Snapshot) first_sent_.emplace(job.index, now);
}

bool MarketDataQueue::refused(const MarketDataJob& job, double now, bool holding_lines) {
    // The count rises before the test, so the third refusal gives up and a stream is queued again
    // at most twice.
    if (job.kind == MarketDataKind::OpenInterest && ++refusals_[job.index] >= OI_MAX_ATTEMPTS) return false;
    if (job.kind == MarketDataKind::Snapshot) {
        const auto first = first_sent_.find(job.index);
        if (first != first_sent_.end() && now >= first->second + snapshot_timeout_) return false;
    }
    queue_of(job.kind).push_front(job);
    if (!holding_lines) paused_until_ = std::max(paused_until_, now + LINE_RETRY_SECONDS);
    return true;
}

std::vector<MarketDataJob> MarketDataQueue::lapsed(double now) {
    std::vector<MarketDataJob> out;
    for (auto it = snapshots_.begin(); it != snapshots_.end();) {
        // A snapshot that was never sent has no entry and stays, however long it has waited.
        const auto first = first_sent_.find(it->index);
        if (first != first_sent_.end() && now >= first->second + snapshot_timeout_) {
            out.push_back(*it);
            it = snapshots_.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

std::optional<double> MarketDataQueue::wake() const {
    std::optional<double> at;
    if (!empty() && paused_until_ > 0.0) at = paused_until_;
    for (const MarketDataJob& job : snapshots_)
        if (const auto first = first_sent_.find(job.index); first != first_sent_.end()) {
            const double give_up = first->second + snapshot_timeout_;
            if (!at || give_up < *at) at = give_up;
        }
    return at;
}

}  // namespace velmora
