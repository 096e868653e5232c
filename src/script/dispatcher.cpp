// The command dispatcher, the game-start routine and the commands that end or restart the run.
#include "app/engine.h"
#include "script/command_table.h"
#include "script/error_report.h"
#include "script/loader.h"
#include "script/run_loop.h"

namespace kv {

void dispatch_command(Engine& e, std::string_view token, RunMode mode) {
  (void)mode;
  ScriptState& s = e.script;
  if (e.app.reset_pending) {
    game_start(e);
    return;
  }
  if (e.hooks.trace_command) e.hooks.trace_command(e, token);
  if (!token.empty() && token[0] == '_') {
    // A leading '_' reaches the built-in command even when a user-defined one has its name.
    token.remove_prefix(1);
  } else if (!s.user_command_set.empty() && s.user_command_set.count(std::string(token))) {
    if (stack_full(e)) script_error(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
    push_call_frame(e, s.pos);
    jump_to_label(e, token);
    return;
  }
  if (const CommandEntry* c = find_command(token)) {
    c->handler(e);
    return;
  }
  if (e.hooks.voice_command && e.hooks.voice_command(e, token)) return;
  script_error(e, "構文エラー", "不正な命令\"" + script_text(e, token) + "\"です。");
}

void game_start(Engine& e) {
  ScriptState& s = e.script;
  s.text_hook_done = false;
  e.app.reset_pending = false;
  for (auto& h : e.hooks.game_start) h(e);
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
