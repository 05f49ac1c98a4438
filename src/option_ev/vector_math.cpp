// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_ev/vector_math.h"

namespace velmora::ev {

// Exponentiates an array in one vector loop, rounding the count up to a multiple of 16, so n = 5
// reads and writes 16 elements in both buffers.
VELMORA_VECTOR_CLONES
void exp_into(const double* in, double* out, std::size_t n) {
    const std::size_t m = padded(n);
#pragma omp simd
    for (std::size_t i = 0; i < m; ++i) out[i] = std::exp(in[i]);
}

}  // namespace velmora::ev
