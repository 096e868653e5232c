// Commands that define effects, set their pacing and shake or flash the screen.
#include "engine/engine.h"
#include "graphics/effects.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {
namespace {

// type [, duration [, image]]
EffectDef read_effect_definition(Engine& e) {
  // Only the type is required; an omitted duration or image keeps the EffectDef default.
  EffectDef d;
  d.type = read_number(e);
  if (read_optional_comma(e)) d.duration = read_number(e);
  if (read_optional_comma(e)) d.image = read_string(e);
  return d;
}

}  // namespace

void cmd_effect(Engine& e) {
  const int32_t n = read_number(e);
  // Only effect numbers 2 to 255 are accepted here.
  if (n < 2 || n > 255) script_error(e, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  read_comma(e);
  e.graphics.effects[size_t(n)] = read_effect_definition(e);
}

void cmd_windoweffect(Engine& e) { e.graphics.window_effect = read_effect_definition(e); }
void cmd_effectblank(Engine& e) { e.graphics.effect_blank_ms = read_number(e); }
void cmd_seteffectspeed(Engine& e) { e.graphics.effect_speed = read_number(e); }
void cmd_effectcut(Engine& e) { e.graphics.effect_cut = true; }

void cmd_geteffectspeed(Engine& e) {
  const char c = skip_blanks(e);
  // The target must start with % or ?, the forms read_num_var reads.
  if (c != '%' && c != '?') script_error(e, "構文エラー", "geteffectspeedの第一引数は数字変数です。");
  set_num_var(e, read_num_var(e), e.graphics.effect_speed);
}

void cmd_quake(Engine& e) {
  const int32_t a = read_number(e);
  read_comma(e);
  quake(e, a, read_number(e));
}

void cmd_quakex(Engine& e) {
  const int32_t n = read_number(e);
  read_comma(e);
  // true picks the horizontal axis; quakey passes false.
  quake_axis(e, true, n, read_number(e));
}

void cmd_quakey(Engine& e) {
  const int32_t n = read_number(e);
  read_comma(e);
  quake_axis(e, false, n, read_number(e));
}

void cmd_flushout(Engine& e) { flushout(e, read_number(e)); }
// Does exactly what flushout does.
void cmd_yugami(Engine& e) { flushout(e, read_number(e)); }

}  // namespace kv
