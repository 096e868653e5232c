// Timed waits and click waits.
#include "app/engine.h"
#include "app/pump.h"
#include "script/readers.h"

namespace kv {

// Waits `ms` milliseconds, pumping messages so the window stays responsive.
void wait_ms(Engine& e, int32_t ms) {
  uint32_t start = e.platform.now_ms();
  while (int64_t(e.platform.now_ms() - start) < int64_t(ms)) {
    if (e.app.input.skip_mode || skip_key(e)) break;
    pump_or_idle(e);
  }
}

void cmd_wait(Engine& e) { wait_ms(e, read_number(e)); }

}  // namespace kv
