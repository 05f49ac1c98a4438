// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Selection in NSGA-II (see nsga2.h): the crowding distance that spreads a front, and the
// binary tournament that picks parents. Internal to the NSGA-II module; exposed for tests.

#include <cstddef>
#include <span>
#include <vector>

namespace velmora::nsga2 {

// Writes the crowding distance of every member of `front` (indices into f) into crowd[member].
// Per objective the members are sorted by value (ties by index); both ends get infinity and an
// inner member the gap between its two neighbours divided by the objective's range, summed over
// the objectives. An objective whose range is 0 or not finite adds nothing; a front of one or
// two members is all infinite. `order` is scratch storage kept between calls.
void crowding_distances(std::span<const int> front, const double* const* f, std::size_t n_obj,
                        std::vector<double>& crowd, std::vector<int>& order);

// The parent that wins a binary tournament between candidates a and b: the lower rank (ranks
// already place violating candidates after satisfying ones, by violation), then the larger
// crowding distance; only on a full tie is `coin_picks_a()` called to decide.
template <typename Coin>
std::size_t tournament_winner(std::size_t a, std::size_t b, std::span<const int> rank, std::span<const double> crowd,
                              Coin&& coin_picks_a) {
    if (rank[a] != rank[b]) return rank[a] < rank[b] ? a : b;
    if (crowd[a] != crowd[b]) return crowd[a] > crowd[b] ? a : b;
    return coin_picks_a() ? a : b;
}

}  // namespace velmora::nsga2
