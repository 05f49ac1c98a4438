// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/block_threads.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "option_ev/engine.h"

namespace velmora::ev {

// Walks numbered blocks on the calling thread and up to workers − 1 helpers, all running the same
// loop over one shared counter. The first exception is kept under a mutex and makes the other
// threads quit before their next block. It is rethrown only after the helpers are joined, and it
// takes precedence over a stop request.
void run_blocks(int n_blocks, int workers, const std::atomic<bool>* stop,
                const std::function<BlockWork()>& make_walker) {
    // Blocks go out in order to whichever thread is free; every path writes only its own slots.
    std::atomic<int> next_block{0};
    std::atomic<bool> failed{false};
    auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto work = [&] {
        try {
            const BlockWork walk = make_walker();
            for (int b = next_block++; b < n_blocks && !failed && !stopped(); b = next_block++) walk(b);
        } catch (...) {
            std::lock_guard lock(failure_mutex);
            if (!failure) failure = std::current_exception();
            failed = true;
        }
    };

    // Declared after everything work refers to, so an exception leaving this function joins the
    // threads before those variables go away.
    std::vector<std::jthread> helpers;
    // 8 workers for 3 blocks gives 3 threads, and 0 blocks still gives 1.
    const int threads = std::clamp(workers, 1, std::max(n_blocks, 1));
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
