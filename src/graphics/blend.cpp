// Sections: multiply table; reference row blender; fast row blender (the kernels of pixel_kernels.h);
// key colours; the plain sprite drawer.
#include "graphics/blend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/pixel_kernels.h"

namespace kv {

// The table is built once, on the first call. Entry [a][b] is a*b/255 rounded down, so [255][b] is
// b and [128][128] is 64 (16384/255 = 64.25).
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

// A negative alpha becomes -1, which the blenders read as a plain copy. Values above 255 are
// clamped, for example 300 becomes 255.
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
        // A pixel in the key colour is left untouched. Any other pixel falls through and is
        // blended as Copy.
        if (s[0] == a.key_b && s[1] == a.key_g && s[2] == a.key_r) break;
        [[fallthrough]];
      case RowBlend::Copy:
        for (int c = 0; c < 3; ++c)
          d[c] = al < 0 ? s[c] : uint8_t(T[s[c]][size_t(al)] + T[d[c]][size_t(255 - al)]);
        break;
      case RowBlend::Mask: {
        // Only the mask's first byte is read, and it is the destination's weight: 0 shows the
        // source fully, 255 keeps the destination.
        const uint8_t m = mask[3 * i];
        if (al < 0) {
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(T[s[c]][255 - m] + T[d[c]][m]);
        } else {
          // Alpha scales the source's share. With m=0 and al=128, e is T[255][128] = 128, an even
          // mix.
          const uint8_t e = T[255 - m][size_t(al)];
          for (int c = 0; c < 3; ++c) d[c] = uint8_t(T[s[c]][e] + T[d[c]][255 - e]);
        }
        break;
      }
      case RowBlend::TextMask: {
        const uint8_t m = mask[3 * i];
        for (int c = 0; c < 3; ++c) {
          // The destination is scaled by the mask and the source is added on top (scaled by alpha
          // when set). The sum saturates, so m=255, d=200 and s=100 give 255.
          int v = al < 0 ? s[c] + T[m][d[c]] : T[m][d[c]] + T[size_t(al)][s[c]];
          d[c] = uint8_t(std::min(255, v));
        }
        break;
      }
    }
  }
}

// ---- Fast path: the row kernels of the processor's instruction set (pixel_kernels.h).

void fade_bytes(const uint8_t* fresh, const uint8_t* old, uint8_t* out, int n, uint8_t w, int parity) {
  pixel_kernels().lerp_bytes(fresh, old, out, n, w, parity);
}

void blend_row(const RowArgs& a, const uint8_t* src, const uint8_t* mask, uint8_t* dst, int n) {
  const int32_t al = effective_alpha(a.alpha);
  const PixelKernels& k = pixel_kernels();
  switch (a.kind) {
    case RowBlend::Copy:
      // Without alpha the row is copied byte for byte. With alpha the n pixels are blended as one
      // run of n*3 bytes, in place into dst.
      if (al < 0)
        std::memcpy(dst, src, size_t(n) * 3);
      else
        k.lerp_bytes(src, dst, dst, n * 3, uint8_t(al), -1);
      return;
    case RowBlend::Mask: k.mask_row(src, mask, dst, n, al); return;
    case RowBlend::TextMask: k.text_row(src, mask, dst, n, al); return;
    case RowBlend::Keyed: {
      // Runs of non-key pixels are blended as Copy; key pixels are left alone.
      const uint8_t key[3] = {a.key_b, a.key_g, a.key_r};
      RowArgs copy = a;
      copy.kind = RowBlend::Copy;
      int i = 0;
      while (i < n) {
        // The first key_run call advances past key pixels. The second measures the non-key run
        // that follows, which is blended by a recursive call as Copy.
        i += key_run(src + 3 * i, n - i, key, true);
        const int run = key_run(src + 3 * i, n - i, key, false);
        if (run > 0) blend_row(copy, src + 3 * i, nullptr, dst + 3 * i, run);
        i += run;
      }
      return;
    }
  }
}

void tint_pixels(uint8_t* d, int n, uint8_t b, uint8_t g, uint8_t r) {
  const uint8_t colour[3] = {b, g, r};
  pixel_kernels().tint_row(d, n, colour);
}

// ---- Key colours.

void surface_key_bgr(const Surface& s, uint8_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  // A surface with an explicit key colour uses it. Otherwise the key is the first pixel of the top
  // row, or its last pixel under kTransRightUp, returned in the rows' blue-green-red order.
  if (s.trans_mode == kTransKey) {
    out[0] = uint8_t(s.key_b);
    out[1] = uint8_t(s.key_g);
    out[2] = uint8_t(s.key_r);
    return;
  }
  // Without a readable 24-bit pixel the key stays black (0, 0, 0).
  if (s.empty() || s.bits != 24 || s.width < 1 || s.height < 1) return;
  const uint8_t* p = s.row(0) + (s.trans_mode == kTransRightUp ? size_t(s.width - 1) * 3 : 0);
  std::memcpy(out, p, 3);
}

int32_t surface_key_index(const Surface& s) {
  // Follows the same rule for palette images, returning an index. -1 means no key could be read.
  if (s.trans_mode == kTransKey) return s.key_index;
  if (s.empty() || s.bits != 8 || s.width < 1 || s.height < 1) return -1;
  return s.row(0)[s.trans_mode == kTransRightUp ? s.width - 1 : 0];
}

// ---- The plain sprite drawer.

void draw_surface(const Surface& src, Surface& dst, const Rect* clip, int32_t x, int32_t y, int32_t screen_w,
                  int32_t screen_h) {
  // Only 24-bit destinations are drawn to. An 8-bit source in alpha mode is not drawn at all.
  if (src.empty() || dst.empty() || dst.bits != 24) return;
  if (src.bits != 24 && src.bits != 8) return;
  if (src.bits == 8 && src.trans_mode == kTransAlpha) return;
  Rect c{0, 0, dst.width - 1, dst.height - 1};
  // The clip is bounded by the screen and then by the destination. A clip right edge of 900 with
  // an 800-wide screen and a 640-wide destination ends at column 639.
  if (clip) c = {std::max(0, clip->left), std::max(0, clip->top), std::min(screen_w - 1, clip->right),
                 std::min(screen_h - 1, clip->bottom)};
  c.right = std::min(c.right, dst.width - 1);
  c.bottom = std::min(c.bottom, dst.height - 1);

  // Cells lie side by side across the source. With width 300 and 3 cells, cell 2 starts at column
  // 200, and a current_cell of 5 is clamped to 2.
  const int32_t count = std::max(1, src.cell_count);
  const int32_t cell = std::clamp(src.current_cell, 0, count - 1);
  const int32_t full_cell = src.width / count;
  const int32_t cw = src.cell_width();
  const int32_t col0 = cell * full_cell;

  // The sums are done in 64 bits, so x + cw cannot overflow near the int32 limits.
  const int64_t x0 = std::max<int64_t>(x, c.left), x1 = std::min<int64_t>(int64_t(x) + cw - 1, c.right);
  const int64_t y0 = std::max<int64_t>(y, c.top), y1 = std::min<int64_t>(int64_t(y) + src.height - 1, c.bottom);
  if (x0 > x1 || y0 > y1) return;
  const int n = int(x1 - x0 + 1);
  // The source column of the first drawn pixel. Drawing at x=-10 with the clip's left edge at 0
  // starts 10 columns into the cell.
  const int32_t sx0 = col0 + int32_t(x0 - x);

  RowArgs args;
  args.alpha = src.alpha;
  switch (src.trans_mode) {
    case kTransAlpha: args.kind = src.text_image ? RowBlend::TextMask : RowBlend::Mask; break;
    case kTransCopy: args.kind = RowBlend::Copy; break;
    // Every transparency mode other than alpha and copy is treated as a key-colour mode.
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
      // The mask pointer lies cw pixels to the right of the cell on the same row. Only the Mask
      // and TextMask kinds read it.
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
      // An index past the palette becomes black. A palette entry's low byte becomes blue, then
      // green, then red, matching the 24-bit row order.
      uint32_t p = srow[i] < src.palette.size() ? src.palette[srow[i]] : 0;
      colours[size_t(i) * 3] = uint8_t(p);
      colours[size_t(i) * 3 + 1] = uint8_t(p >> 8);
      colours[size_t(i) * 3 + 2] = uint8_t(p >> 16);
    }
    if (key_index < 0) {
      blend_row(copy, colours.data(), nullptr, drow, n);
      continue;
    }
    // Keyed palette pixels are compared by index, not by colour, so a non-key index whose colour
    // equals the key's is still drawn. Each drawn pixel is blended on its own.
    for (int i = 0; i < n; ++i)
      if (srow[i] != key_index) blend_row(copy, colours.data() + 3 * i, nullptr, drow + 3 * i, 1);
  }
}

}  // namespace kv
