#pragma once
// Private to the engine. A small, fast generator (xoshiro256++) with one independent stream per
// price path: the stream of path i depends only on the run's seed and i, so a path comes out
// the same whichever block or thread draws it.

#include <cstdint>

namespace velmora::ev {

class PathRandom {
public:
    PathRandom(std::uint64_t run_seed, std::uint64_t path_index) {
        // Hash the pair first, then expand with splitmix64: neighbouring paths share no state words.
        std::uint64_t key = splitmix(splitmix(run_seed) ^ splitmix(path_index + STREAM_OFFSET));
        for (auto& word : state_) word = next_splitmix(key);
    }

    std::uint64_t next() {
        const std::uint64_t result = rotl(state_[0] + state_[3], 23) + state_[0];
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = rotl(state_[3], 45);
        return result;
    }

    // Uniform on [-1, 1) with 53 random bits.
    double symmetric() { return static_cast<double>(next() >> 11) * 0x1.0p-52 - 1.0; }

private:
    static constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ULL;
    // Keeps path 0 of seed 0 away from the all-zero input of the hash.
    static constexpr std::uint64_t STREAM_OFFSET = 0x632BE59BD9B4E019ULL;

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t splitmix(std::uint64_t z) {
        z += GOLDEN_GAMMA;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    static std::uint64_t next_splitmix(std::uint64_t& x) {
        const std::uint64_t out = splitmix(x);
        x += GOLDEN_GAMMA;
        return out;
    }

    std::uint64_t state_[4];
};

}  // namespace velmora::ev
