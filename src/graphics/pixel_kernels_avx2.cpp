// The row kernels built for AVX2, used only when the processor reports it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "graphics/pixel_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define KV_VECTORS_SSSE3
#define KV_VECTORS_AVX2
#include "graphics/pixel_vectors.h"
#include "graphics/pixel_kernels_impl.h"

namespace kv {
PixelKernels avx2_pixel_kernels() { return VectorRows<Avx2>::table(); }
}  // namespace kv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
