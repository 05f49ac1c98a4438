// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Private to the engine: blocks of paths handed out in order to a few threads. A block's figures
// depend only on the seed and the paths in it, so how many threads take part changes the work
// split, never a figure.

#include <atomic>
#include <functional>

namespace velmora::ev {

// A thread's own walker: walks one block of paths. Not shared between threads.
using BlockWork = std::function<void(int block)>;

// Walks blocks 0 .. n_blocks − 1 on up to `workers` threads, the calling thread among them; each
// thread first makes its walker with make_walker(). The first failure of any thread ends the run
// and is rethrown here; a set `stop` flag is checked between blocks and ends the run with
// RunStopped. Fewer threads than asked for (the system refusing one) give the same results.
void run_blocks(int n_blocks, int workers, const std::atomic<bool>* stop,
                const std::function<BlockWork()>& make_walker);

}  // namespace velmora::ev
