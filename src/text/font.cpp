#include "text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "engine/engine.h"
#include "script/codepage.h"

namespace kv {

namespace {

// The full-width katakana or mark of a half-width form U+FF61 … U+FF9F.
char32_t full_width_katakana(char32_t cp) {
  static const char16_t kWide[] = {
      0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
      0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
      0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
      0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
      0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
  };
  static_assert(sizeof kWide / sizeof kWide[0] == 0xFF9F - 0xFF61 + 1);
  return cp >= 0xFF61 && cp <= 0xFF9F ? char32_t(kWide[cp - 0xFF61]) : cp;
}

}  // namespace

void reduce_3x3(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  // Separable: the rows weighted 1 2 1 first (a loop the compiler vectorises), then the columns of
  // each block weighted 1 2 1. The sum and the shift are those of the 3x3 kernel.
  std::vector<uint16_t> v(size_t(3) * size_t(w));
  uint16_t* __restrict col = v.data();
  for (int32_t j = 0; j < h; ++j) {
    const uint8_t* __restrict r0 = src + size_t(3 * j) * size_t(src_stride);
    const uint8_t* __restrict r1 = r0 + src_stride;
    const uint8_t* __restrict r2 = r1 + src_stride;
    for (int32_t c = 0; c < 3 * w; ++c) col[c] = uint16_t(r0[c] + 2 * r1[c] + r2[c]);
    uint8_t* __restrict out = dst + size_t(j) * size_t(w);
    for (int32_t i = 0; i < w; ++i) out[i] = uint8_t((col[3 * i] + 2 * col[3 * i + 1] + col[3 * i + 2]) >> 4);
  }
}

namespace {

// The face fontconfig offers for CJK text when a named face lacks a character.
constexpr const char* kCjkDefaultFamily = "WenQuanYi Zen Hei Mono";

std::string fc_string(FcPattern* p, const char* object) {
  FcChar8* v = nullptr;
  return FcPatternGetString(p, object, 0, &v) == FcResultMatch && v ? reinterpret_cast<const char*>(v) : "";
}

bool covers_language(FcPattern* p, const char* language) {
  FcLangSet* ls = nullptr;
  return FcPatternGetLangSet(p, FC_LANG, 0, &ls) == FcResultMatch && ls &&
         FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
}

// Whether a face keeps the cell grid: fixed pitch, or dual width (CJK faces with half-width Latin).
// Faces whose spacing fontconfig left open count when their name says so ("... Mono").
bool grid_spacing(FcPattern* p, const std::string& family) {
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) != FcResultMatch)
    return family.find("Mono") != std::string::npos || family.find("mono") != std::string::npos;
  return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

// Whether a face name asks for a serif (Mincho, Song/Ming) face rather than a Gothic one.
bool serif_name(std::string_view utf8) {
  for (std::string_view w : {"明朝", "Mincho", "mincho", "MINCHO", "Ming", "Song", "宋", "serif", "Serif"})
    if (utf8.find(w) != std::string_view::npos) return true;
  return false;
}

// Every installed face pattern (file, index, family, spacing, languages, style).
struct FaceInfo {
  std::string file, family;
  int index = 0;
  bool grid = false, serif = false, japanese_only = false, bold = false;
  std::vector<std::string> names;  // every family name, as fontconfig lists them
  std::vector<std::string> languages;
};

std::vector<FaceInfo> faces_for_language(const char* language) {
  std::vector<FaceInfo> out;
  if (!FcInit()) return out;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_SPACING, FC_LANG, FC_WEIGHT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pat, os);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* f = set->fonts[i];
    FaceInfo info;
    info.file = fc_string(f, FC_FILE);
    info.family = fc_string(f, FC_FAMILY);
    FcPatternGetInteger(f, FC_INDEX, 0, &info.index);
    if (info.file.empty() || info.family.empty() || info.family[0] == '@') continue;
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &name) == FcResultMatch; ++k)
      info.names.emplace_back(reinterpret_cast<const char*>(name));
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(f, FC_WEIGHT, 0, &weight);
    info.bold = weight > FC_WEIGHT_MEDIUM;
    info.grid = grid_spacing(f, info.family);
    info.serif = serif_name(info.family);
    // A face made for Japanese alone (not a pan-CJK face that draws ideographs in Chinese forms).
    info.japanese_only = covers_language(f, "ja") && !covers_language(f, "zh-cn") && !covers_language(f, "zh-tw");
    out.push_back(std::move(info));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  // Regular weights first, then by name, so the choice never depends on the listing order.
  std::sort(out.begin(), out.end(), [](const FaceInfo& a, const FaceInfo& b) {
    return std::tie(a.bold, a.family, a.file, a.index) < std::tie(b.bold, b.family, b.file, b.index);
  });
  return out;
}

// The face a game in `language` draws with when the face it names is not installed: a face made
// for that language keeping the cell grid, of the style the name asks for.
const FaceInfo* language_face(const std::vector<FaceInfo>& faces, std::string_view language, bool serif) {
  const FaceInfo* best = nullptr;
  int best_score = -1;
  for (const FaceInfo& f : faces) {
    int score = (f.grid ? 4 : 0) + (f.serif == serif ? 2 : 0);
    if (language == "ja") score += f.japanese_only ? 8 : 0;
    if (score > best_score) best = &f, best_score = score;
  }
  return best;
}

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
  FT_Face fallback = nullptr, cjk = nullptr;
  bool fallback_done = false, cjk_done = false;

  CodePage cp;
  std::string language;
  std::vector<FaceInfo> language_faces;
  bool language_faces_done = false;

  Impl(int codepage, std::string_view lang) : cp(codepage), language(lang) {
    if (language.empty()) language = codepage == 932 ? "ja" : "zh-cn";
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    FcInit();
    const char* cp = codepage == kUtf8CodePage ? "UTF-8" : codepage == 936 ? "GBK" : "CP932";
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
  std::vector<char32_t> decode(uint8_t b1, uint8_t b2, char32_t wide, bool* double_byte) {
    std::vector<char32_t> cps;
    if (wide != 0) {
      *double_byte = true;
      cps.push_back(wide);
      return cps;
    }
    auto one = [&](std::string_view bytes) {
      std::string u = convert(to_utf32, bytes);
      if (u.size() < 4) return char32_t(0);
      return char32_t(uint8_t(u[0]) | uint8_t(u[1]) << 8 | uint8_t(u[2]) << 16 | uint32_t(uint8_t(u[3])) << 24);
    };
    // The code page's own lead bytes: in code page 932, 0xA1 … 0xDF are half-width katakana.
    *double_byte = cp.is_lead(b1) && !cp.utf8();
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

  const std::vector<FaceInfo>& faces() {
    if (!language_faces_done) {
      language_faces_done = true;
      language_faces = faces_for_language(language.c_str());
    }
    return language_faces;
  }

  // The installed face with the family name (UTF-8; any of its names, case ignored), if any.
  std::pair<std::string, int> installed(const std::string& family_utf8) {
    std::pair<std::string, int> found{"", 0};
    if (family_utf8.empty()) return found;
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, nullptr);
    FcFontSet* set = FcFontList(nullptr, p, os);
    int best_weight = 1 << 30;
    for (int i = 0; set && i < set->nfont; ++i) {
      int weight = FC_WEIGHT_REGULAR, index = 0;
      FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      const std::string file = fc_string(set->fonts[i], FC_FILE);
      // The regular weight of the family (the rasteriser makes bold itself).
      if (!file.empty() && std::abs(weight - FC_WEIGHT_REGULAR) < best_weight)
        found = {file, index}, best_weight = std::abs(weight - FC_WEIGHT_REGULAR);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    return found;
  }

  // The face for a script's face name (UTF-8): the installed face of that name; else a face made
  // for the game's language in the style the name asks for; else what fontconfig offers for a
  // fixed-pitch face of the language.
  std::pair<std::string, int> match(const std::string& family_utf8) {
    auto found = installed(family_utf8);
    if (!found.first.empty()) return found;
    if (const FaceInfo* f = language_face(faces(), language, serif_name(family_utf8))) return {f->file, f->index};
    FcPattern* p = FcPatternCreate();
    if (!family_utf8.empty()) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_utf8.c_str()));
    FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
    FcPatternAddInteger(p, FC_SPACING, FC_MONO);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern* m = FcFontMatch(nullptr, p, &result);
    if (m) {
      found.first = fc_string(m, FC_FILE);
      FcPatternGetInteger(m, FC_INDEX, 0, &found.second);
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

  // For characters the named face lacks: the language's own face, then a pan-CJK face.
  FT_Face fallback_face() {
    if (!fallback_done) {
      fallback_done = true;
      auto [file, index] = match("");
      if (file.empty()) std::tie(file, index) = match(kCjkDefaultFamily);
      if (!file.empty()) fallback = open_file(file, index);
    }
    return fallback;
  }

  // The last resort: a pan-CJK face.
  FT_Face cjk_face() {
    if (!cjk_done) {
      cjk_done = true;
      auto [file, index] = installed(kCjkDefaultFamily);
      if (!file.empty()) cjk = open_file(file, index);
    }
    return cjk;
  }

  // Renders the loaded outline straight into `buf` (all zero) with its pen at (pen_x, baseline): the
  // same rasteriser FT_Render_Glyph runs, on the outline moved by whole pixels, so the coverage is
  // the same without the glyph bitmap and the copy. Outlines whose contours overlap take
  // FreeType's own path (it renders those differently).
  bool render_direct(FT_GlyphSlot slot, uint8_t* buf, int32_t bw, int32_t bh, int32_t pen_x, int32_t baseline) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
#ifdef FT_OUTLINE_OVERLAP
    if (slot->outline.flags & FT_OUTLINE_OVERLAP) return false;
#endif
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.rows = unsigned(bh);
    target.width = unsigned(bw);
    target.pitch = bw;
    target.buffer = buf;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    target.num_grays = 256;
    // Bitmap rows count from the bottom in outline space: buffer row y is outline row bh - 1 - y.
    FT_Outline_Translate(&slot->outline, FT_Pos(pen_x) * 64, FT_Pos(bh - baseline) * 64);
    FT_Raster_Params params{};
    params.target = &target;
    params.source = &slot->outline;
    params.flags = FT_RASTER_FLAG_AA;
    FT_Outline_Render(lib, &slot->outline, &params);
    return true;
  }

  // Draws one code point into `buf` (bw x bh, coverage kept as the maximum) with its pen at
  // (pen_x, baseline). `em_w` is the full-width advance, `cell_h` the font's cell height. `fresh`:
  // nothing has been drawn into `buf` yet.
  void draw_char(FT_Face primary, char32_t cp, uint8_t* buf, int32_t bw, int32_t bh, int32_t pen_x, int32_t pen_y_top,
                 int32_t em_w, int32_t cell_h, bool bold, bool fresh) {
    FT_Face f = primary;
    FT_UInt gi = f ? FT_Get_Char_Index(f, cp) : 0;
    for (FT_Face fb : {fallback_face(), cjk_face()}) {
      if (gi != 0) break;
      if (fb && (gi = FT_Get_Char_Index(fb, cp)) != 0) f = fb;
    }
    int32_t size_w = em_w;
    if (gi == 0 && cp >= 0xFF61 && cp <= 0xFF9F) {
      // A half-width katakana the fonts lack: its full-width form, squeezed into half the width.
      const char32_t wide = full_width_katakana(cp);
      f = primary;
      gi = f ? FT_Get_Char_Index(f, wide) : 0;
      for (FT_Face fb : {fallback_face(), cjk_face()}) {
        if (gi != 0) break;
        if (fb && (gi = FT_Get_Char_Index(fb, wide)) != 0) f = fb;
      }
      size_w = std::max<int32_t>(1, em_w / 2);
    }
    if (!f || gi == 0 || cell_h <= 0 || em_w <= 0) return;
    int32_t units_h = int32_t(f->ascender) - int32_t(f->descender);
    if (units_h <= 0) units_h = f->units_per_EM;
    int32_t em_h = std::max<int32_t>(1, int32_t(int64_t(cell_h) * f->units_per_EM / units_h));
    if (FT_Set_Pixel_Sizes(f, FT_UInt(size_w), FT_UInt(em_h)) != 0) return;
    if (FT_Load_Glyph(f, gi, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
    FT_GlyphSlot slot = f->glyph;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Embolden(&slot->outline, em_h * 64 / 24);
    int32_t baseline = pen_y_top + int32_t(int64_t(f->ascender) * em_h / f->units_per_EM);
    if (fresh && render_direct(slot, buf, bw, bh, pen_x, baseline)) return;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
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
    bool fresh = true;
    for (char32_t cp : cps) {
      draw_char(f, cp, buf, bw, bh, pen, 0, 2 * half_w, font_h, bold, fresh);
      fresh = false;
      pen += double_byte ? 2 * half_w : half_w;
    }
  }
};

FontEngine::FontEngine(int codepage, std::string_view language) : impl_(std::make_unique<Impl>(codepage, language)) {}
FontEngine::~FontEngine() = default;

std::string FontEngine::resolved_file(std::string_view face) {
  impl_->face_for(face);
  return impl_->file_of_name[std::string(face)];
}

namespace {

// Bold's second drawing one pixel to the right: each pixel becomes the larger of itself and its left
// neighbour (as they were before this pass).
void bold_pass(uint8_t* buf, int32_t w, int32_t h, std::vector<uint8_t>& scratch) {
  if (w < 2) return;
  scratch.resize(size_t(w));
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* __restrict r = buf + size_t(y) * size_t(w);
    uint8_t* __restrict old = scratch.data();
    std::copy_n(r, size_t(w), old);
    for (int32_t x = 1; x < w; ++x) r[x] = std::max(old[x], old[x - 1]);
  }
}

// Cells larger than this are drawn blank: a 3x picture of a bigger cell would take tens of
// megabytes for text no screen can show.
constexpr int32_t kMaxCellSize = 1024;

}  // namespace

void FontEngine::draw_cell_into(const GlyphRequest& req, int32_t scale, std::vector<uint8_t>& out) {
  const int32_t sw = std::max<int32_t>(1, scale * req.w), sh = std::max<int32_t>(1, scale * req.h);
  out.assign(size_t(sw) * size_t(sh), 0);
  if (req.w > kMaxCellSize || req.h > kMaxCellSize) return;
  bool double_byte = false;
  const std::vector<char32_t> cps = impl_->decode(req.b1, req.b2, req.wide, &double_byte);
  if (cps.empty() || cps[0] == 0) return;
  FT_Face f = impl_->face_for(req.face);
  const bool rotate = req.vertical && (!double_byte || rotates_in_vertical(cps[0]));
  if (!rotate) {
    impl_->draw_run(f, cps, double_byte, out.data(), sw, sh, sh, sw / 2, req.bold);
    if (req.vertical && shifts_in_vertical(cps[0])) {
      // Move the mark from the bottom-left quarter to the top-right quarter.
      std::vector<uint8_t> moved(out.size(), 0);
      const int32_t dx = sw * 5 / 8, dy = sh * 5 / 8;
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
  if (req.bold) bold_pass(out.data(), sw, sh, row_scratch_);
}

std::vector<uint8_t> FontEngine::draw_cell(const GlyphRequest& req, int32_t scale) {
  std::vector<uint8_t> out;
  draw_cell_into(req, scale, out);
  return out;
}

uint16_t FontEngine::face_id(std::string_view face) {
  if (last_face_ < faces_.size() && faces_[last_face_] == face) return uint16_t(last_face_);
  for (size_t k = 0; k < faces_.size(); ++k)
    if (faces_[k] == face) return uint16_t(last_face_ = k);
  // A script that names endless faces starts the cache over rather than run out of ids.
  if (faces_.size() >= 0xFFFF) clear_cache();
  faces_.emplace_back(face);
  return uint16_t(last_face_ = faces_.size() - 1);
}

void FontEngine::clear_cache() {
  slots_.clear();
  arena_.clear();
  cached_ = 0;
  faces_.clear();
  last_face_ = 0;
}

const uint8_t* FontEngine::coverage(const GlyphRequest& req) {
  const int32_t w = std::max<int32_t>(req.w, 1), h = std::max<int32_t>(req.h, 1);
  const size_t n = size_t(w) * size_t(h);
  if (req.w > kMaxCellSize || req.h > kMaxCellSize || req.w < 0 || req.h < 0) {
    scratch_cov_.assign(n, 0);
    return scratch_cov_.data();
  }
  // Key: face id, width and height (11 bits each, up to 1024), the two bytes, bold, vertical. A code
  // point cell puts its low 16 bits where the bytes go and its plane + 1 in the top 8 bits.
  const uint64_t chars = req.wide != 0 ? uint64_t(req.wide & 0xFFFF) | uint64_t((req.wide >> 16) + 1) << 48
                                       : uint64_t(req.b1) << 8 | uint64_t(req.b2);
  const uint64_t key = (uint64_t(face_id(req.face)) << 40 | uint64_t(req.w) << 29 | uint64_t(req.h) << 18 |
                        (chars & 0xFFFF) << 2 | (chars >> 48) << 56 | uint64_t(req.bold) << 1 |
                        uint64_t(req.vertical)) + 1;  // 0 marks an empty slot
  if (!slots_.empty()) {
    const size_t mask = slots_.size() - 1;
    for (size_t k = size_t(key * 0x9E3779B97F4A7C15ull >> 32) & mask;; k = (k + 1) & mask) {
      if (slots_[k].key == key) return arena_.data() + slots_[k].offset;
      if (slots_[k].key == 0) break;
    }
  }
  // The cache is bounded: a game that cycles through many sizes starts over rather than grow.
  if (cached_ >= 8192 || arena_.size() + n > (size_t(32) << 20)) {
    // Only the glyphs go; face ids stay valid, so the key above still holds.
    slots_.clear();
    arena_.clear();
    cached_ = 0;
  }
  if (slots_.empty() || (cached_ + 1) * 2 > slots_.size()) grow_slots();
  draw_cell_into(req, 3, big_);
  const size_t offset = arena_.size();
  arena_.resize(offset + n, 0);
  if (req.w > 0 && req.h > 0) reduce_3x3(big_.data(), 3 * req.w, arena_.data() + offset, req.w, req.h);
  insert_slot(key, offset);
  return arena_.data() + offset;
}

void FontEngine::insert_slot(uint64_t key, size_t offset) {
  const size_t mask = slots_.size() - 1;
  size_t k = size_t(key * 0x9E3779B97F4A7C15ull >> 32) & mask;
  while (slots_[k].key != 0) k = (k + 1) & mask;
  slots_[k] = {key, offset};
  ++cached_;
}

void FontEngine::grow_slots() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(std::max<size_t>(256, old.size() * 2), Slot{});
  cached_ = 0;
  for (const Slot& s : old)
    if (s.key != 0) insert_slot(s.key, s.offset);
}

FontEngine& fonts(Engine& e) {
  if (!e.text.fonts) e.text.fonts = std::make_shared<FontEngine>(e.codepage.number, game_language(e));
  return *e.text.fonts;
}

std::string game_language(const Engine& e) {
  if (e.codepage.number == 932) return "ja";
  if (!e.codepage.utf8()) return "zh-cn";
  // A UTF-8 script is Japanese when it holds kana.
  if (utf8_holds_kana(e.script.buffer)) return "ja";
  return "zh-cn";
}

const std::vector<std::string>& installed_faces(std::string_view language) {
  // Listing the installed faces takes a while; the list does not change while the program runs.
  static std::unordered_map<std::string, std::vector<std::string>> lists;
  auto it = lists.find(std::string(language));
  if (it != lists.end()) return it->second;
  std::vector<std::string> names;
  for (const FaceInfo& f : faces_for_language(std::string(language).c_str()))
    if (f.grid && std::find(names.begin(), names.end(), f.family) == names.end()) names.push_back(f.family);
  std::sort(names.begin(), names.end());
  return lists.emplace(std::string(language), std::move(names)).first->second;
}

}  // namespace kv
