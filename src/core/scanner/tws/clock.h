// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time base of the TWS client. All of its waits, time-outs and pacing are given in clock
// seconds; the scale factor says how many real seconds one clock second lasts. The product
// runs at 1.0 (real seconds); tests run the same sequence at e.g. 0.05.

#include <chrono>

namespace velmora::tws {

class Clock {
public:
    explicit Clock(double scale = 1.0);

    // Clock seconds since this clock was made.
    double now() const;
    double scale() const { return scale_; }
    // The real duration of `seconds` clock seconds (0 for negative input).
    std::chrono::nanoseconds real(double seconds) const;

private:
    double scale_;
    std::chrono::steady_clock::time_point origin_;
};

}  // namespace velmora::tws
