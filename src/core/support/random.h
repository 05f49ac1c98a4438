// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small seeded generator with the draws the program needs. Every caller owns its own
// instance, so equal seeds give equal streams on any thread.

#include <cstdint>
#include <random>

namespace velmora {

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // Uniform on [0, 1) with 53 random bits.
    double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

    // Uniform whole number in [lo, hi], both inclusive, without modulo bias.
    std::int64_t integer(std::int64_t lo, std::int64_t hi) {
        std::uniform_int_distribution<std::int64_t> dist(lo, hi);
        return dist(engine_);
    }

    std::mt19937_64& engine() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace velmora
