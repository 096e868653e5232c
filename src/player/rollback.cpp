#include "player/rollback.h"

#include <cstddef>

#include "engine/engine.h"
#include "persist/save_game.h"
#include "persist/save_point.h"

namespace kv {
namespace {

size_t page_memory(const RollbackPage& page, const RollbackPage* before) {
  size_t n = save_point_memory_beyond(*page.game, before ? before->game.get() : nullptr) + page.tail.capacity();
  if (page.point != page.game) n += save_point_memory_beyond(*page.point, page.game.get());
  return n;
}

void drop_oldest_page(RollbackState& rb) {
  rb.pages.pop_front();
  if (!rb.pages.empty()) rb.pages.front().memory = page_memory(rb.pages.front(), nullptr);
}

size_t pages_memory(const RollbackState& rb) {
  size_t n = 0;
  for (const RollbackPage& p : rb.pages) n += p.memory;
  return n;
}

}  // namespace

void rollback_note_page(Engine& e) {
  SaveState& s = e.persist.saves;
  RollbackState& rb = e.player.rollback;
  if (!e.player.settings.rollback || !s.point) return;
  const SavePointRef point = current_save_point(e);
  if (!rb.pages.empty()) {
    if (same_save_point(*rb.pages[rb.current].point, *point)) return;
    if (rb.current + 1 < rb.pages.size()) {
      if (same_save_point(*rb.pages[rb.current + 1].point, *point)) {
        ++rb.current;
        return;
      }
      rb.pages.erase(rb.pages.begin() + std::ptrdiff_t(rb.current) + 1, rb.pages.end());
    }
  }
  RollbackPage page{point, point, save_point_tail(e)};
  page.memory = page_memory(page, rb.pages.empty() ? nullptr : &rb.pages.back());
  rb.pages.push_back(std::move(page));
  // The page shown and the pages before it that the setting keeps.
  while (rb.pages.size() > size_t(e.player.settings.rollback_pages) + 1) drop_oldest_page(rb);
  while (rb.pages.size() > 2 && pages_memory(rb) > rb.memory_limit) drop_oldest_page(rb);
  rb.current = rb.pages.size() - 1;
}

bool rollback_step(Engine& e, int direction) {
  RollbackState& rb = e.player.rollback;
  if (rb.pages.empty()) return false;
  if (direction < 0 ? rb.current == 0 : rb.current + 1 >= rb.pages.size()) return false;
  const size_t target = direction < 0 ? rb.current - 1 : rb.current + 1;
  // The load may record pages meanwhile, so the bytes are made before it.
  const RollbackPage& page = rb.pages[target];
  if (!restore_save_point(e, encode_save_point(*page.game) + page.tail)) return false;
  rb.current = target;
  // The load took its save point at the page's top: that is how the page is known from now on.
  RollbackPage& known = rb.pages[target];
  known.point = e.persist.saves.point;
  known.memory = page_memory(known, target > 0 ? &rb.pages[target - 1] : nullptr);
  return true;
}

}  // namespace kv
