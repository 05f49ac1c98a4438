// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's vector loops: glibc's vector forms of the math functions that the path and
// pricing loops call, declared so that `#pragma omp simd` loops over them are vectorised, and
// the padding and alignment of the arrays those loops run over. Where the vector library is
// missing the same loops run scalar and give the same results to the last few bits (both are
// accurate to a few units in the last place).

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
#include <new>
#include <vector>

// The hot loops are compiled three times, for the baseline x86-64 and for the AVX2 and AVX-512
// levels, and the loader picks the best one the processor runs. Results can differ between
// processors in the last bits, never between runs or threads on one machine.
#if defined(VELMORA_HAVE_LIBMVEC) && defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define VELMORA_VECTOR_CLONES __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define VELMORA_VECTOR_CLONES
#endif

namespace velmora::ev {

// Vector loops run over whole multiples of this many elements, so that every element goes
// through the same vector code (no scalar remainder whose last bits could differ): buffers
// handed to them hold padded(n) elements, and the ones past n are scratch.
inline constexpr std::size_t VECTOR_PAD = 16;
inline constexpr std::size_t padded(std::size_t n) { return (n + VECTOR_PAD - 1) / VECTOR_PAD * VECTOR_PAD; }

// Cache-line aligned storage, so that the vector loops never start with a scalar peel.
template <typename T>
struct AlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t ALIGNMENT{64};
    AlignedAllocator() = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), ALIGNMENT)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, ALIGNMENT); }
    template <typename U>
    bool operator==(const AlignedAllocator<U>&) const { return true; }
};
template <typename T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;

// out[i] = e^in[i] for i < padded(n).
void exp_into(const double* in, double* out, std::size_t n);

}  // namespace velmora::ev
