// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/scanner/tws/clock.h"

#include <stdexcept>

namespace velmora::tws {

// Converts between real and clock seconds: now() divides by the scale and real() multiplies, so at
// 0.05 a wait of 2 clock seconds lasts 0.1 real seconds.
Clock::Clock(double scale) : scale_(scale), origin_(std::chrono::steady_clock::now()) {
    // Written as a negation so that NaN is rejected too.
    if (!(scale > 0.0)) throw std::invalid_argument("clock scale must be greater than 0");
}

double Clock::now() const {
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - origin_;
    return real.count() / scale_;
}

std::chrono::nanoseconds Clock::real(double seconds) const {
    if (!(seconds > 0.0)) return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{static_cast<long long>(seconds * scale_ * 1e9)};
}

}  // namespace velmora::tws
