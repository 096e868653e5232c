// Message pump helpers and key-state helpers that every waiting loop uses.
#pragma once
#include "platform/keys.h"

namespace kv {

struct Engine;

// Each returns true when it handled a message, false when the queue was empty.
bool pump_with_pause(Engine& e);  // sleeps 2 ms before looking at the queue
bool pump_or_idle(Engine& e);     // sleeps 5 ms only when the queue was empty
bool pump_once(Engine& e);        // never sleeps

// Ends the run (as by `end`) once the exit deadline has passed. Scripted events due by then, such as
// screenshots, are delivered first, so a slow start-up never loses them.
void check_exit_deadline(Engine& e);

// Whether a key is held (the window is assumed in the foreground while the engine runs).
bool key_held(Engine& e, platform::Key k);
// 0x8000 while the skip key is held: Ctrl, or Ctrl and Alt in `ctrlalt` mode.
int skip_key(Engine& e);

}  // namespace kv
