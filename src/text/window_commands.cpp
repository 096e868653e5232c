// Commands that set up the text window, its fonts and its visibility.
#include <algorithm>

#include "engine/engine.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/glyph.h"
#include "text/text_window.h"

namespace kv {

namespace {

// Names longer than kFaceNameBytes bytes are cut to that many bytes, so every face setter stores
// at most that size.
std::string face_arg(Engine& e) {
  std::string s = read_string(e);
  if (s.size() > kFaceNameBytes) s.resize(kFaceNameBytes);
  return s;
}

// The old window is hidden and a new page begun before any argument is read, so no text drawn for
// the old geometry stays on screen. Only `setwindow` clears the lookback; `setwindow3` keeps it.
// Arguments, in order: x, y, columns, lines, glyph width, glyph height, x gap, y gap, speed, bold,
// shadow, then a '#' colour with four edges or an image name with its top-left corner.
void set_window(Engine& e, bool clear_lookback) {
  TextState& t = e.text;
  hide_text_window(e, true);
  new_page(e);
  if (clear_lookback) {
    t.lookback.pages.clear();
    t.lookback.tags.clear();
    t.lookback.current.clear();
  }
  TextWindow& w = t.win;
  int32_t x = read_number(e);
  read_comma(e);
  int32_t y = read_number(e);
  read_comma(e);
  int32_t columns = read_number(e);
  read_comma(e);
  int32_t lines = read_number(e);
  // Columns and lines of zero pass this check; only negative counts are reported.
  if (columns < 0 || lines < 0) script_error(e, "エラー", "setwindowの縦横文字数指定が間違っています。");
  w.origin_x = x;
  w.origin_y = y;
  w.columns = columns;
  w.lines = lines;
  read_comma(e);
  w.glyph_w = read_number(e);
  read_comma(e);
  w.glyph_h = read_number(e);
  read_comma(e);
  // Pitch is glyph size plus gap: a 24-pixel glyph with a gap of 2 steps 26 pixels per column.
  w.pitch_x = w.glyph_w + read_number(e);
  read_comma(e);
  w.pitch_y = w.glyph_h + read_number(e);
  read_comma(e);
  w.speed = read_number(e);
  read_comma(e);
  w.bold = read_number(e) != 0;
  read_comma(e);
  w.shadow = read_number(e) != 0;
  read_comma(e);
  // A leading '#' picks a plain colour with explicit edges; anything else is read as an image
  // name.
  if (skip_blanks(e) == '#') {
    w.colour = read_colour(e);
    w.image.reset();
    w.image_spec.clear();
    read_comma(e);
    w.left = read_number(e);
    read_comma(e);
    w.top = read_number(e);
    read_comma(e);
    w.right = read_number(e);
    read_comma(e);
    w.bottom = read_number(e);
  } else {
    w.image_spec = read_string(e);
    load_image(e, w.image, w.image_spec);
    // A colour of -1 marks the window as drawn from its image.
    w.colour = -1;
    read_comma(e);
    w.left = read_number(e);
    read_comma(e);
    w.top = read_number(e);
    // Edges are inclusive and come from the image size: a 640-wide image at left 10 gives right
    // 649.
    w.right = w.left + w.image.width - 1;
    w.bottom = w.top + w.image.height - 1;
  }
  present_display(e);
}

void set_chips_visible(Engine& e, bool visible) {
  for (int32_t n : e.text.window_chips) set_sprite_visible(e, n, visible);
}

}  // namespace

void cmd_setwindow(Engine& e) { set_window(e, true); }
void cmd_setwindow3(Engine& e) { set_window(e, false); }

// Changes only the background (colour or image) and keeps the geometry: the window is marked
// hidden and its rectangle redrawn, then the new background is shown.
void cmd_setwindow2(Engine& e) {
  TextState& t = e.text;
  t.window_visible = false;
  t.window_shown = false;
  show_window_rect(e);
  if (skip_blanks(e) == '#') {
    t.win.colour = read_colour(e);
    t.win.image.reset();
    t.win.image_spec.clear();
  } else {
    t.win.image_spec = read_string(e);
    load_image(e, t.win.image, t.win.image_spec);
    t.win.colour = -1;
  }
  t.window_visible = true;
  show_window_rect(e);
  t.window_shown = true;
  present_display(e);
}

void cmd_font(Engine& e) { e.text.selected_face = face_arg(e); }
void cmd_setfont(Engine& e) { cmd_font(e); }
// The selected face follows the default face until something chooses another (`font`, the font
// menu, the saved environment), so the game starts in the face the define block names.
void cmd_defaultfont(Engine& e) {
  TextState& t = e.text;
  std::string face = face_arg(e);
  // The selected face is moved only while it still equals the old default, so a face chosen by
  // `font` survives a later `defaultfont`.
  if (t.selected_face == t.default_face) t.selected_face = face;
  t.default_face = std::move(face);
}

void cmd_spfont(Engine& e) {
  TextState& t = e.text;
  char c = skip_blanks(e);
  // A string argument starts with '"', '`' or '$'; otherwise only the word `clear` is accepted,
  // and it resets the sprite font to its defaults.
  if (c != '"' && c != '`' && c != '$') {
    if (read_token(e) != "clear") script_error(e, "エラー", "spfontの引数は、文字列もしくはclearです。");
    t.sprite_font = SpriteFont{};
    return;
  }
  SpriteFont f;
  f.face = face_arg(e);
  if (read_optional_comma(e)) {
    f.w = read_number(e);
    read_comma(e);
    f.h = read_number(e);
    read_comma(e);
    // As in `setwindow`, pitch is size plus the gap argument.
    f.pitch_x = f.w + read_number(e);
    read_comma(e);
    f.pitch_y = f.h + read_number(e);
    read_comma(e);
    f.bold = read_number(e) != 0;
    read_comma(e);
    f.shadow = read_number(e) != 0;
  } else {
    // The window's font as it is now; later window changes do not follow.
    f.w = t.win.glyph_w;
    f.h = t.win.glyph_h;
    f.pitch_x = t.win.pitch_x;
    f.pitch_y = t.win.pitch_y;
    f.bold = t.win.bold;
    f.shadow = t.win.shadow;
  }
  t.sprite_font = f;
}

void cmd_mojitype(Engine& e) { e.text.render_type = read_number(e); }

void cmd_shadedistance(Engine& e) {
  int32_t dx = read_number(e);
  read_comma(e);
  int32_t dy = read_number(e);
  e.text.shadow_offset = true;
  e.text.shadow_dx = dx;
  e.text.shadow_dy = dy;
}

void cmd_tateyoko(Engine& e) {
  TextCursor& c = e.text.cur;
  c.requested_orientation = read_number(e) != 0 ? 1 : 0;
  // The new orientation applies at once only when the cursor is at the start of the page;
  // elsewhere only the request is stored.
  if (c.column == 0 && c.line == 0) c.orientation = c.requested_orientation;
}

void cmd_setcolor(Engine& e) {
  int32_t n = read_number(e);
  // Valid indices are 0 to 255, the range of the palette index.
  if (n < 0 || n > 255) script_error(e, "エラー", "setcolorの番号は0-255です");
  read_comma(e);
  e.text.palette[size_t(n)] = read_colour(e);
}

void cmd_windowchip(Engine& e) {
  int32_t n = read_number(e);
  // The list holds 1000 sprites; further registrations are ignored.
  if (e.text.window_chips.size() < size_t(kMaxWindowChips)) e.text.window_chips.push_back(n);
}

void cmd_textmode(Engine& e) {
  int32_t n = read_number(e);
  // A shown window is hidden before the mode changes.
  if (e.text.window_shown) hide_text_window(e);
  e.text.text_mode = n;
}

void cmd_erasetextwindow(Engine& e) { e.text.erase_mode = read_number(e); }

void cmd_textoff(Engine& e) {
  // The window chips are hidden together with the window.
  set_chips_visible(e, false);
  hide_text_window(e, true);
}

void cmd_texton(Engine& e) {
  TextState& t = e.text;
  // Chips are shown before the window so they appear with its effect.
  set_chips_visible(e, true);
  t.window_visible = true;
  show_window_with_effect(e, true);
  t.window_shown = true;
}

void cmd_texthide(Engine& e) {
  e.text.text_hidden = true;
  show_window_with_effect(e, false);
}

void cmd_textshow(Engine& e) {
  e.text.text_hidden = false;
  show_window_with_effect(e, false);
}

void cmd_textclear(Engine& e) {
  TextState& t = e.text;
  // The page's text is committed to the lookback before the cursor resets, so it stays in the
  // history.
  lookback_commit(e);
  t.cur.column = 0;
  t.cur.line = 0;
  t.cur.half = false;
  t.cur.page_full = false;
  clear_text_layers(e);
  // Text on the new page uses the face selected at the time of the clear.
  t.page_face = t.selected_face;
  if (t.window_shown) {
    show_window_rect(e);
    t.window_shown = true;
  }
}

}  // namespace kv
