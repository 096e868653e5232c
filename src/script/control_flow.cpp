// Control flow commands: jumps, subroutines, loops, skips.
#include "app/engine.h"
#include "script/loader.h"
#include "script/readers.h"

namespace kv {

void cmd_goto(Engine& e) { jump_to_label(e, read_label(e)); }

}  // namespace kv
