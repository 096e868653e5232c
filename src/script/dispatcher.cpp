// The command dispatcher, the game-start routine and the commands that end or restart the run.
#include "engine/engine.h"
#include "app/lifecycle.h"
#include "debug/debug_window.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/run_loop.h"
#include "script/token.h"
#include "sound/sound.h"

namespace kv {

namespace {

// Runs one command token; returns the built-in command table entry when the token named one that the
// position may cache (nullptr for user-defined commands and voice tokens).
const CommandEntry* dispatch(Engine& e, std::string_view token, int32_t token_start) {
  ScriptState& s = e.script;
  if (e.app.reset_pending) {
    game_start(e);
    return nullptr;
  }
  if (debug_window_open(e)) debug_trace_command(e, token);
  if (!token.empty() && token[0] == '_') {
    // A leading '_' reaches the built-in command even when a user-defined one has its name.
    token.remove_prefix(1);
  } else if (!s.user_command_set.empty() && s.user_command_set.count(std::string(token))) {
    if (stack_full(e)) script_error(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
    push_call_frame(e, s.pos);
    jump_to_label(e, token);
    return nullptr;
  }
  if (const CommandEntry* c = find_command(token)) {
    int32_t advance = s.pos - token_start;
    if (token_start >= 0 && advance > 0 && advance <= 0xFFFF) {
      // Stored before the handler runs: a handler such as `defsub` clears the cache itself.
      s.command_cache.store(token_start, uint16_t(c - all_commands().data() + 1), uint16_t(advance));
    }
    c->handler(e);
    return c;
  }
  if (sound_voice_token(e, token)) return nullptr;
  script_error(e, "構文エラー", "不正な命令\"" + script_text(e, token) + "\"です。");
}

}  // namespace

void dispatch_command(Engine& e, std::string_view token, RunMode) {
  dispatch(e, token, -1);
  debug_step_check(e);
}

void read_and_dispatch(Engine& e, int32_t start) {
  TokenBuffer token;
  dispatch(e, read_token(e, token), start);
  debug_step_check(e);
}

void game_start(Engine& e) {
  ScriptState& s = e.script;
  s.text_hook_done = false;
  s.name_tag_hook_pos = -1;
  s.resume_text.clear();
  s.resume_pos = -1;
  e.app.reset_pending = false;
  lifecycle_game_start(e);
  for (int i = 0; i < e.vars.border; ++i) {
    e.vars.num[size_t(i)] = 0;
    e.vars.str[size_t(i)].clear();
  }
  jump_to_label(e, "start");
  s.depth = 0;
}

void cmd_game(Engine& e) { e.script.define_done = true; }

void cmd_definereset(Engine& e) { e.app.reinit = true; }

void cmd_end(Engine& e) { request_exit(e, 0); }

void cmd_reset(Engine& e) { game_start(e); }

}  // namespace kv
