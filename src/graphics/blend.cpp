// Sections: multiply table; reference row blender; fast row blender (SSE2 with a scalar fallback);
// key colours; the plain sprite drawer.
#include "graphics/blend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

const std::array<std::array<uint8_t, 256>, 256>& mul_table() {
  static const auto table = [] {
    std::array<std::array<uint8_t, 256>, 256> t{};
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) t[size_t(a)][size_t(b)] = uint8_t(a * b / 255);
    return t;
  }();
  return table;
}

namespace {

int32_t effective_alpha(int32_t alpha) { return alpha < 0 ? -1 : std::min(alpha, 255); }

}  // namespace

// ---- Reference: one pixel at a time through the table, exactly the stated rules.

void blend_row_reference(const RowArgs& a, const uint8_t* src, const uint8_t* mask, uint8_t* dst, int n) {
  const auto& T = mul_table();
  const int32_t al = effective_alpha(a.alpha);
  for (int i = 0; i < n; ++i) {
    const uint8_t* s = src + 3 * i;
    uint8_t* d = dst + 3 * i;
    switch (a.kind) {
      case RowBlend::Keyed:
        if (s[0] == a.key_b && s[1] == a.key_g && s[2] == a.key_r) break;
        [[fallthrough]];
      case RowBlend::Copy:
        for (int c = 0; c < 3; ++c)
          d[c] = al < 0 ? s[c] : uint8_t(T[s[c]][size_t(al)] + T[d[c]][size_t(255 - al)]);
        break;
      case RowBlend::Mask: {
        const uint8_t m = mask[3 * i];
        if (al < 0) {
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(T[s[c]][255 - m] + T[d[c]][m]);
        } else {
          const uint8_t e = T[255 - m][size_t(al)];
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(T[s[c]][e] + T[d[c]][255 - e]);
        }
        break;
      }
      case RowBlend::TextMask: {
        const uint8_t m = mask[3 * i];
        for (int c = 0; c < 3; ++c) {
          int v = al < 0 ? s[c] + T[m][d[c]] : T[m][d[c]] + T[size_t(al)][s[c]];
          d[c] = uint8_t(std::min(255, v));
        }
        break;
      }
    }
  }
}

// ---- Fast path. Mask and alpha blends become one byte loop d = T[s][w] + T[d][255 - w] with a
// per-byte weight w, computed with the exact table-free product, sixteen bytes at a time.

namespace {

constexpr int kChunk = 512;  // pixels per weight buffer

#if defined(__SSE2__)
// floor(a*b/255) for 16-bit lanes holding bytes: (x * 0x8081) >> 23 with x = a*b, the high half of
// the product taken by one unsigned multiply.
inline __m128i mul16(__m128i a, __m128i b) {
  const __m128i x = _mm_mullo_epi16(a, b);
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(int16_t(0x8081))), 7);
}
#endif

// d = T[s][w] + T[d][255 - w], per byte.
void lerp_bytes(const uint8_t* __restrict s, const uint8_t* __restrict w, uint8_t* __restrict d, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
  for (; i + 16 <= n; i += 16) {
    __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i vw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i wl = _mm_unpacklo_epi8(vw, zero), wh = _mm_unpackhi_epi8(vw, zero);
    __m128i lo = _mm_add_epi16(mul16(_mm_unpacklo_epi8(vs, zero), wl),
                               mul16(_mm_unpacklo_epi8(vd, zero), _mm_sub_epi16(ff, wl)));
    __m128i hi = _mm_add_epi16(mul16(_mm_unpackhi_epi8(vs, zero), wh),
                               mul16(_mm_unpackhi_epi8(vd, zero), _mm_sub_epi16(ff, wh)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) d[i] = uint8_t(mul255(s[i], w[i]) + mul255(d[i], 255u - w[i]));
}

// d = min(255, A + T[m][d]) with A = s (no alpha) or T[alpha][s].
void add_light_bytes(const uint8_t* __restrict s, const uint8_t* __restrict m, uint8_t* __restrict d, int n,
                     int32_t alpha) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), va = _mm_set1_epi16(int16_t(alpha < 0 ? 0 : alpha));
  for (; i + 16 <= n; i += 16) {
    __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i vm = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i dl = mul16(_mm_unpacklo_epi8(vm, zero), _mm_unpacklo_epi8(vd, zero));
    __m128i dh = mul16(_mm_unpackhi_epi8(vm, zero), _mm_unpackhi_epi8(vd, zero));
    __m128i shaded = _mm_packus_epi16(dl, dh);
    if (alpha >= 0) {
      __m128i sl = mul16(va, _mm_unpacklo_epi8(vs, zero)), sh = mul16(va, _mm_unpackhi_epi8(vs, zero));
      vs = _mm_packus_epi16(sl, sh);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(vs, shaded));
  }
#endif
  for (; i < n; ++i) {
    uint32_t a = alpha < 0 ? s[i] : mul255(uint32_t(alpha), s[i]);
    d[i] = uint8_t(std::min<uint32_t>(255, a + mul255(m[i], d[i])));
  }
}

// w = 255 - the blue byte of each mask pixel, repeated for its three channels; four pixels at a
// time as three 32-bit words.
void spread_inverted_mask(const uint8_t* __restrict m, uint8_t* __restrict w, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const uint32_t a = 255u - m[3 * i], b = 255u - m[3 * i + 3], c = 255u - m[3 * i + 6], d = 255u - m[3 * i + 9];
    const uint32_t words[3] = {a | a << 8 | a << 16 | b << 24, b | b << 8 | c << 16 | c << 24,
                               c | d << 8 | d << 16 | d << 24};
    std::memcpy(w + 3 * i, words, 12);
  }
  for (; i < count; ++i) w[3 * i] = w[3 * i + 1] = w[3 * i + 2] = uint8_t(255 - m[3 * i]);
}

}  // namespace

void fade_bytes(const uint8_t* fresh, const uint8_t* old, uint8_t* out, int n, uint8_t w, int parity) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), vw = _mm_set1_epi16(w), vv = _mm_set1_epi16(int16_t(255 - w));
  // Byte lanes to write: all, or every other one starting at the parity.
  const __m128i keep = parity < 0 ? _mm_set1_epi8(-1)
                                  : (parity == 0 ? _mm_set1_epi16(0x00FF) : _mm_set1_epi16(int16_t(0xFF00)));
  for (; i + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    __m128i lo = _mm_add_epi16(mul16(_mm_unpacklo_epi8(a, zero), vw), mul16(_mm_unpacklo_epi8(b, zero), vv));
    __m128i hi = _mm_add_epi16(mul16(_mm_unpackhi_epi8(a, zero), vw), mul16(_mm_unpackhi_epi8(b, zero), vv));
    __m128i res = _mm_packus_epi16(lo, hi);
    __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    res = _mm_or_si128(_mm_and_si128(keep, res), _mm_andnot_si128(keep, o));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), res);
  }
#endif
  for (; i < n; ++i)
    if (parity < 0 || (i & 1) == parity) out[i] = uint8_t(mul255(fresh[i], w) + mul255(old[i], 255u - w));
}

void blend_row(const RowArgs& a, const uint8_t* src, const uint8_t* mask, uint8_t* dst, int n) {
  const int32_t al = effective_alpha(a.alpha);
  if (a.kind == RowBlend::Copy && al < 0) {
    std::memcpy(dst, src, size_t(n) * 3);
    return;
  }
  if (a.kind == RowBlend::Keyed) {
    // Runs of non-key pixels are blended as Copy; key pixels are left alone.
    RowArgs copy = a;
    copy.kind = RowBlend::Copy;
    int i = 0;
    while (i < n) {
      while (i < n && src[3 * i] == a.key_b && src[3 * i + 1] == a.key_g && src[3 * i + 2] == a.key_r) ++i;
      int start = i;
      while (i < n && !(src[3 * i] == a.key_b && src[3 * i + 1] == a.key_g && src[3 * i + 2] == a.key_r)) ++i;
      if (i > start) blend_row(copy, src + 3 * start, nullptr, dst + 3 * start, i - start);
    }
    return;
  }
  uint8_t w[kChunk * 3];
  for (int base = 0; base < n; base += kChunk) {
    const int count = std::min(kChunk, n - base);
    const uint8_t* s = src + 3 * base;
    uint8_t* d = dst + 3 * base;
    const uint8_t* m = mask ? mask + 3 * base : nullptr;
    switch (a.kind) {
      case RowBlend::Copy:
        std::memset(w, al, size_t(count) * 3);
        lerp_bytes(s, w, d, count * 3);
        break;
      case RowBlend::Mask:
        if (al < 0) {
          spread_inverted_mask(m, w, count);
        } else {
          for (int i = 0; i < count; ++i) w[3 * i] = w[3 * i + 1] = w[3 * i + 2] = mul255(255u - m[3 * i], uint32_t(al));
        }
        lerp_bytes(s, w, d, count * 3);
        break;
      case RowBlend::TextMask:
        for (int i = 0; i < count; ++i) w[3 * i] = w[3 * i + 1] = w[3 * i + 2] = m[3 * i];
        add_light_bytes(s, w, d, count * 3, al);
        break;
      case RowBlend::Keyed:
        break;
    }
  }
}

// ---- Key colours.

void surface_key_bgr(const Surface& s, uint8_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (s.trans_mode == kTransKey) {
    out[0] = uint8_t(s.key_b);
    out[1] = uint8_t(s.key_g);
    out[2] = uint8_t(s.key_r);
    return;
  }
  if (s.empty() || s.bits != 24 || s.width < 1 || s.height < 1) return;
  const uint8_t* p = s.row(0) + (s.trans_mode == kTransRightUp ? size_t(s.width - 1) * 3 : 0);
  std::memcpy(out, p, 3);
}

int32_t surface_key_index(const Surface& s) {
  if (s.trans_mode == kTransKey) return s.key_index;
  if (s.empty() || s.bits != 8 || s.width < 1 || s.height < 1) return -1;
  return s.row(0)[s.trans_mode == kTransRightUp ? s.width - 1 : 0];
}

// ---- The plain sprite drawer.

void draw_surface(const Surface& src, Surface& dst, const Rect* clip, int32_t x, int32_t y, int32_t screen_w,
                  int32_t screen_h) {
  if (src.empty() || dst.empty() || dst.bits != 24) return;
  if (src.bits != 24 && src.bits != 8) return;
  if (src.bits == 8 && src.trans_mode == kTransAlpha) return;
  Rect c{0, 0, dst.width - 1, dst.height - 1};
  if (clip) c = {std::max(0, clip->left), std::max(0, clip->top), std::min(screen_w - 1, clip->right),
                 std::min(screen_h - 1, clip->bottom)};
  c.right = std::min(c.right, dst.width - 1);
  c.bottom = std::min(c.bottom, dst.height - 1);

  const int32_t count = std::max(1, src.cell_count);
  const int32_t cell = std::clamp(src.current_cell, 0, count - 1);
  const int32_t full_cell = src.width / count;
  const int32_t cw = src.cell_width();
  const int32_t col0 = cell * full_cell;

  const int64_t x0 = std::max<int64_t>(x, c.left), x1 = std::min<int64_t>(int64_t(x) + cw - 1, c.right);
  const int64_t y0 = std::max<int64_t>(y, c.top), y1 = std::min<int64_t>(int64_t(y) + src.height - 1, c.bottom);
  if (x0 > x1 || y0 > y1) return;
  const int n = int(x1 - x0 + 1);
  const int32_t sx0 = col0 + int32_t(x0 - x);

  RowArgs args;
  args.alpha = src.alpha;
  switch (src.trans_mode) {
    case kTransAlpha: args.kind = src.text_image ? RowBlend::TextMask : RowBlend::Mask; break;
    case kTransCopy: args.kind = RowBlend::Copy; break;
    default: args.kind = RowBlend::Keyed; break;
  }

  if (src.bits == 24) {
    uint8_t key[3];
    surface_key_bgr(src, key);
    args.key_b = key[0];
    args.key_g = key[1];
    args.key_r = key[2];
    for (int64_t dy = y0; dy <= y1; ++dy) {
      const uint8_t* srow = src.row(int32_t(dy - y));
      blend_row(args, srow + size_t(sx0) * 3, srow + size_t(sx0 + cw) * 3, dst.row(int32_t(dy)) + x0 * 3, n);
    }
    return;
  }

  // 8-bit palette: the key is an index; pixels are expanded to colours first.
  const int32_t key_index = args.kind == RowBlend::Keyed ? surface_key_index(src) : -1;
  std::vector<uint8_t> colours(size_t(n) * 3);
  RowArgs copy = args;
  copy.kind = RowBlend::Copy;
  for (int64_t dy = y0; dy <= y1; ++dy) {
    const uint8_t* srow = src.row(int32_t(dy - y)) + sx0;
    uint8_t* drow = dst.row(int32_t(dy)) + x0 * 3;
    for (int i = 0; i < n; ++i) {
      uint32_t p = srow[i] < src.palette.size() ? src.palette[srow[i]] : 0;
      colours[size_t(i) * 3] = uint8_t(p);
      colours[size_t(i) * 3 + 1] = uint8_t(p >> 8);
      colours[size_t(i) * 3 + 2] = uint8_t(p >> 16);
    }
    if (key_index < 0) {
      blend_row(copy, colours.data(), nullptr, drow, n);
      continue;
    }
    for (int i = 0; i < n; ++i)
      if (srow[i] != key_index) blend_row(copy, colours.data() + 3 * i, nullptr, drow + 3 * i, 1);
  }
}

}  // namespace kv
