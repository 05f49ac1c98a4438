// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counter-based random numbers: every price path has its own SplitMix64 stream (Steele, Lea and
// Flood 2014), and the numbers a path uses at a step sit at fixed positions of that stream. A
// draw is therefore a pure function of (seed, path, step, attempt): paths can be drawn in any
// grouping and order, closed paths simply stop drawing, and no thread or block boundary changes
// a number.

#include <bit>
#include <cstdint>

namespace velmora::ev {

inline constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ULL;

// Positions of one step's numbers: two uniforms per attempt, attempts of all steps laid out
// after one another, so steps below this count never share a position.
inline constexpr std::uint64_t STEPS_PER_ATTEMPT = 1ULL << 24;

// The SplitMix64 output function (Stafford's variant 13).
constexpr std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The stream of path `path` in the run with seed `seed`. The pair is hashed first, so that
// neighbouring paths or seeds start far apart.
constexpr std::uint64_t path_stream(std::uint64_t seed, std::uint64_t path) {
    // Keeps path 0 of seed 0 away from the all-zero input of the hash.
    constexpr std::uint64_t STREAM_OFFSET = 0x632BE59BD9B4E019ULL;
    return mix64(mix64(seed + GOLDEN_GAMMA) ^ mix64(path + STREAM_OFFSET));
}

// Position of the first of the two uniforms of attempt `attempt` at step `step`.
constexpr std::uint64_t draw_position(std::uint64_t step, std::uint64_t attempt) {
    return 2 * (attempt * STEPS_PER_ATTEMPT + step);
}

// 64 random bits at `position` of `stream`.
constexpr std::uint64_t stream_bits(std::uint64_t stream, std::uint64_t position) {
    return mix64(stream + position * GOLDEN_GAMMA);
}

// Uniform on [-1, 1) with 52 random bits, built from the bit pattern (a vector loop has no
// 64-bit integer to double conversion before AVX-512).
inline double symmetric_unit(std::uint64_t bits) {
    return std::bit_cast<double>((bits >> 12) | 0x4000000000000000ULL) - 3.0;
}

}  // namespace velmora::ev
