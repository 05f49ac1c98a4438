// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The order in which the scan asks TWS for its contracts' market data: one snapshot quote per
// contract, then one open-interest stream. A plain queue with the time passed in: which request
// goes next with the lines that are free, what becomes of a request that TWS refused for want of
// a line (error 101), and when a request has waited long enough.
//
// Snapshots go first while more than OI_LINE_RESERVE lines are free, so that the last contracts'
// snapshots do not leave at the end, where their wait would be idle time; the reserve keeps
// open-interest streams going meanwhile, and below it they go first. A refused request goes to the front again; when the scan held no line at all
// at the refusal, TWS has none to give, and nothing is asked for during LINE_RETRY_SECONDS. A
// snapshot gives up once SNAPSHOT_TIMEOUT seconds have passed since it was first sent (counted
// as without quotes), an open-interest stream after OI_MAX_ATTEMPTS refusals.

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

enum class MarketDataKind { Snapshot, OpenInterest };

struct MarketDataJob {
    std::size_t index = 0;  // the contract's place in the scan
    MarketDataKind kind = MarketDataKind::Snapshot;
    bool operator==(const MarketDataJob&) const = default;
};

inline constexpr double LINE_RETRY_SECONDS = 1.0;
// Lines that snapshots leave to open-interest streams.
inline constexpr int OI_LINE_RESERVE = 20;
// Times an open-interest stream may be refused for want of a line before its contract goes without.
inline constexpr int OI_MAX_ATTEMPTS = 3;

class MarketDataQueue {
public:
    explicit MarketDataQueue(double snapshot_timeout) : snapshot_timeout_(snapshot_timeout) {}

    void add(MarketDataJob job);
    // The job to send now, taken from the queue; nothing while paused, with no line free, or when
    // the queue is empty. The caller reports sent() right after sending it.
    std::optional<MarketDataJob> next(double now, int free_lines);
    void sent(const MarketDataJob& job, double now);
    // TWS refused the job for want of a line. `holding_lines`: the scan had other market data
    // open at the time. Returns false when the job gives up instead of queueing again.
    bool refused(const MarketDataJob& job, double now, bool holding_lines);
    // Snapshots that waited in the queue until their time was up, taken from it.
    std::vector<MarketDataJob> lapsed(double now);

    // When next() or lapsed() may next give something although nothing else changed.
    std::optional<double> wake() const;
    bool empty() const { return open_interest_.empty() && snapshots_.empty(); }
    std::size_t size() const { return open_interest_.size() + snapshots_.size(); }
    std::size_t snapshots_waiting() const { return snapshots_.size(); }
    std::size_t open_interest_waiting() const { return open_interest_.size(); }

private:
    std::deque<MarketDataJob>& queue_of(MarketDataKind kind) {
        return kind == MarketDataKind::Snapshot ? snapshots_ : open_interest_;
    }

    double snapshot_timeout_;
    std::deque<MarketDataJob> open_interest_;
    std::deque<MarketDataJob> snapshots_;
    std::map<std::size_t, double> first_sent_;  // snapshots, by contract
    std::map<std::size_t, int> refusals_;       // open-interest streams, by contract
    double paused_until_ = 0.0;
};

}  // namespace velmora
