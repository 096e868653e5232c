// The row kernels built for SSSE3, used only when the processor reports it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "graphics/pixel_kernels.h"

#if defined(__SSE2__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#define KV_VECTORS_SSSE3
#include "graphics/pixel_vectors.h"
#include "graphics/pixel_kernels_impl.h"

namespace kv {
PixelKernels ssse3_pixel_kernels() { return VectorRows<Ssse3>::table(); }
}  // namespace kv

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
