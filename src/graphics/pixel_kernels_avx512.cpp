// The row kernels built for AVX-512BW, used only when the processor reports it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "graphics/pixel_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw")
// gcc's 512-bit intrinsics start some results from a deliberately undefined register, which it then
// reports as possibly uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define KV_VECTORS_SSSE3
#define KV_VECTORS_AVX2
#define KV_VECTORS_AVX512
#include "graphics/pixel_vectors.h"
#include "graphics/pixel_kernels_impl.h"

namespace kv {
PixelKernels avx512_pixel_kernels() { return VectorRows<Avx512>::table(); }
}  // namespace kv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
