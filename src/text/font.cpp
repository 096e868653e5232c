#include "text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "app/engine.h"

namespace kv {

void reduce_3x3(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t w, int32_t h) {
  for (int32_t j = 0; j < h; ++j) {
    const uint8_t* r0 = src + size_t(3 * j) * size_t(src_stride);
    const uint8_t* r1 = r0 + src_stride;
    const uint8_t* r2 = r1 + src_stride;
    uint8_t* out = dst + size_t(j) * size_t(w);
    for (int32_t i = 0; i < w; ++i) {
      int32_t c = 3 * i;
      int32_t sum = r0[c] + 2 * r0[c + 1] + r0[c + 2] + 2 * r1[c] + 4 * r1[c + 1] + 2 * r1[c + 2] + r2[c] +
                    2 * r2[c + 1] + r2[c + 2];
      out[i] = uint8_t(sum >> 4);
    }
  }
}

namespace {

// The face fontconfig offers for CJK text when a named face lacks a character.
constexpr const char* kCjkDefaultFamily = "WenQuanYi Zen Hei Mono";

// Characters that vertical text shows turned a quarter clockwise (brackets, dashes, long vowel mark),
// as the vertical forms of a vertical font do.
bool rotates_in_vertical(char32_t c) {
  switch (c) {
    case 0x30FC: case 0xFF0D: case 0x2015: case 0x2014: case 0x2026: case 0x2025: case 0xFF5E: case 0x301C:
    case 0x300C: case 0x300D: case 0x300E: case 0x300F: case 0xFF08: case 0xFF09: case 0xFF3B: case 0xFF3D:
    case 0xFF5B: case 0xFF5D: case 0x3010: case 0x3011: case 0x3008: case 0x3009: case 0x300A: case 0x300B:
    case 0x3014: case 0x3015: case 0xFF1D: case 0xFF1C: case 0xFF1E:
      return true;
    default: return false;
  }
}

// Small punctuation that vertical text moves to the top-right quarter of the cell.
bool shifts_in_vertical(char32_t c) { return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E; }

}  // namespace

struct FontEngine::Impl {
  FT_Library lib = nullptr;
  iconv_t to_utf32 = iconv_t(-1);
  iconv_t to_utf8 = iconv_t(-1);
  std::unordered_map<std::string, FT_Face> by_file;   // "path#index"
  std::unordered_map<std::string, FT_Face> by_name;   // script face name -> face (may be null)
  std::unordered_map<std::string, std::string> file_of_name;
  FT_Face fallback = nullptr;
  bool fallback_done = false;

  explicit Impl(int codepage) {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    FcInit();
    const char* cp = codepage == 936 ? "GBK" : "CP932";
    to_utf32 = iconv_open("UTF-32LE", cp);
    to_utf8 = iconv_open("UTF-8", cp);
  }
  ~Impl() {
    for (auto& [k, f] : by_file)
      if (f) FT_Done_Face(f);
    if (lib) FT_Done_FreeType(lib);
    if (to_utf32 != iconv_t(-1)) iconv_close(to_utf32);
    if (to_utf8 != iconv_t(-1)) iconv_close(to_utf8);
  }

  std::string convert(iconv_t cd, std::string_view in) {
    if (cd == iconv_t(-1)) return {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t left = in.size(), room = out.size();
    char* dst = out.data();
    if (iconv(cd, &src, &left, &dst, &room) == size_t(-1)) return {};
    out.resize(out.size() - room);
    return out;
  }

  // The code points of a cell: one for a double-byte character, up to two for single bytes.
  std::vector<char32_t> decode(uint8_t b1, uint8_t b2, bool* double_byte) {
    std::vector<char32_t> cps;
    auto one = [&](std::string_view bytes) {
      std::string u = convert(to_utf32, bytes);
      if (u.size() < 4) return char32_t(0);
      return char32_t(uint8_t(u[0]) | uint8_t(u[1]) << 8 | uint8_t(u[2]) << 16 | uint32_t(uint8_t(u[3])) << 24);
    };
    *double_byte = b1 >= 0x81 && b1 <= 0xFE;
    if (*double_byte) {
      char pair[2] = {char(b1), char(b2)};
      cps.push_back(one({pair, 2}));
      return cps;
    }
    for (uint8_t b : {b1, b2}) {
      if (b == 0) break;
      char c = char(b);
      cps.push_back(b < 0x80 ? char32_t(b) : one({&c, 1}));
    }
    return cps;
  }

  FT_Face open_file(const std::string& path, int index) {
    std::string key = path + "#" + std::to_string(index);
    auto it = by_file.find(key);
    if (it != by_file.end()) return it->second;
    FT_Face f = nullptr;
    if (!lib || FT_New_Face(lib, path.c_str(), index, &f) != 0) f = nullptr;
    by_file[key] = f;
    return f;
  }

  // Asks fontconfig for a fixed-pitch face for Chinese text with the family name (UTF-8).
  std::pair<std::string, int> match(const std::string& family_utf8) {
    FcPattern* p = FcPatternCreate();
    if (!family_utf8.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    std::pair<std::string, int> found{"", 0};
    if (m) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) found.first = reinterpret_cast<char*>(file);
      FcPatternGetInteger(m, FC_INDEX, 0, &index);
      found.second = index;
      FcPatternDestroy(m);
    }
    FcPatternDestroy(p);
    return found;
  }

  FT_Face face_for(std::string_view name) {
    std::string key(name);
    auto it = by_name.find(key);
    if (it != by_name.end()) return it->second;
    auto [file, index] = match(convert(to_utf8, name));
    file_of_name[key] = file;
    FT_Face f = file.empty() ? nullptr : open_file(file, index);
    by_name[key] = f;
    return f;
  }

  FT_Face fallback_face() {
    if (!fallback_done) {
      fallback_done = true;
      auto [file, index] = match(kCjkDefaultFamily);
      if (!file.empty()) fallback = open_file(file, index);
    }
    return fallback;
  }

  // Draws one code point into `buf` (bw x bh, coverage kept as the maximum) with its pen at
  // (pen_x, baseline). `em_w` is the full-width advance, `cell_h` the font's cell height.
  void draw_char(FT_Face primary, char32_t cp, uint8_t* buf, int32_t bw, int32_t bh, int32_t pen_x, int32_t pen_y_top,
                 int32_t em_w, int32_t cell_h, bool bold) {
    FT_Face f = primary;
    FT_UInt gi = f ? FT_Get_Char_Index(f, cp) : 0;
    if (gi == 0) {
      FT_Face fb = fallback_face();
      if (fb && (gi = FT_Get_Char_Index(fb, cp)) != 0) f = fb;
    }
    if (!f || gi == 0 || cell_h <= 0 || em_w <= 0) return;
    int32_t units_h = int32_t(f->ascender) - int32_t(f->descender);
    if (units_h <= 0) units_h = f->units_per_EM;
    int32_t em_h = std::max<int32_t>(1, int32_t(int64_t(cell_h) * f->units_per_EM / units_h));
    if (FT_Set_Pixel_Sizes(f, FT_UInt(em_w), FT_UInt(em_h)) != 0) return;
    if (FT_Load_Glyph(f, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot slot = f->glyph;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, em_h * 64 / 24);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    int32_t baseline = pen_y_top + int32_t(int64_t(f->ascender) * em_h / f->units_per_EM);
    const FT_Bitmap& bm = slot->bitmap;
    int32_t left = pen_x + slot->bitmap_left, top = baseline - slot->bitmap_top;
    for (int32_t r = 0; r < int32_t(bm.rows); ++r) {
      int32_t y = top + r;
      if (y < 0 || y >= bh) continue;
      const uint8_t* src = bm.buffer + r * bm.pitch;
      uint8_t* dst = buf + size_t(y) * size_t(bw);
      for (int32_t c = 0; c < int32_t(bm.width); ++c) {
        int32_t x = left + c;
        if (x >= 0 && x < bw && src[c] > dst[x]) dst[x] = src[c];
      }
    }
  }

  // Draws a run of code points upright: a double-byte character fills the cell, single-byte
  // characters take half a cell each.
  void draw_run(FT_Face f, const std::vector<char32_t>& cps, bool double_byte, uint8_t* buf, int32_t bw, int32_t bh,
                int32_t font_h, int32_t half_w, bool bold) {
    int32_t pen = 0;
    for (char32_t cp : cps) {
      draw_char(f, cp, buf, bw, bh, pen, 0, 2 * half_w, font_h, bold);
      pen += double_byte ? 2 * half_w : half_w;
    }
  }
};

FontEngine::FontEngine(int codepage) : impl_(std::make_unique<Impl>(codepage)) {}
FontEngine::~FontEngine() = default;

std::string FontEngine::resolved_file(std::string_view face) {
  impl_->face_for(face);
  return impl_->file_of_name[std::string(face)];
}

std::vector<uint8_t> FontEngine::draw_cell(const GlyphRequest& req, int32_t scale) {
  int32_t sw = std::max<int32_t>(1, scale * req.w), sh = std::max<int32_t>(1, scale * req.h);
  std::vector<uint8_t> out(size_t(sw) * size_t(sh), 0);
  bool double_byte = false;
  std::vector<char32_t> cps = impl_->decode(req.b1, req.b2, &double_byte);
  if (cps.empty() || cps[0] == 0) return out;
  FT_Face f = impl_->face_for(req.face);
  bool rotate = req.vertical && (!double_byte || rotates_in_vertical(cps[0]));
  if (!rotate) {
    impl_->draw_run(f, cps, double_byte, out.data(), sw, sh, sh, sw / 2, req.bold);
    if (req.vertical && shifts_in_vertical(cps[0])) {
      // Move the mark from the bottom-left quarter to the top-right quarter.
      std::vector<uint8_t> moved(out.size(), 0);
      int32_t dx = sw * 5 / 8, dy = sh * 5 / 8;
      for (int32_t y = dy; y < sh; ++y)
        for (int32_t x = 0; x + dx < sw; ++x) moved[size_t(y - dy) * sw + size_t(x + dx)] = out[size_t(y) * sw + x];
      out.swap(moved);
    }
  } else {
    // Drawn along a horizontal run as long as the cell is tall, then turned a quarter clockwise.
    std::vector<uint8_t> run(size_t(sh) * size_t(sw), 0);
    impl_->draw_run(f, cps, double_byte, run.data(), sh, sw, sw, sh / 2, req.bold);
    for (int32_t v = 0; v < sw; ++v)
      for (int32_t u = 0; u < sh; ++u) out[size_t(u) * sw + size_t(sw - 1 - v)] = run[size_t(v) * sh + u];
  }
  if (req.bold) {
    // Bold is also drawn a second time one pixel to the right.
    for (int32_t y = 0; y < sh; ++y) {
      uint8_t* r = out.data() + size_t(y) * sw;
      for (int32_t x = sw - 1; x > 0; --x) r[x] = std::max(r[x], r[x - 1]);
    }
  }
  return out;
}

const uint8_t* FontEngine::coverage(const GlyphRequest& req) {
  std::string key;
  key.reserve(req.face.size() + 16);
  key.append(req.face);
  char tail[14];
  std::memcpy(tail, &req.w, 4);
  std::memcpy(tail + 4, &req.h, 4);
  tail[8] = char(req.b1);
  tail[9] = char(req.b2);
  tail[10] = char(req.bold);
  tail[11] = char(req.vertical);
  tail[12] = 0;
  tail[13] = 0;
  key.append(tail, sizeof tail);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second.data();
  // The cache is bounded: a game that cycles through many sizes starts over rather than grow.
  if (cache_.size() >= 8192) cache_.clear();
  std::vector<uint8_t> big = draw_cell(req, 3);
  std::vector<uint8_t> cov(size_t(std::max(req.w, 1)) * size_t(std::max(req.h, 1)), 0);
  if (req.w > 0 && req.h > 0) reduce_3x3(big.data(), 3 * req.w, cov.data(), req.w, req.h);
  return cache_.emplace(std::move(key), std::move(cov)).first->second.data();
}

FontEngine& fonts(Engine& e) {
  if (!e.text.fonts) e.text.fonts = std::make_shared<FontEngine>(e.codepage.number);
  return *e.text.fonts;
}

}  // namespace kv
