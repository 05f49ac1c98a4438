// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/student_t.h"

#include "option_ev/path_stream.h"

namespace velmora::ev {

namespace {

// Points of the square [-1, 1)² for one attempt: u and w = u² + v² per stream.
VELMORA_VECTOR_CLONES
void square_points(const std::uint64_t* streams, std::uint64_t position, double* u, double* w, std::size_t n) {
    // The loop covers padded(n) elements, so all three arrays need that length: n = 17 reads and
    // writes 32.
    const std::size_t m = padded(n);
    const std::uint64_t offset = position * GOLDEN_GAMMA;
#pragma omp simd
    for (std::size_t i = 0; i < m; ++i) {
        // The two coordinates mix counters one GOLDEN_GAMMA apart, so an attempt uses position and
        // position + 1 of its stream and nothing from its neighbours.
        const std::uint64_t base = streams[i] + offset;
        const double x = symmetric_unit(mix64(base));
        const double y = symmetric_unit(mix64(base + GOLDEN_GAMMA));
        u[i] = x;
        w[i] = x * x + y * y;
    }
}

// For w in (0, 1] the exponent and the logarithm are both at most zero, so expm1 gives a value of
// at least zero and the root is real. With nu = 4 and w = 0.25 the power is 0.25^(−0.5) = 2, expm1
// gives 1, and the result is u·√(4·1/0.25) = 4u. A w of zero would divide by zero, which is why
// outside_disc rejects it too.
VELMORA_VECTOR_CLONES
void polar_to_t(const double* u, const double* w, double nu, double exponent, double* out, std::size_t n) {
    const std::size_t m = padded(n);
#pragma omp simd
    for (std::size_t i = 0; i < m; ++i) out[i] = u[i] * std::sqrt(nu * std::expm1(exponent * std::log(w[i])) / w[i]);
}

// Without a branch: about a fifth of the points fall outside, at random.
std::size_t outside_disc(double w) { return static_cast<std::size_t>(!((w <= 1.0) & (w > 0.0))); }

// Grows the vector and never shrinks it, so later draws of the same size or smaller allocate
// nothing.
template <typename T>
void reserve_padded(AlignedVector<T>& v, std::size_t n) {
    if (v.size() < padded(n)) v.resize(padded(n));
}

}  // namespace

StudentTDraws::StudentTDraws(double nu) : nu_(nu), exponent_(-2.0 / nu) {}

void StudentTDraws::draw(std::uint64_t step, const std::uint64_t* streams, double* out, std::size_t n) {
    if (n == 0) return;
    reserve_padded(u_, n);
    reserve_padded(w_, n);
    square_points(streams, draw_position(step, 0), u_.data(), w_.data(), n);

    // Indices of the points outside the disc, listed without a branch.
    retry_index_.resize(n);
    // Each index is written at slot k, but k moves on only for a rejected point, so the next index
    // overwrites an accepted one. If points 1 and 3 of four are outside, the list ends as {1, 3}
    // with k = 2.
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        retry_index_[k] = static_cast<std::uint32_t>(i);
        k += outside_disc(w_[i]);
    }
    for (std::uint64_t attempt = 1; k > 0; ++attempt) {
        reserve_padded(retry_streams_, k);
        reserve_padded(retry_u_, k);
        reserve_padded(retry_w_, k);
        for (std::size_t j = 0; j < k; ++j) retry_streams_[j] = streams[retry_index_[j]];
        square_points(retry_streams_.data(), draw_position(step, attempt), retry_u_.data(), retry_w_.data(), k);
        // The list is compacted in place: still never exceeds j, so a write touches only entries
        // that have been read already.
        std::size_t still = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const std::uint32_t i = retry_index_[j];
            u_[i] = retry_u_[j];
            w_[i] = retry_w_[j];
            retry_index_[still] = i;
            still += outside_disc(w_[i]);
        }
        k = still;
    }
    // The first n points are now all inside the disc; the padding past n was never tested and its
    // results mean nothing.
    polar_to_t(u_.data(), w_.data(), nu_, exponent_, out, n);
}

}  // namespace velmora::ev
