// Handlers of the debug commands.
#include "archive/file_resolver.h"
#include "debug/debug_window.h"
#include "script/readers.h"

namespace kv {

void cmd_createdebugwindow(Engine& e) { open_debug_window(e); }

void cmd_debuglog(Engine& e) { e.debug.log_flag = read_number(e); }

void cmd_chkdbg(Engine& e) {
  int32_t var = read_num_target(e, "構文エラー", "chkdbgの第一引数は数字変数です。");
  // Stored without the variable bounds.
  e.vars.num[size_t(var)] = resolve_game_file(e, kDebugCheckMarker) ? 1 : 0;
}

}  // namespace kv
