// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Student-t variates in bulk, for many price paths at one step. Bailey's polar method (Bailey
// 1994, Math. Comp. 62): a point (u, v) uniform in the unit disc with w = u² + v² gives
// t = u·√(nu·(w^(−2/nu) − 1)/w), exactly t-distributed with nu degrees of freedom. The disc
// test rejects about 21 % of the points; rejected draws are retried together with the next
// attempt's numbers of their own streams, so the variate of a stream at a step never depends on
// the other streams drawn with it.
//
// Also the building block of simulations that move several underlyings at once: each draw is
// named by its stream (see path_stream.h) and step only.

#include <cstddef>
#include <cstdint>

#include "option_ev/vector_math.h"

namespace velmora::ev {

class StudentTDraws {
public:
    // nu must be positive; the model checks nu > 2 before it gets here.
    explicit StudentTDraws(double nu);

    // out[i] = the Student-t variate of stream streams[i] at `step` (below STEPS_PER_ATTEMPT), for i < n.
    // streams and out hold at least padded(n) elements. Not shared between threads.
    void draw(std::uint64_t step, const std::uint64_t* streams, double* out, std::size_t n);

private:
    double nu_;
    double exponent_;  // −2/nu
    AlignedVector<double> u_, w_;
    AlignedVector<std::uint64_t> retry_streams_;
    AlignedVector<double> retry_u_, retry_w_;
    std::vector<std::uint32_t> retry_index_;
};

}  // namespace velmora::ev
