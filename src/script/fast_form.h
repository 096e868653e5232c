// Decoded arguments of the commands that busy script loops run most: `mov`, `add`, `sub`, `inc`,
// `dec` on a numeric variable with a literal or `%n` operand, and `if`/`notif` with one numeric
// comparison of such terms. Their arguments are read once, where the command first runs; afterwards
// the run loop applies the decoded form, which gives the same values and script positions as the
// command itself. Anything else (expressions, aliases, arrays, strings, `&&` lists, out-of-range
// variables and every error) is left to the command, which reads and reports as always.
#pragma once
#include <cstdint>

#include "engine/engine.h"
#include "script/command_cache.h"
#include "script/readers.h"

namespace kv {

enum FastKind : uint8_t { kFastMov = 1, kFastAdd, kFastSub, kFastInc, kFastDec, kFastIf, kFastNotif };
enum FastCompare : uint8_t { kFastEq, kFastNe, kFastGt, kFastGe, kFastLt, kFastLe };

// Decodes the arguments at `args` of the command with table index `command` (0-based); false when
// that command or these arguments have no decoded form.
bool decode_fast_form(const Engine& e, uint16_t command, int32_t args, FastForm& out);

inline void apply_fast_form(Engine& e, const FastForm& f) {
  int32_t* num = e.vars.num.data();
  const int32_t b = f.b_is_var ? num[f.b] : f.b;
  int32_t value;
  switch (f.kind) {
    case kFastMov: value = b; break;
    case kFastAdd: value = int32_t(uint32_t(num[f.target]) + uint32_t(b)); break;
    case kFastSub: value = int32_t(uint32_t(num[f.target]) - uint32_t(b)); break;
    case kFastInc: value = int32_t(uint32_t(num[f.target]) + 1u); break;
    case kFastDec: value = int32_t(uint32_t(num[f.target]) - 1u); break;
    default: {  // kFastIf, kFastNotif
      const int32_t a = f.a_is_var ? num[f.a] : f.a;
      bool holds;
      switch (f.compare) {
        case kFastEq: holds = a == b; break;
        case kFastNe: holds = a != b; break;
        case kFastGt: holds = a > b; break;
        case kFastGe: holds = a >= b; break;
        case kFastLt: holds = a < b; break;
        default: holds = a <= b; break;
      }
      e.script.pos = holds == (f.kind == kFastIf) ? f.next_pos : f.else_pos;
      return;
    }
  }
  num[f.target] = value;
  if (!e.vars.bounded.empty()) apply_bounds(e);
  e.script.pos = f.next_pos;
}

}  // namespace kv
