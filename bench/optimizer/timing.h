// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Median wall time of repeated calls, after one warm-up call.

#include <algorithm>
#include <chrono>
#include <vector>

namespace velmora::bench {

template <typename F>
double median_ms(F&& run, int repeats) {
    run();
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace velmora::bench
