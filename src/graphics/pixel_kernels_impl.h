// The row kernels written once over a vector type V, and their scalar forms. Each instruction-set
// file includes this after switching the compiler to its instruction set, so everything here sits in
// an anonymous namespace: each file gets its own copy, and no copy built for a newer processor can
// be merged by the linker into code that runs on an older one. Standard headers are included by the
// including file before it switches instruction set, for the same reason.
//
// V supplies: R (the register type), kBytes (bytes per register, a multiple of 16), Narrow (the next
// narrower V, or void), and static load/store, load_lanes (one 16-byte load per 128-bit lane),
// shuffle (byte shuffle within each 128-bit lane), zero, set16, set8, unpacklo8, unpackhi8,
// packus16, packs16, mullo16, mulhi16 (unsigned), srli7, srli8, slli8, add16, sub16, min16, max16
// (signed), cmpgt16, cmpeq8, max8 (unsigned), adds8 (unsigned saturating), and_, or_, xor_, andnot_
// (~a & b) and all_eq8.
#pragma once

namespace kv {
namespace {

// floor(a*b/255) for a, b in 0..255 without a table.
inline uint32_t mul255_exact(uint32_t a, uint32_t b) {
  const uint32_t x = a * b;
  return (x * 0x8081u) >> 23;
}

// ---- Scalar rows: the tails of the vector rows, and the whole work where no vectors exist.

void mask_row_scalar(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha) {
  for (int i = 0; i < n; ++i, s += 3, m += 3, d += 3) {
    const uint32_t w = alpha < 0 ? 255u - m[0] : mul255_exact(255u - m[0], uint32_t(alpha));
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(mul255_exact(s[c], w) + mul255_exact(d[c], 255u - w));
  }
}

void text_row_scalar(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha) {
  for (int i = 0; i < n; ++i, s += 3, m += 3, d += 3) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t a = alpha < 0 ? s[c] : mul255_exact(uint32_t(alpha), s[c]);
      const uint32_t v = a + mul255_exact(m[0], d[c]);
      d[c] = uint8_t(v > 255 ? 255 : v);
    }
  }
}

void lerp_bytes_scalar(const uint8_t* a, const uint8_t* b, uint8_t* out, int n, uint8_t w, int parity) {
  const int start = parity < 0 ? 0 : parity, step = parity < 0 ? 1 : 2;
  for (int i = start; i < n; i += step) out[i] = uint8_t(mul255_exact(a[i], w) + mul255_exact(b[i], 255u - w));
}

void tint_row_scalar(uint8_t* d, int n, const uint8_t colour[3]) {
  for (int i = 0; i < n; ++i, d += 3)
    for (int c = 0; c < 3; ++c) d[c] = uint8_t(mul255_exact(d[c], colour[c]));
}

// A pixel fades while 0 < k - m < 255 and takes the fresh pixel once k - m reaches 255, which also
// marks it done; done pixels are never written again.
void soft_mask_row_scalar(uint8_t* o, const uint8_t* f, const uint8_t* old, const uint8_t* m, uint8_t* done,
                          int n, int32_t k) {
  for (int i = 0; i < n; ++i) {
    if (done[i]) continue;
    const int32_t e = k - m[3 * i];
    if (e <= 0) continue;
    const uint32_t w = e > 255 ? 255u : uint32_t(e);
    for (int c = 0; c < 3; ++c)
      o[3 * i + c] = uint8_t(mul255_exact(f[3 * i + c], w) + mul255_exact(old[3 * i + c], 255u - w));
    if (e > 254) done[i] = 1;
  }
}

// Fills `bytes` (a multiple of 24) with the three bytes c repeated: the pattern is three 8-byte
// words that repeat every 24 bytes.
inline void fill_triplets(uint8_t* p, int bytes, const uint8_t c[3]) {
  const uint64_t k = uint64_t(c[0]) | uint64_t(c[1]) << 8 | uint64_t(c[2]) << 16;
  const uint64_t w[3] = {k | k << 24 | k << 48, k >> 16 | k << 8 | k << 32 | k << 56, k >> 8 | k << 16 | k << 40};
  for (int j = 0; j < bytes / 8; ++j) std::memcpy(p + 8 * j, &w[j % 3], 8);
}

// ---- Shuffle tables that spread a per-pixel byte over the three bytes of its pixel.
//
// A group is kBytes pixels: three registers of BGR bytes. Register v, lane l covers the group's bytes
// q .. q+15 with q = 16 (v L + l). `idx3` picks, for each of those bytes, the first byte of its pixel
// (the mask's blue byte) from a 16-byte load at `off3` (never before the group nor past it). `idx1`
// does the same from one byte per pixel (the done flags) loaded at `off1`.
template <int W>
struct SpreadTables {
  static constexpr int L = W / 16;
  uint8_t idx3[3][W]{}, idx1[3][W]{};
  int off3[3][L]{}, off1[3][L]{};
  constexpr SpreadTables() {
    for (int v = 0; v < 3; ++v)
      for (int l = 0; l < L; ++l) {
        const int q = 16 * (v * L + l), r = q % 3;
        const int p0 = q / 3 < W - 16 ? q / 3 : W - 16;
        off3[v][l] = q - r;
        off1[v][l] = p0;
        for (int j = 0; j < 16; ++j) {
          idx3[v][16 * l + j] = uint8_t(r + j - (r + j) % 3);
          idx1[v][16 * l + j] = uint8_t((q + j) / 3 - p0);
        }
      }
  }
};

// ---- The vector rows.

template <class V>
struct VectorRows;

// Scalar rows stand in for the vector rows below the narrowest register.
template <>
struct VectorRows<void> {
  static void mask(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha) {
    mask_row_scalar(s, m, d, n, alpha);
  }
  static void text(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha) {
    text_row_scalar(s, m, d, n, alpha);
  }
  static void lerp(const uint8_t* a, const uint8_t* b, uint8_t* out, int n, uint8_t w, int parity) {
    lerp_bytes_scalar(a, b, out, n, w, parity);
  }
  static void soft(uint8_t* o, const uint8_t* f, const uint8_t* old, const uint8_t* m, uint8_t* done, int n,
                   int32_t k) {
    soft_mask_row_scalar(o, f, old, m, done, n, k);
  }
  static void tint(uint8_t* d, int n, const uint8_t colour[3]) { tint_row_scalar(d, n, colour); }
  static PixelKernels table() {
    return {&mask_row_scalar, &text_row_scalar, &lerp_bytes_scalar, &soft_mask_row_scalar, &tint_row_scalar};
  }
};

template <class V>
struct VectorRows {
  using R = typename V::R;
  using Tail = VectorRows<typename V::Narrow>;
  static constexpr int W = V::kBytes;
  static constexpr SpreadTables<W> kTables{};
  // The last, partial group of a row goes through copies padded to a whole group, so no pixel needs
  // the scalar rows and nothing outside the row is read or written. That is done at the narrowest
  // width, or at once where masked loads and stores make the copies cheap.
  static constexpr bool kNarrowest = std::is_void_v<typename V::Narrow> || V::kMaskedCopy;

  struct Buffers {
    uint8_t a[3 * W] = {}, m[3 * W] = {}, d[3 * W] = {};
    size_t bytes;
    Buffers(int pixels, const uint8_t* src, const uint8_t* mask, const uint8_t* dst) : bytes(size_t(3 * pixels)) {
      V::copy_partial(a, src, bytes);
      V::copy_partial(m, mask, bytes);
      V::copy_partial(d, dst, bytes);
    }
    void give_back(uint8_t* dst) const { V::copy_partial(dst, d, bytes); }
  };

  // floor(a*b/255) in 16-bit lanes holding bytes: (x * 0x8081) >> 23 with x = a*b, the high half
  // taken by one unsigned multiply.
  static R mul(R a, R b) { return V::srli7(V::mulhi16(V::mullo16(a, b), V::set16(int16_t(0x8081)))); }

  // T[s][w] + T[d][255 - w] per byte, the weights given as 16-bit halves.
  static R lerp16(R s, R d, R wl, R wh) {
    const R z = V::zero(), ff = V::set16(255);
    const R lo = V::add16(mul(V::unpacklo8(s, z), wl), mul(V::unpacklo8(d, z), V::sub16(ff, wl)));
    const R hi = V::add16(mul(V::unpackhi8(s, z), wh), mul(V::unpackhi8(d, z), V::sub16(ff, wh)));
    return V::packus16(lo, hi);
  }

  static R spread3(const uint8_t* group, int v) {
    if constexpr (V::kShuffles)
      return V::shuffle(V::load_lanes(group, kTables.off3[v]), V::load(kTables.idx3[v]));
    else
      return V::spread3(group, v);
  }
  static R spread1(const uint8_t* group, int v) {
    return V::shuffle(V::load_lanes(group, kTables.off1[v]), V::load(kTables.idx1[v]));
  }

  // One group of W pixels.
  static void mask_group(const uint8_t* s, const uint8_t* m, uint8_t* d, int32_t alpha) {
    const R z = V::zero(), ones = V::set8(-1), ff = V::set16(255), va = V::set16(int16_t(alpha));
    for (int v = 0; v < 3; ++v) {
      const R mv = spread3(m, v);
      if (V::all_eq8(mv, ones)) continue;  // fully transparent
      const size_t at = size_t(v * W);
      const R sv = V::load(s + at);
      if (alpha < 0) {
        if (V::all_eq8(mv, z)) {
          V::store(d + at, sv);  // fully opaque
          continue;
        }
        const R w = V::xor_(mv, ones);
        V::store(d + at, lerp16(sv, V::load(d + at), V::unpacklo8(w, z), V::unpackhi8(w, z)));
      } else {
        const R wl = mul(V::sub16(ff, V::unpacklo8(mv, z)), va);
        const R wh = mul(V::sub16(ff, V::unpackhi8(mv, z)), va);
        V::store(d + at, lerp16(sv, V::load(d + at), wl, wh));
      }
    }
  }

  static void mask(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha) {
    int i = 0;
    for (; i + W <= n; i += W) mask_group(s + 3 * i, m + 3 * i, d + 3 * i, alpha);
    if constexpr (kNarrowest) {
      if (i == n) return;
      Buffers b(n - i, s + 3 * i, m + 3 * i, d + 3 * i);
      mask_group(b.a, b.m, b.d, alpha);
      b.give_back(d + 3 * i);
    } else {
      Tail::mask(s + 3 * i, m + 3 * i, d + 3 * i, n - i, alpha);
    }
  }

  static void text_group(const uint8_t* s, const uint8_t* m, uint8_t* d, int32_t alpha) {
    const R z = V::zero(), va = V::set16(int16_t(alpha));
    for (int v = 0; v < 3; ++v) {
      const size_t at = size_t(v * W);
      const R mv = spread3(m, v), dv = V::load(d + at);
      R sv = V::load(s + at);
      const R shaded = V::packus16(mul(V::unpacklo8(mv, z), V::unpacklo8(dv, z)),
                                   mul(V::unpackhi8(mv, z), V::unpackhi8(dv, z)));
      if (alpha >= 0) sv = V::packus16(mul(va, V::unpacklo8(sv, z)), mul(va, V::unpackhi8(sv, z)));
      V::store(d + at, V::adds8(sv, shaded));
    }
  }

  static void text(const uint8_t* s, const uint8_t* m, uint8_t* d, int n, int32_t alpha) {
    int i = 0;
    for (; i + W <= n; i += W) text_group(s + 3 * i, m + 3 * i, d + 3 * i, alpha);
    if constexpr (kNarrowest) {
      if (i == n) return;
      Buffers b(n - i, s + 3 * i, m + 3 * i, d + 3 * i);
      text_group(b.a, b.m, b.d, alpha);
      b.give_back(d + 3 * i);
    } else {
      Tail::text(s + 3 * i, m + 3 * i, d + 3 * i, n - i, alpha);
    }
  }

  static void lerp(const uint8_t* a, const uint8_t* b, uint8_t* out, int n, uint8_t w, int parity) {
    const R vw = V::set16(w), vv = V::set16(int16_t(255 - w));
    int i = 0;
    if (parity < 0) {
      for (; i + W <= n; i += W) V::store(out + i, lerp16(V::load(a + i), V::load(b + i), vw, vw));
    } else {
      // The bytes of one parity are one half of each 16-bit lane, so only half the products are
      // needed; the other half of `out` is kept.
      const R low = V::set16(0x00FF), keep = parity == 0 ? V::set16(int16_t(0xFF00)) : low;
      for (; i + W <= n; i += W) {
        const R va = V::load(a + i), vb = V::load(b + i);
        const R pa = parity == 0 ? V::and_(va, low) : V::srli8(va);
        const R pb = parity == 0 ? V::and_(vb, low) : V::srli8(vb);
        R r = V::add16(mul(pa, vw), mul(pb, vv));
        if (parity == 1) r = V::slli8(r);
        V::store(out + i, V::or_(V::and_(V::load(out + i), keep), r));
      }
    }
    Tail::lerp(a + i, b + i, out + i, n - i, w, parity);
  }

  static void soft_group(uint8_t* o, const uint8_t* f, const uint8_t* old, const uint8_t* m, uint8_t* done,
                         int32_t k) {
    const R z = V::zero(), ff = V::set16(255), vk = V::set16(int16_t(k)), one8 = V::set8(1);
    const R k8 = V::set8(int8_t(k > 255 ? 255 : k));
    const R done_v = V::load(done);
    if (V::all_eq8(done_v, one8)) return;  // every pixel finished
    const bool any_done = !V::all_eq8(done_v, z);
    for (int v = 0; v < 3; ++v) {
      const R mv = spread3(m, v);
      // Nothing to write while every mask value is at least k.
      if (k <= 255 && V::all_eq8(V::max8(mv, k8), mv)) continue;
      const size_t at = size_t(v * W);
      const R el = V::sub16(vk, V::unpacklo8(mv, z)), eh = V::sub16(vk, V::unpackhi8(mv, z));
      const R wl = V::min16(V::max16(el, z), ff), wh = V::min16(V::max16(eh, z), ff);
      const R fading = V::packs16(V::cmpgt16(el, z), V::cmpgt16(eh, z));
      const R write = any_done ? V::and_(V::cmpeq8(spread1(done, v), z), fading) : fading;
      const R r = lerp16(V::load(f + at), V::load(old + at), wl, wh);
      V::store(o + at, V::or_(V::and_(write, r), V::andnot_(write, V::load(o + at))));
    }
    if (k > 254)  // below that no pixel can finish
      for (int j = 0; j < W; ++j)
        if (!done[j] && k - m[3 * j] > 254) done[j] = 1;
  }

  static void soft(uint8_t* o, const uint8_t* f, const uint8_t* old, const uint8_t* m, uint8_t* done, int n,
                   int32_t k) {
    int i = 0;
    for (; i + W <= n; i += W) soft_group(o + 3 * i, f + 3 * i, old + 3 * i, m + 3 * i, done + i, k);
    if constexpr (kNarrowest) {
      if (i == n) return;
      // The padding pixels count as done, so they are never written.
      Buffers b(n - i, f + 3 * i, m + 3 * i, o + 3 * i);
      uint8_t bold[3 * W] = {}, bdone[W];
      V::copy_partial(bold, old + 3 * i, b.bytes);
      std::memset(bdone, 1, W);
      V::copy_partial(bdone, done + i, size_t(n - i));
      soft_group(b.d, b.a, bold, b.m, bdone, k);
      b.give_back(o + 3 * i);
      V::copy_partial(done + i, bdone, size_t(n - i));
    } else {
      Tail::soft(o + 3 * i, f + 3 * i, old + 3 * i, m + 3 * i, done + i, n - i, k);
    }
  }

  static void tint(uint8_t* d, int n, const uint8_t colour[3]) {
    // The colour repeated over a group, as 16-bit weights for the low and high half of each register.
    uint8_t pattern[3 * W];
    fill_triplets(pattern, 3 * W, colour);
    const R z = V::zero();
    R wl[3], wh[3];
    for (int v = 0; v < 3; ++v) {
      const R c = V::load(pattern + v * W);
      wl[v] = V::unpacklo8(c, z);
      wh[v] = V::unpackhi8(c, z);
    }
    int i = 0;
    for (; i + W <= n; i += W)
      for (int v = 0; v < 3; ++v) {
        uint8_t* p = d + 3 * i + v * W;
        const R dv = V::load(p);
        V::store(p, V::packus16(mul(V::unpacklo8(dv, z), wl[v]), mul(V::unpackhi8(dv, z), wh[v])));
      }
    Tail::tint(d + 3 * i, n - i, colour);
  }

  static PixelKernels table() { return {&mask, &text, &lerp, &soft, &tint}; }
};

}  // namespace
}  // namespace kv
