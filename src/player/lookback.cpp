// The lookback's name tags and the commands that configure, read and show the page log.
#include "player/lookback.h"

#include <algorithm>

#include "engine/engine.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/text_image.h"
#include "text/text_window.h"

namespace kv {

namespace {

// The limit counts bytes, not characters.
constexpr size_t kMaxTagBytes = 255;

// Shows a string in a sprite as a text image (`logsp` and its forms). `layout` null: the text window's.
void log_sprite(Engine& e, bool visible, bool own_layout) {
  // Arguments in order: sprite number, text, x, y; the "2" forms add four numbers; then any number
  // of colours follow.
  const int32_t n = read_number(e);
  read_comma(e);
  const std::string text = read_string(e);
  read_comma(e);
  const int32_t x = read_number(e);
  read_comma(e);
  const int32_t y = read_number(e);
  StringImageLayout layout = window_string_layout(e);
  if (own_layout) {
    int32_t v[4];
    for (int32_t& a : v) {
      read_comma(e);
      a = read_number(e);
    }
    // The four extra numbers are glyph width, glyph height and the gaps added to each to give the
    // pitch. For example, 24,24,2,4 gives a pitch of 26x28.
    layout.w = v[0];
    layout.h = v[1];
    layout.pitch_x = v[0] + v[2];
    layout.pitch_y = v[1] + v[3];
  }
  std::vector<int32_t> colours;
  while (read_optional_comma(e)) {
    uint32_t ref = read_colorref(e);
    // The low and high bytes of the colour reference swap places and the middle byte stays:
    // 0x123456 becomes 0x563412.
    colours.push_back(int32_t((ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF)));
  }
  Sprite& sp = sprite_at(e, n);
  hide_text_window(e);
  // If the sprite is already shown, its old area is marked for redrawing before the picture is
  // replaced.
  if (sp.defined() && sp.visible && !sp.surface.empty()) add_sprite_area(e, n);
  sp.x = x;
  sp.y = y;
  sp.surface.reset();
  render_string_image(e, sp.surface, text, colours, layout);
  show_text_sprite(e, n, visible);
}

}  // namespace

void lookback_set_tag(Engine& e, std::string_view tag) {
  LookbackLog& l = e.text.lookback;
  l.tag.assign(tag.substr(0, std::min(tag.size(), kMaxTagBytes)));
  // The pending flag is set on every call, even when the tag is unchanged.
  l.tag_pending = true;
}

std::string lookback_tag(const Engine& e, int32_t n) {
  const LookbackLog& l = e.text.lookback;
  // Zero and negative numbers both give the current tag.
  if (n <= 0) return l.tag;
  if (l.tags.empty()) return {};
  // With three tags, n = 1 gives tags[2] (the newest) and n = 5 is clamped to 3, giving tags[0]
  // (the oldest).
  size_t k = std::min(size_t(n), l.tags.size());
  return l.tags[l.tags.size() - k];
}

void cmd_lookbackon(Engine& e) { e.text.lookback.recording = true; }
void cmd_lookbackoff(Engine& e) { e.text.lookback.recording = false; }
void cmd_lookbackflush(Engine& e) { lookback_flush(e); }

void cmd_maxkaisoupage(Engine& e) {
  // At least one page: the viewer and `getlog 1` always have the last page to work with.
  e.text.lookback.max_pages = std::max(read_number(e), 1);
  LookbackLog& l = e.text.lookback;
  size_t max_pages = size_t(l.max_pages);
  // Only the newest `max_pages` entries are kept: with 10 pages and a limit of 4, the first 6 are
  // erased. Tags are trimmed the same way.
  if (l.pages.size() > max_pages) l.pages.erase(l.pages.begin(), l.pages.end() - ptrdiff_t(max_pages));
  if (l.tags.size() > max_pages) l.tags.erase(l.tags.begin(), l.tags.end() - ptrdiff_t(max_pages));
}

void cmd_lookbackcolor(Engine& e) {
  int32_t rgb = 0;
  // A bare `#rrggbb` literal is read directly; any other argument is read as a string, which must
  // start with '#'.
  if (skip_blanks(e) == '#') {
    rgb = read_colour(e);
  } else {
    std::string s = read_string(e);
    if (s.empty() || s[0] != '#' || !parse_colour(s, &rgb))
      script_error(e, "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。");
  }
  LookbackViewState& v = e.menus.lookback;
  v.r = (rgb >> 16) & 0xFF;
  v.g = (rgb >> 8) & 0xFF;
  v.b = rgb & 0xFF;
}

void cmd_lookbackbutton(Engine& e) {
  LookbackViewState& v = e.menus.lookback;
  std::string specs[4];
  // Four comma-separated pictures, in the viewer's button order: up on, up off, down on, down off.
  for (int i = 0; i < 4; ++i) {
    if (i) read_comma(e);
    specs[i] = read_string(e);
  }
  for (int i = 0; i < 4; ++i) load_image(e, v.buttons[size_t(i)], specs[i]);
  // The loaded flag stops `lookback_load_default_buttons` from replacing these pictures, and
  // clearing sprite mode returns the viewer to image buttons.
  v.buttons_loaded = true;
  v.sprite_mode = false;
}

void cmd_lookbacksp(Engine& e) {
  LookbackViewState& v = e.menus.lookback;
  v.up_sprite = read_number(e);
  read_comma(e);
  v.down_sprite = read_number(e);
  // Called only for their range checks; the sprites themselves are not used here.
  sprite_at(e, v.up_sprite);  // numbers outside the sprite table are refused here
  sprite_at(e, v.down_sprite);
  v.sprite_mode = true;
}

void cmd_lookbackvoice(Engine& e) { e.menus.lookback.page_voice = read_string(e); }

void cmd_getlog(Engine& e) {
  int32_t v = read_str_target(e, "構文エラー", "getlogの引数は文字変数です。");
  read_comma(e);
  set_str_var(e, v, lookback_page(e, read_number(e)));
}

void cmd_gettaglog(Engine& e) {
  int32_t v = read_str_target(e, "構文エラー", "gettaglogの引数は文字変数です。");
  read_comma(e);
  set_str_var(e, v, lookback_tag(e, read_number(e)));
}

void cmd_getlogtext(Engine& e) {
  int32_t v = read_str_target(e, "構文エラー", "getlogtextの引数は文字変数です。");
  read_comma(e);
  std::string page = lookback_page(e, read_number_term(e)), out;
  out.reserve(page.size());
  for (size_t i = 0; i < page.size(); ++i) {
    // A multibyte character is copied whole, so a '\n' byte inside one is kept. Single-byte
    // newlines are dropped, which joins the page's lines into one.
    if (size_t n = e.codepage.char_length(page, i); n > 1) {
      out.append(page, i, n);
      i += n - 1;
    } else if (page[i] != '\n') {
      out += page[i];
    }
  }
  set_str_var(e, v, std::move(out));
}

// The four forms are shown or hidden, each with either the text window's layout or their own.
void cmd_logsp(Engine& e) { log_sprite(e, true, false); }
void cmd_logsph(Engine& e) { log_sprite(e, false, false); }
void cmd_logsp2(Engine& e) { log_sprite(e, true, true); }
void cmd_logsph2(Engine& e) { log_sprite(e, false, true); }

}  // namespace kv
