// The row kernels behind every blend, fade and mask effect, in one table per instruction set. The
// best set the processor supports is chosen once at start-up; tests and benchmarks may pick a lower
// one to check and measure every path. Every kernel gives exactly the bytes of the plain formula
// T[a][b] = floor(a*b/255).
#pragma once
#include <cstdint>

namespace kv {

enum class SimdLevel { Scalar, Sse2, Ssse3, Avx2, Avx512 };

struct PixelKernels {
  // Mask blend of n BGR pixels: w = 255 - m (alpha < 0) or T[255 - m][alpha], with m the blue byte
  // of each mask pixel; d = T[s][w] + T[d][255 - w] per channel.
  void (*mask_row)(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha);
  // Text image over n pixels: d = min(255, A + T[m][d]) with A = s (alpha < 0) or T[alpha][s].
  void (*text_row)(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha);
  // out = T[a][w] + T[b][255 - w] over n bytes; with parity 0 or 1 only the bytes whose index from
  // `out` has that parity are written. `out` may be `b`.
  void (*lerp_bytes)(const uint8_t* a, const uint8_t* b, uint8_t* out, int n, uint8_t w, int parity);
  // One row of the soft mask fade at level k over n pixels; `done` holds one byte per pixel.
  void (*soft_mask_row)(uint8_t* o, const uint8_t* f, const uint8_t* old, const uint8_t* m, uint8_t* done, int n,
                        int32_t k);
  // Colour filter over n pixels: d = T[d][c] per channel, colour as B, G, R.
  void (*tint_row)(uint8_t* d, int n, const uint8_t colour[3]);
};

// The kernels in use.
const PixelKernels& pixel_kernels();

// The best level this processor runs, the level in use, and a way to pick another one. Picking a
// level the processor cannot run is refused (returns false, nothing changes).
SimdLevel best_simd_level();
SimdLevel simd_level();
bool set_simd_level(SimdLevel level);
const char* simd_level_name(SimdLevel level);

// Length of the leading run of n BGR pixels that are (`want_key` true) or are not the key colour.
int key_run(const uint8_t* s, int n, const uint8_t key[3], bool want_key);

}  // namespace kv
