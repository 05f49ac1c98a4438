#pragma once
// Private to the engine. Declares glibc's vector forms of the math functions that the path
// and pricing loops call, so that `#pragma omp simd` loops over them are vectorised. Where the
// vector library is missing the same loops run scalar and give the same results to the last
// few bits (both are accurate to a few units in the last place).

#include <cmath>

#if defined(VELMORA_HAVE_LIBMVEC)
extern "C" {
#pragma omp declare simd notinbranch
double exp(double) noexcept;
#pragma omp declare simd notinbranch
double expm1(double) noexcept;
#pragma omp declare simd notinbranch
double log(double) noexcept;
#pragma omp declare simd notinbranch
double erfc(double) noexcept;
}
#endif

#include <cstddef>

namespace velmora::ev {

inline void exp_into(const double* in, double* out, std::size_t n) {
#pragma omp simd
    for (std::size_t i = 0; i < n; ++i) out[i] = std::exp(in[i]);
}

}  // namespace velmora::ev
