// The run loop's cache of the command read at a script position: which command table entry the token
// there names and how many bytes the token and the blanks behind it take. Only positions where a
// command actually ran get an entry, so the cache grows with the code a game runs, not with the size
// of its script. An open-addressing hash table keyed by position: one multiply and usually one probe
// per lookup, at most half of the slots used.
//
// An entry may also hold the command's arguments decoded once (fast_form.h): for the common numeric
// commands whose arguments are plain literals and variables, the run loop then applies the decoded
// form instead of reading the arguments again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

// Arguments of a command decoded once; the kinds and their meaning are in fast_form.h.
struct FastForm {
  uint8_t kind = 0;
  uint8_t compare = 0;
  uint8_t a_is_var = 0, b_is_var = 0;  // whether a / b name a numeric variable or are literals
  int32_t target = 0;                  // numeric variable the command stores into
  int32_t a = 0, b = 0;                // operands
  int32_t next_pos = 0;                // script position behind the command (if: when it holds)
  int32_t else_pos = 0;                // `if`/`notif`: the position behind the line, when it fails
};

struct CommandCacheEntry {
  int32_t pos = -1;      // script position of the token's first byte; -1 = empty slot
  uint16_t command = 0;  // index into the command table + 1
  uint16_t advance = 0;  // bytes from the token's first byte to the next element
  uint32_t fast = 0;     // kFastUnknown, kFastNone, or the index of the decoded arguments + 1
};

constexpr uint32_t kFastUnknown = 0;            // the arguments have not been looked at yet
constexpr uint32_t kFastNone = 0xFFFFFFFFu;     // they have no decoded form

class CommandCache {
 public:
  CommandCache() { reset(kInitialSlots); }

  // The entry of the command at `pos`, or null when none was stored.
  const CommandCacheEntry* find(int32_t pos) const {
    uint32_t i = slot_of(pos);
    for (;;) {
      const CommandCacheEntry& s = slots_[i];
      if (s.pos < 0) return nullptr;
      if (s.pos == pos) return &s;
      i = (i + 1) & mask_;
    }
  }

  // Stores the entry of position `pos` (>= 0). Storing the same command again keeps its decoded
  // arguments; a different one replaces the entry.
  void store(int32_t pos, uint16_t command, uint16_t advance) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    uint32_t i = slot_of(pos);
    while (slots_[i].pos >= 0 && slots_[i].pos != pos) i = (i + 1) & mask_;
    CommandCacheEntry& s = slots_[i];
    if (s.pos < 0) ++used_;
    else if (s.command == command && s.advance == advance) return;
    s = {pos, command, advance, kFastUnknown};
  }

  // Records the decoded arguments of the command at `pos` (which must have an entry), or that it has
  // none when `form` is null.
  void set_fast_form(int32_t pos, const FastForm* form) {
    CommandCacheEntry* s = const_cast<CommandCacheEntry*>(find(pos));
    if (!s) return;
    if (!form) {
      s->fast = kFastNone;
      return;
    }
    forms_.push_back(*form);
    s->fast = uint32_t(forms_.size());
  }
  const FastForm& fast_form(uint32_t fast) const { return forms_[fast - 1]; }

  // Forgets every entry and gives back the memory of a grown table.
  void clear() {
    reset(kInitialSlots);
    std::vector<FastForm>().swap(forms_);
  }

  size_t size() const { return used_; }
  size_t memory_bytes() const {
    return slots_.capacity() * sizeof(CommandCacheEntry) + forms_.capacity() * sizeof(FastForm);
  }

 private:
  static constexpr uint32_t kInitialSlots = 64;

  // Fibonacci hashing: positions close together (the commands of one loop) land in different slots.
  uint32_t slot_of(int32_t pos) const { return (uint32_t(pos) * 2654435769u) >> shift_; }

  void reset(uint32_t slots) {
    std::vector<CommandCacheEntry>(slots).swap(slots_);
    mask_ = slots - 1;
    shift_ = 32;
    for (uint32_t n = slots; n > 1; n >>= 1) --shift_;
    used_ = 0;
  }

  void grow() {
    std::vector<CommandCacheEntry> old;
    old.swap(slots_);
    reset(uint32_t(old.size()) * 2);
    for (const CommandCacheEntry& s : old) {
      if (s.pos < 0) continue;
      uint32_t i = slot_of(s.pos);
      while (slots_[i].pos >= 0) i = (i + 1) & mask_;
      slots_[i] = s;
      ++used_;
    }
  }

  std::vector<CommandCacheEntry> slots_;
  std::vector<FastForm> forms_;
  uint32_t mask_ = 0;
  uint32_t shift_ = 32;
  size_t used_ = 0;
};

}  // namespace kv
