// Sections: the scalar and SSE2 kernel tables; choosing a table by what the processor supports;
// the key-colour run scanner.
#include "graphics/pixel_kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <initializer_list>

#if defined(__SSE2__)
#include <immintrin.h>
#define KV_HAVE_X86_VECTORS 1
#endif

// The baseline: scalar rows, and SSE2 on every x86-64 processor. Nothing here is built for a newer
// instruction set.
#if defined(KV_HAVE_X86_VECTORS)
#include "graphics/pixel_vectors.h"
#endif
#include "graphics/pixel_kernels_impl.h"

namespace kv {

#if defined(KV_HAVE_X86_VECTORS)
// Built for their instruction sets in their own files; called only when the processor has them.
PixelKernels ssse3_pixel_kernels();
PixelKernels avx2_pixel_kernels();
PixelKernels avx512_pixel_kernels();
#endif

namespace {

PixelKernels kernels_for(SimdLevel level) {
  switch (level) {
#if defined(KV_HAVE_X86_VECTORS)
    case SimdLevel::Avx512: return avx512_pixel_kernels();
    case SimdLevel::Avx2: return avx2_pixel_kernels();
    case SimdLevel::Ssse3: return ssse3_pixel_kernels();
    case SimdLevel::Sse2: return VectorRows<Sse2>::table();
#endif
    default: return VectorRows<void>::table();
  }
}

bool level_supported(SimdLevel level) {
  switch (level) {
    case SimdLevel::Scalar: return true;
#if defined(KV_HAVE_X86_VECTORS)
    case SimdLevel::Sse2: return true;
    case SimdLevel::Ssse3: return __builtin_cpu_supports("ssse3");
    case SimdLevel::Avx2: return __builtin_cpu_supports("avx2");
    case SimdLevel::Avx512: return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    default: return false;
  }
}

struct Current {
  SimdLevel level;
  PixelKernels kernels;
};

Current& current() {
  static Current c = [] {
    const SimdLevel best = best_simd_level();
    return Current{best, kernels_for(best)};
  }();
  return c;
}

}  // namespace

SimdLevel best_simd_level() {
  for (SimdLevel l : {SimdLevel::Avx512, SimdLevel::Avx2, SimdLevel::Ssse3, SimdLevel::Sse2})
    if (level_supported(l)) return l;
  return SimdLevel::Scalar;
}

const PixelKernels& pixel_kernels() { return current().kernels; }
SimdLevel simd_level() { return current().level; }

bool set_simd_level(SimdLevel level) {
  if (!level_supported(level)) return false;
  current() = Current{level, kernels_for(level)};
  return true;
}

const char* simd_level_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::Scalar: return "scalar";
    case SimdLevel::Sse2: return "sse2";
    case SimdLevel::Ssse3: return "ssse3";
    case SimdLevel::Avx2: return "avx2";
    case SimdLevel::Avx512: return "avx512";
  }
  return "?";
}

// Sixteen pixels at a time: the 48 bytes are compared with the key repeated, and a pixel matches
// when all three of its byte comparisons do.
int key_run(const uint8_t* s, int n, const uint8_t key[3], bool want_key) {
  int i = 0;
#if defined(KV_HAVE_X86_VECTORS)
  // The key repeated over 48 bytes is three 8-byte words w0 w1 w2 w0 w1 w2 (the pattern repeats
  // every 24 bytes).
  const uint64_t c = uint64_t(key[0]) | uint64_t(key[1]) << 8 | uint64_t(key[2]) << 16;
  const uint64_t w0 = c | c << 24 | c << 48, w1 = c >> 16 | c << 8 | c << 32 | c << 56, w2 = c >> 8 | c << 16 | c << 40;
  const __m128i k0 = _mm_set_epi64x(int64_t(w1), int64_t(w0));
  const __m128i k1 = _mm_set_epi64x(int64_t(w0), int64_t(w2));
  const __m128i k2 = _mm_set_epi64x(int64_t(w2), int64_t(w1));
  constexpr uint64_t kPixelStarts = 0x249249249249ull;  // bit 3p for p = 0..15
  for (; i + 16 <= n; i += 16) {
    const uint8_t* p = s + 3 * i;
    const uint64_t eq =
        uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k0)))) |
        uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), k1)))) << 16 |
        uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), k2)))) << 32;
    const uint64_t keys = eq & (eq >> 1) & (eq >> 2) & kPixelStarts;
    const uint64_t stop = want_key ? ~keys & kPixelStarts : keys;
    if (stop) return i + __builtin_ctzll(stop) / 3;
  }
#endif
  for (; i < n; ++i) {
    const bool is_key = s[3 * i] == key[0] && s[3 * i + 1] == key[1] && s[3 * i + 2] == key[2];
    if (is_key != want_key) break;
  }
  return i;
}

}  // namespace kv
