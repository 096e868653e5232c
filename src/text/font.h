// Fonts: face names resolved through fontconfig, glyphs drawn with FreeType. A text cell (one
// double-byte character or two single-byte characters) is drawn white on black at three times the
// cell size and reduced to coverage values with the 3x3 kernel; results are cached per face, size,
// weight and orientation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct GlyphRequest {
  std::string_view face;  // the script's face name, in the game's code page
  uint8_t b1 = 0, b2 = 0;
  int32_t w = 26, h = 26;  // glyph cell size in pixels
  bool bold = false;
  bool vertical = false;
  // A whole-cell character given as a code point (UTF-8 games); when set, `b1` and `b2` are unused.
  char32_t wide = 0;
};

// Reduces a picture drawn at three times the cell size: each output pixel is
// (corners + 2 * edges + 4 * centre) / 16 of its 3x3 block. `src` has `src_stride` bytes per row.
void reduce_3x3(const uint8_t* src, int32_t src_stride, uint8_t* dst, int32_t w, int32_t h);

class FontEngine {
 public:
  // `language`: the fontconfig language of the game's text ("ja", "zh-cn"); empty: the code page's
  // (932 Japanese, the others Simplified Chinese).
  explicit FontEngine(int codepage, std::string_view language = {});
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Coverage of the cell after the 3x drawing and the kernel: w * h bytes, top row first. The pointer
  // stays valid until the next call.
  const uint8_t* coverage(const GlyphRequest& req);
  // The cell drawn at `scale` times its size (scale * w by scale * h bytes, top row first), without
  // the kernel: the 3x picture of the rasteriser, or the 1x picture of plain text images.
  std::vector<uint8_t> draw_cell(const GlyphRequest& req, int32_t scale);

  // The font file fontconfig chose for a face name (for tests and the font menu).
  std::string resolved_file(std::string_view face);
  size_t cache_size() const { return cached_; }
  void clear_cache();

 private:
  struct Impl;
  struct Slot {
    uint64_t key = 0;  // 0: empty
    size_t offset = 0;
  };
  void draw_cell_into(const GlyphRequest& req, int32_t scale, std::vector<uint8_t>& out);
  uint16_t face_id(std::string_view face);
  void insert_slot(uint64_t key, size_t offset);
  void grow_slots();

  std::unique_ptr<Impl> impl_;
  // The glyph cache: open addressing over packed keys; the coverage of every cached cell lies in
  // one arena (a pointer stays valid until the next call, as the arena may move).
  std::vector<Slot> slots_;
  std::vector<uint8_t> arena_;
  size_t cached_ = 0;
  std::vector<std::string> faces_;
  size_t last_face_ = 0;
  // Reused work buffers: the 3x picture, one row for the bold pass, a blank cell.
  std::vector<uint8_t> big_, row_scratch_, scratch_cov_;
};

// The engine's font engine, made on first use for the engine's code page and the game's language.
struct Engine;
FontEngine& fonts(Engine& e);

// The language of the game's text for fontconfig: "ja" for code page 932 and for UTF-8 scripts that
// hold kana, else "zh-cn".
std::string game_language(const Engine& e);

// The installed faces (UTF-8 family names, sorted) that cover `language` and keep the cell grid:
// fixed-pitch faces and dual-width CJK faces (half-width Latin, full-width ideographs).
const std::vector<std::string>& installed_faces(std::string_view language);

}  // namespace kv
