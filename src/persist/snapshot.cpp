// Capturing the engine's state into a saved game's fields and applying them again on load.
#include "persist/snapshot.h"

#include <algorithm>
#include <cstring>

#include "engine/engine.h"
#include "graphics/bmp_file.h"
#include "graphics/image_loader.h"
#include "graphics/surface_ops.h"
#include "persist/save_paths.h"
#include "script/loader.h"
#include "text/buttons.h"
#include "text/glyph.h"
#include "text/text_window.h"

namespace kv {
namespace {

// The backlog sprite of some games is drawn by the lookback itself and is never saved.
constexpr const char* kBacklogSprite = "bklg";

int32_t alpha_of(const Surface& s) { return s.alpha; }

// An empty name clears the slot; any other name yields a loaded picture, which is blank when the
// file is missing.
void load_picture(Engine& e, Surface& dst, const std::string& name) {
  if (name.empty()) {
    dst.release();
    return;
  }
  // A layer sprite ("*n") is drawn by its plug-in; like `lsp`, it gets a 1 x 1 placeholder picture,
  // so that it is a loaded sprite again (its size, cell and alpha) and not an empty slot.
  if (name[0] == '*') {
    dst.release();
    dst.create_blank(1, 1);
    dst.name = name;
    return;
  }
  // A saved game may name a picture that is gone; the game goes on with a blank one.
  load_image(e, dst, name, MissingImage::Blank);
}

// Reads up to six hex digits after the first character, with a non-hex character counting as 0,
// then swaps the first and last byte: "#FF8000" gives 0x0080FF. Fewer digits are not padded, so
// "#F" gives 0x0F0000.
uint32_t hex_colorref(const std::string& s) {
  uint32_t rgb = 0;
  for (size_t k = 1; k < 7 && k < s.size(); ++k) {
    char c = s[k];
    uint32_t v = c >= '0' && c <= '9' ? uint32_t(c - '0')
                 : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                 : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                        : 0;
    rgb = rgb << 4 | v;
  }
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

void restore_background(Engine& e, const std::string& name, int32_t slot) {
  GraphicsState& g = e.graphics;
  const int32_t w = e.app.screen_w, h = e.app.screen_h;
  // A save point restored from memory has no picture file: the screen copy shown now stays.
  if (name == "*bgcpy" && slot < 0 && !g.background.empty()) {
    g.background_name = name;
    return;
  }
  g.background_name = name;
  g.background.reset();
  // For a saved slot the copy comes from save<slot>.ss and is used only when it is 24-bit and the
  // size of the screen; otherwise the background is blank.
  if (name == "*bgcpy") {
    Surface shot;
    if (load_bmp_file(shot, save_path(e, screenshot_file_name(slot))) && shot.width == w && shot.height == h &&
        shot.bits == 24) {
      g.background = std::move(shot);
      g.background.name.clear();
      g.background.trans_mode = kTransCopy;
      return;
    }
    g.background.create_blank(w, h);
    return;
  }
  if (!name.empty() && name[0] == '#') {
    g.background.create_blank(w, h);
    g.background.fill_all(hex_colorref(name));
    return;
  }
  // An empty name counts as black.
  if (name.empty() || name == "black" || name == "white") {
    g.background.create_blank(w, h);
    g.background.fill_all(name == "white" ? 0xFFFFFF : 0);
    return;
  }
  Surface pic;
  load_image(e, pic, name, MissingImage::Blank);
  pic.trans_mode = kTransCopy;
  const int32_t cw = pic.cell_width();
  // A picture of the screen's size is the background itself, as the background command keeps it.
  if (!pic.empty() && pic.bits == 24 && cw == w && pic.width == w && pic.height == h) {
    g.background = std::move(pic);
    g.background.name = name;
    return;
  }
  // Example: a 320 x 240 picture on a 640 x 480 screen lands at (160, 120). A picture that is not
  // 24-bit replaces the blank at its own size.
  g.background.create_blank(w, h);
  // A picture of another size is centred on black, as the background command shows it.
  if (!pic.empty() && pic.bits == 24)
    copy_rect(pic, 0, 0, g.background, w / 2 - cw / 2, h / 2 - pic.height / 2, cw, pic.height);
  else if (!pic.empty())
    g.background = std::move(pic);
  g.background.name = name;
}

}  // namespace

// One size per declared array, in declaration order, which is the order apply_state deals out
// saved array data.
std::vector<size_t> declared_array_sizes(const Engine& e) {
  std::vector<size_t> sizes;
  sizes.reserve(e.vars.arrays.size());
  for (const ArrayVar& a : e.vars.arrays) sizes.push_back(a.data.size());
  return sizes;
}

void capture_fields(const Engine& e, SaveFields& d) {
  const TextState& t = e.text;
  const GraphicsState& g = e.graphics;
  d.version = 1;
  d.bold = t.win.bold;
  d.shadow = t.win.shadow;
  d.lookback_length = int32_t(t.lookback.current.size());
  d.rmode = e.menus.rmenu.enabled ? 1 : 0;
  d.text_r = t.win.text_r;
  d.text_b = t.win.text_b;
  d.text_g = t.win.text_g;
  for (int k = 0; k < 2; ++k) {
    d.cursor_name[size_t(k)] = t.cursors[size_t(k)].spec;
    d.cursor_relative[size_t(k)] = t.cursors[size_t(k)].relative;
    d.cursor_x[size_t(k)] = t.cursors[size_t(k)].x;
    d.cursor_y[size_t(k)] = t.cursors[size_t(k)].y;
  }
  d.window_effect = g.window_effect.type;
  d.window_effect_ms = g.window_effect.duration;
  d.window_effect_image = g.window_effect.image;
  const TextWindow& w = t.win;
  d.window = {w.origin_x, w.origin_y, w.columns, w.lines, w.glyph_w, w.glyph_h, w.pitch_x,
              w.pitch_y,  w.colour,   w.speed,   w.left,  w.top,     w.right,   w.bottom};
  d.window_image = w.image_spec;
  d.background = g.background_name;
  for (size_t k = 0; k < kStandingCount; ++k) {
    const StandingPicture& p = g.standing[k];
    d.standing_name[k] = p.spec;
    d.standing_x[k] = p.x;
    d.standing_y[k] = p.y;
    d.standing_cell[k] = p.surface.current_cell;
    d.standing_alpha[k] = alpha_of(p.surface);
  }
  // The call stack is cut to its live depth, with the depth clamped to 0..kCallStackSize.
  d.stack.assign(e.script.stack.begin(), e.script.stack.begin() + std::clamp(e.script.depth, 0, kCallStackSize));
  d.mono_on = g.monochrome;
  d.mono_b = g.tint_b;
  d.mono_g = g.tint_g;
  d.mono_r = g.tint_r;
  d.nega = g.negative;
  d.sound = sound_save_fields(e);
  d.erase_mode = t.erase_mode;
  d.text_mode = t.text_mode;
  for (size_t k = 0; k < kOverlayCount; ++k) {
    const Bar& b = g.bars[k];
    d.bars[k] = {b.value, b.x, b.y, b.w, b.h, b.max, int32_t(b.colour)};
    const NumberOverlay& n = g.numbers[k];
    d.numbers[k] = {n.value, n.x, n.y, n.w, n.h, int32_t(n.colour)};
  }
  d.sprites_hidden = g.sprites_hidden;
  d.lookback_recording = t.lookback.recording;
  d.button_image = e.text.btn.image_name;
  d.effect_speed = g.effect_speed;
  d.erase_mode2 = 0;
  d.ruby_on = t.ruby_on;
  d.ruby_w = t.ruby_w;
  d.ruby_h = t.ruby_h;
  d.ruby_face = t.ruby_face;
  d.ruby_on2 = t.ruby_on_when_used;
  // Flag slots 0 and 3 both hold whether a lookback tag is pending; apply_state reads back only
  // slots 1, 4 and 5.
  const int32_t tag_pending = !t.lookback.tag.empty();
  d.flags = {tag_pending, e.script.text_hook_done, t.lookback.committed, tag_pending, g.sprites_hidden,
             g.scaled_hidden};
}

void capture_sprite(const Engine& e, size_t n, SavedSprite& o) {
  const Sprite& s = e.graphics.sprites[n];
  // The backlog sprite is saved with no name, so a load leaves its slot empty.
  if (s.spec != kBacklogSprite) o.name = s.spec;
  else o.name.clear();
  o.x = s.x;
  o.y = s.y;
  o.visible = s.visible;
  o.cell = s.surface.current_cell;
  o.alpha = alpha_of(s.surface);
}

void capture_scaled(const Engine& e, size_t n, SavedScaled& o) {
  const ScaledSprite& s = e.graphics.scaled[n];
  o.name = s.spec;
  o.cx = s.x;
  o.cy = s.y;
  o.scale_x = s.scale_x;
  o.scale_y = s.scale_y;
  o.rotation = s.rotation;
  o.visible = s.visible;
  o.alpha = alpha_of(s.surface);
  o.additive = s.additive;
}

// A negative border saves no variables; a border above kVarCount saves them all.
size_t saved_var_count(const Engine& e) { return size_t(std::clamp(e.vars.border, 0, int32_t(kVarCount))); }

void capture_tail(Engine& e, int32_t pos, SaveData& d) {
  const LookbackLog& l = e.text.lookback;
  d.pages = l.pages;
  d.tags = l.tags;
  const std::string& buf = e.script.buffer;
  const size_t p = std::min(size_t(std::max(pos, 0)), buf.size());
  d.lines = int32_t(std::count(buf.begin(), buf.begin() + ptrdiff_t(p), '\n'));
  size_t line_start = buf.rfind('\n', p == 0 ? 0 : p - 1);
  line_start = (line_start == std::string::npos || p == 0) ? 0 : line_start + 1;
  const size_t last = std::min(p + 1, buf.size());
  d.colons = line_start < last ? int32_t(std::count(buf.begin() + ptrdiff_t(line_start), buf.begin() + ptrdiff_t(last), ':')) : 0;
}

int32_t find_saved_position(const Engine& e, int32_t lines, int32_t colons) {
  // Walks past `lines` newlines, then past `colons` colons within that line, and stops at the
  // character after the last one; -1 when a count is negative, the script has too few lines, or
  // the line ends before enough colons.
  if (lines < 0 || colons < 0) return -1;
  const char* buf = e.script.buffer.c_str();
  const size_t size = e.script.buffer.size();
  size_t p = 0;
  for (int32_t k = 0; k < lines; ++k) {
    const void* nl = std::memchr(buf + p, '\n', size - p);
    if (!nl) return -1;
    p = size_t(static_cast<const char*>(nl) - buf) + 1;
  }
  for (int32_t k = 0; k < colons; ++k) {
    while (p < size && buf[p] != ':' && buf[p] != '\n') ++p;
    if (p >= size || buf[p] != ':') return -1;
    ++p;
  }
  return int32_t(p);
}

void apply_state(Engine& e, const SaveData& d, int32_t slot) {
  TextState& t = e.text;
  GraphicsState& g = e.graphics;
  TextWindow& w = t.win;
  e.menus.rmenu.enabled = d.rmode != 0;
  w.bold = d.bold != 0;
  w.shadow = d.shadow != 0;
  w.text_r = d.text_r;
  w.text_b = d.text_b;
  w.text_g = d.text_g;
  g.window_effect = {d.window_effect, d.window_effect_ms, d.window_effect_image};
  w.origin_x = d.window[0];
  w.origin_y = d.window[1];
  w.columns = d.window[2];
  w.lines = d.window[3];
  w.glyph_w = d.window[4];
  w.glyph_h = d.window[5];
  w.pitch_x = d.window[6];
  w.pitch_y = d.window[7];
  w.colour = d.window[8];
  w.speed = d.window[9];
  w.left = d.window[10];
  w.top = d.window[11];
  w.right = d.window[12];
  w.bottom = d.window[13];
  w.image_spec = d.window_image;
  for (size_t k = 0; k < 2; ++k) {
    t.cursors[k].relative = d.cursor_relative[k] != 0;
    t.cursors[k].x = d.cursor_x[k];
    t.cursors[k].y = d.cursor_y[k];
  }
  // Variables, arrays and the call stack.
  for (size_t k = 0; k < d.num.size() && k < size_t(kVarCount); ++k) {
    e.vars.num[k] = d.num[k];
    e.vars.str[k] = d.str[k];
  }
  size_t at = 0;
  for (ArrayVar& a : e.vars.arrays) {
    // Saved elements are dealt out to the arrays in declaration order and any shortfall is
    // zero-filled: with arrays of 10 and 5 and 12 saved values, the first gets 10 and the second
    // gets 2, then three zeros.
    const size_t n = a.data.size(), have = std::min(n, d.array_data.size() - at);
    int32_t* out = a.data.data();
    std::copy_n(d.array_data.begin() + ptrdiff_t(at), have, out);
    std::fill(out + have, out + n, 0);
    at += have;
  }
  // The stack depth comes from the saved length, capped at kCallStackSize.
  e.script.depth = int32_t(std::min(d.stack.size(), size_t(kCallStackSize)));
  std::copy(d.stack.begin(), d.stack.begin() + e.script.depth, e.script.stack.begin());
  // Filters, modes, overlays, effects, ruby.
  g.monochrome = d.mono_on != 0;
  g.tint_b = uint8_t(d.mono_b);
  g.tint_g = uint8_t(d.mono_g);
  g.tint_r = uint8_t(d.mono_r);
  // The negative mode and the effect speed are clamped so any saved value ends up in 0..2.
  g.negative = std::clamp(d.nega, 0, 2);
  t.erase_mode = d.erase_mode;
  t.text_mode = d.text_mode;
  for (size_t k = 0; k < kOverlayCount; ++k) {
    const auto& b = d.bars[k];
    // Saved bars and numbers put the value first; the overlay types take it after the geometry, so
    // the indices are reordered here.
    g.bars[k] = Bar{b[1], b[2], b[3], b[4], b[0], b[5], uint32_t(b[6])};
    const auto& n = d.numbers[k];
    g.numbers[k] = NumberOverlay{n[1], n[2], n[3], n[4], n[0], uint32_t(n[5])};
  }
  // Sprites stay hidden when either of the two saved fields says so.
  g.sprites_hidden = d.flags[4] != 0 || d.sprites_hidden != 0;
  g.scaled_hidden = d.flags[5] != 0;
  t.lookback.recording = d.lookback_recording != 0;
  g.effect_speed = std::clamp(d.effect_speed, 0, 2);
  t.ruby_on = d.ruby_on != 0;
  t.ruby_w = d.ruby_w;
  t.ruby_h = d.ruby_h;
  t.ruby_face = d.ruby_face;
  t.ruby_on_when_used = d.ruby_on2 != 0;
  e.script.text_hook_done = d.flags[1] != 0;
  // The lookback: what was there is replaced by the saved pages.
  lookback_flush(e);
  for (const auto& p : d.pages) t.lookback.pages.push_back(p);
  for (const auto& tag : d.tags) t.lookback.tags.push_back(tag);

  // Pictures: cursors, window image, text layers, background, standing pictures, sprites.
  const bool default_cursors = d.cursor_name[0].empty();
  for (size_t k = 0; k < 2; ++k) {
    std::string name = default_cursors ? (k == 0 ? ":l/3,160,2;cursor0.bmp" : ":l/3,160,2;cursor1.bmp")
                                       : d.cursor_name[k];
    t.cursors[k].spec = name;
    load_image(e, t.cursors[k].image, name, MissingImage::Blank);
  }
  // The text cursor goes back to the start of the window.
  t.cur.column = 0;
  t.cur.line = 0;
  t.cur.half = false;
  // The window image is loaded only for a window coloured -1 that has an image spec; any other
  // window drops its image.
  if (w.colour == -1 && !w.image_spec.empty()) load_image(e, w.image, w.image_spec, MissingImage::Blank);
  else w.image.release();
  clear_text_layers(e);
  restore_background(e, d.background, slot);
  for (size_t k = 0; k < kStandingCount; ++k) {
    StandingPicture& p = g.standing[k];
    p.spec = d.standing_name[k];
    load_picture(e, p.surface, p.spec);
    p.x = d.standing_x[k];
    p.y = d.standing_y[k];
    if (p.defined()) {
      // The cell is clamped into the picture's range: saved cell 5 on a 3-cell picture shows cell
      // 2, and a picture with no cells shows 0. Cell and alpha apply only to a defined picture.
      p.surface.current_cell = std::clamp(d.standing_cell[k], 0, std::max(p.surface.cell_count - 1, 0));
      p.surface.alpha = d.standing_alpha[k];
    }
  }
  for (size_t n = 0; n < kSpriteCount; ++n) {
    Sprite& s = g.sprites[n];
    const SavedSprite& o = d.sprites[n];
    s.spec = o.name;
    load_picture(e, s.surface, s.spec);
    s.x = o.x;
    s.y = o.y;
    s.visible = o.visible;
    if (s.defined()) {
      s.surface.current_cell = std::clamp(o.cell, 0, std::max(s.surface.cell_count - 1, 0));
      s.surface.alpha = o.alpha;
    }
  }
  for (size_t n = 0; n < kScaledSpriteCount; ++n) {
    ScaledSprite& s = g.scaled[n];
    const SavedScaled& o = d.scaled[n];
    s.spec = o.name;
    load_picture(e, s.surface, s.spec);
    s.x = o.cx;
    s.y = o.cy;
    s.scale_x = o.scale_x;
    s.scale_y = o.scale_y;
    s.rotation = o.rotation;
    s.visible = o.visible;
    s.additive = o.additive;
    // The rotated sprite keeps the alpha it had, as the player saw it.
    if (s.defined()) s.surface.alpha = o.alpha;
  }
  // An empty saved name leaves the current button image in place.
  if (!d.button_image.empty()) set_button_image(e, d.button_image);
  // The text window ends hidden, whatever its state was when the game was saved.
  t.window_visible = false;
  t.window_shown = false;
}

}  // namespace kv
