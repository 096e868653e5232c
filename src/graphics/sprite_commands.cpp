// Commands on numbered sprites and scaled sprites: load, clear, show, move, hide ranges, queries.
#include <algorithm>

#include "engine/engine.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "graphics/screen.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"
#include "text/buttons.h"

namespace kv {
namespace {

// The 64-bit argument keeps alpha + delta from overflowing before the clamp.
int32_t clamp_alpha(int64_t a) { return int32_t(std::clamp<int64_t>(a, 0, 255)); }
// A move adds to the alpha; not set counts as opaque.
int32_t moved_alpha(int32_t alpha, int32_t delta) { return clamp_alpha(int64_t(alpha < 0 ? 255 : alpha) + delta); }

// Handles one turn either way: 370 gives 10 and -30 gives 330.
int32_t wrap_rotation(int32_t rot) {
  if (rot >= 360) return rot - 360;
  if (rot < 0) return rot + 360;
  return rot;
}

// Loads a picture into a surface; a new image specification starts with the alpha not set.
void load_into(Engine& e, Surface& s, const std::string& spec) {
  // This is checked before load_image or the '*' branch overwrites the name.
  if (s.name != spec || s.empty()) s.alpha = -1;
  // A '*' specification loads no file. It makes a 1 by 1 blank picture named after the
  // specification, and create_blank only releases, so the cell and mode fields keep their values.
  if (!spec.empty() && spec[0] == '*') {
    s.create_blank(1, 1);
    s.name = spec;
    return;
  }
  load_image(e, s, spec);
}

void load_sprite(Engine& e, bool visible) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  read_comma(e);
  const std::string spec = read_string(e);
  Sprite& sp = sprite_at(e, n);
  // The old area is added only when it was on screen.
  if (sp.defined() && sp.visible) add_sprite_area(e, n);
  sp.spec = spec;
  load_into(e, sp.surface, spec);
  // Layer sprites take no position arguments.
  if (!sp.is_layer()) {
    read_comma(e);
    sp.x = read_number(e);
    read_comma(e);
    sp.y = read_number(e);
  }
  sp.visible = visible ? 1 : 0;
  if (read_optional_comma(e)) sp.surface.alpha = clamp_alpha(read_number(e));
  if (sp.visible) add_sprite_area(e, n);
}

void load_scaled(Engine& e, bool visible, bool additive) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  read_comma(e);
  const std::string spec = read_string(e);
  int32_t v[5];
  for (int32_t& x : v) {
    read_comma(e);
    x = read_number(e);
  }
  ScaledSprite& sp = scaled_at(e, n);
  sp.additive = 0;
  if (sp.defined() && sp.visible) add_scaled_area(e, n);
  sp.x = v[0];
  sp.y = v[1];
  sp.scale_x = v[2];
  sp.scale_y = v[3];
  sp.rotation = v[4];
  sp.spec = spec;
  load_into(e, sp.surface, spec);
  // Unlike lsp, an absent alpha is set to 255, replacing the -1 that load_into may set.
  sp.surface.alpha = read_optional_comma(e) ? clamp_alpha(read_number(e)) : 255;
  sp.visible = visible ? 1 : 0;
  sp.additive = additive ? 1 : 0;
  if (sp.visible) add_scaled_area(e, n);
}

void clear_sprite(Engine& e, int n) {
  Sprite& sp = e.graphics.sprites[size_t(n)];
  // There is no range check here; the single-sprite callers check the number with the _at lookups
  // first.
  if (sp.visible) add_sprite_area(e, n);
  sp.spec.clear();
  sp.surface.release();
}

void clear_scaled(Engine& e, int n) {
  ScaledSprite& sp = e.graphics.scaled[size_t(n)];
  if (sp.visible) add_scaled_area(e, n);
  sp.spec.clear();
  sp.surface.release();
}

Sprite& defined_sprite(Engine& e, int32_t n) {
  Sprite& sp = sprite_at(e, n);
  if (!sp.defined()) script_error(e, "エラー", "定義されていないスプライト" + std::to_string(n) + "を使おうとしました。");
  return sp;
}

ScaledSprite& defined_scaled(Engine& e, int32_t n) {
  ScaledSprite& sp = scaled_at(e, n);
  if (!sp.defined()) script_error(e, "エラー", "定義されていないスプライト２" + std::to_string(n) + "を使おうとしました。");
  return sp;
}

void move_sprite(Engine& e, bool relative) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  read_comma(e);
  const int32_t x = read_number(e);
  read_comma(e);
  const int32_t y = read_number(e);
  // All arguments are read before the lookup. The area is added before and after the move so both
  // places are redrawn.
  Sprite& sp = defined_sprite(e, n);
  if (sp.visible) add_sprite_area(e, n);
  sp.x = relative ? sp.x + x : x;
  sp.y = relative ? sp.y + y : y;
  if (sp.visible) add_sprite_area(e, n);
  if (read_optional_comma(e)) {
    const int32_t a = read_number(e);
    // A relative move adds to the alpha and an absolute one sets it: alpha 255 with -100 gives
    // 155.
    sp.surface.alpha = relative ? moved_alpha(sp.surface.alpha, a) : clamp_alpha(a);
  }
}

void move_scaled(Engine& e, bool relative) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  int32_t v[5];
  for (int32_t& x : v) {
    read_comma(e);
    x = read_number(e);
  }
  ScaledSprite& sp = defined_scaled(e, n);
  if (sp.visible) add_scaled_area(e, n);
  if (relative) {
    sp.x += v[0];
    sp.y += v[1];
    sp.scale_x += v[2];
    sp.scale_y += v[3];
    // Rotation wraps after the sum, so 350 + 20 gives 10.
    sp.rotation = wrap_rotation(sp.rotation + v[4]);
  } else {
    sp.x = v[0];
    sp.y = v[1];
    sp.scale_x = v[2];
    sp.scale_y = v[3];
    sp.rotation = wrap_rotation(v[4]);
  }
  if (sp.visible) add_scaled_area(e, n);
  if (read_optional_comma(e)) {
    const int32_t a = read_number(e);
    sp.surface.alpha = relative ? moved_alpha(sp.surface.alpha, a) : clamp_alpha(a);
  }
}

NumVarRef read_checked_num_var(Engine& e, const char* message) {
  const char c = skip_blanks(e);
  // Only % or ? may start the numeric variable; anything else is a syntax error with the given
  // message.
  if (c != '%' && c != '?') script_error(e, "構文エラー", message);
  return read_num_var(e);
}

}  // namespace

void cmd_lsp(Engine& e) { load_sprite(e, true); }
void cmd_lsph(Engine& e) { load_sprite(e, false); }
void cmd_lsp2(Engine& e) { load_scaled(e, true, false); }
void cmd_lsph2(Engine& e) { load_scaled(e, false, false); }
void cmd_lsp2add(Engine& e) { load_scaled(e, true, true); }
void cmd_lsph2add(Engine& e) { load_scaled(e, false, true); }

void cmd_csp(Engine& e) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  if (n != -1) {
    // The lookup checks the range before clear_sprite indexes the table directly. A single clear
    // keeps the position.
    sprite_at(e, n);
    clear_sprite(e, n);
    return;
  }
  for (int i = 0; i < kSpriteCount; ++i) {
    Sprite& sp = e.graphics.sprites[size_t(i)];
    if (!sp.defined()) continue;
    clear_sprite(e, i);
    // Clearing all moves every defined sprite to (-1000, -1000).
    sp.x = sp.y = -1000;
  }
}

void cmd_csp2(Engine& e) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  if (n != -1) {
    scaled_at(e, n);
    clear_scaled(e, n);
    return;
  }
  for (int i = 0; i < kScaledSpriteCount; ++i) {
    ScaledSprite& sp = e.graphics.scaled[size_t(i)];
    if (!sp.defined()) continue;
    clear_scaled(e, i);
    sp.x = sp.y = -1000;
  }
}

void cmd_vsp(Engine& e) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  read_comma(e);
  const int32_t flag = read_number(e);
  Sprite& sp = sprite_at(e, n);
  // An undefined sprite or an unchanged flag does nothing. Otherwise one area addition covers both
  // showing and hiding.
  if (!sp.defined() || sp.visible == flag) return;
  sp.visible = flag;
  add_sprite_area(e, n);
}

void cmd_vsp2(Engine& e) {
  hide_text(e, false);
  const int32_t n = read_number(e);
  read_comma(e);
  const int32_t flag = read_number(e);
  ScaledSprite& sp = scaled_at(e, n);
  if (!sp.defined() || sp.visible == flag) return;
  sp.visible = flag;
  add_scaled_area(e, n);
}

void cmd_msp(Engine& e) { move_sprite(e, true); }
void cmd_amsp(Engine& e) { move_sprite(e, false); }
void cmd_msp2(Engine& e) { move_scaled(e, true); }
void cmd_amsp2(Engine& e) { move_scaled(e, false); }

void cmd_allsphide(Engine& e) {
  e.graphics.sprites_hidden = true;
  add_dirty_all(e);
}
void cmd_allspresume(Engine& e) {
  e.graphics.sprites_hidden = false;
  add_dirty_all(e);
}
void cmd_allsp2hide(Engine& e) {
  e.graphics.scaled_hidden = true;
  add_dirty_all(e);
}
void cmd_allsp2resume(Engine& e) {
  e.graphics.scaled_hidden = false;
  add_dirty_all(e);
}

void cmd_sphide(Engine& e) {
  const int32_t a = read_number(e);
  read_comma(e);
  e.graphics.hide_from = a;
  e.graphics.hide_to = read_number(e);
  add_dirty_all(e);
}

void cmd_spresume(Engine& e) {
  // The range is inverted, with from above to.
  e.graphics.hide_from = 9999;
  e.graphics.hide_to = -9999;
  add_dirty_all(e);
}

void cmd_getspsize(Engine& e) {
  const int32_t n = read_number(e);
  read_comma(e);
  const NumVarRef w = read_checked_num_var(e, "getspsizeの第ニ引数は数字変数です。");
  read_comma(e);
  const NumVarRef h = read_checked_num_var(e, "getspsizeの第三引数は数字変数です。");
  // The sprite is looked up after every variable reference is read. The width reported is the cell
  // width: a 300-wide three-cell picture in mask mode gives 50.
  const Sprite& sp = sprite_at(e, n);
  set_num_var(e, w, sp.surface.cell_width());
  set_num_var(e, h, sp.surface.height);
  if (read_optional_comma(e)) set_num_var(e, read_checked_num_var(e, "getspsizeの第四引数は数字変数です。"), sp.surface.cell_count);
}

void cmd_getspmode(Engine& e) {
  const NumVarRef v = read_checked_num_var(e, "getspmodeの第一引数は数字変数です。");
  read_comma(e);
  set_num_var(e, v, sprite_at(e, read_number(e)).visible);
}

void cmd_spreload(Engine& e) {
  const int32_t n = read_number(e);
  if (n == -1) return;  // the text window image belongs to the text window's own reload
  Sprite& sp = sprite_at(e, n);
  // Layer sprites and undefined ones are left alone.
  if (!sp.defined() || sp.is_layer()) return;
  sp.surface.name.clear();
  load_image(e, sp.surface, sp.spec);
  if (sp.visible) add_sprite_area(e, n);
}

void cmd_cell(Engine& e) {
  const int32_t n = read_number(e);
  read_comma(e);
  const int32_t c = read_number(e);
  Sprite& sp = sprite_at(e, n);
  // The cell is stored as given, and the animation clock restarts at the current time.
  sp.surface.current_cell = c;
  sp.surface.anim_start_ms = e.platform.now_ms();
  if (sp.visible && sp.defined()) add_sprite_area(e, n);
}

void cmd_spstr(Engine& e) {
  const std::string s = read_string(e);
  run_button_string(e, s);
}

}  // namespace kv
