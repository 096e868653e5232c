#include "player/rollback.h"

#include <cstddef>

#include "engine/engine.h"
#include "persist/save_game.h"
#include "persist/save_point.h"

namespace kv {
namespace {

bool same_point(const RollbackPage& page, const SaveState& s) {
  return page.pos == s.point_pos && page.point == s.snapshot;
}

}  // namespace

void rollback_note_page(Engine& e) {
  SaveState& s = e.persist.saves;
  RollbackState& rb = e.player.rollback;
  if (!e.player.settings.rollback || !s.has_point) return;
  if (s.point_due) take_save_point(e);
  if (!rb.pages.empty()) {
    if (same_point(rb.pages[rb.current], s)) return;
    if (rb.current + 1 < rb.pages.size()) {
      if (same_point(rb.pages[rb.current + 1], s)) {
        ++rb.current;
        return;
      }
      rb.pages.erase(rb.pages.begin() + std::ptrdiff_t(rb.current) + 1, rb.pages.end());
    }
  }
  rb.pages.push_back({s.point_pos, s.snapshot, save_point_bytes(e)});
  // The page shown and the pages before it that the setting keeps.
  while (rb.pages.size() > size_t(e.player.settings.rollback_pages) + 1) rb.pages.pop_front();
  rb.current = rb.pages.size() - 1;
}

bool rollback_step(Engine& e, int direction) {
  RollbackState& rb = e.player.rollback;
  if (rb.pages.empty()) return false;
  if (direction < 0 ? rb.current == 0 : rb.current + 1 >= rb.pages.size()) return false;
  const size_t target = direction < 0 ? rb.current - 1 : rb.current + 1;
  const std::string bytes = rb.pages[target].game;  // the load may record pages meanwhile
  if (!restore_save_point(e, bytes)) return false;
  rb.current = target;
  // The load took its save point at the page's top: that is how the page is known from now on.
  const SaveState& s = e.persist.saves;
  rb.pages[target].pos = s.point_pos;
  rb.pages[target].point = s.snapshot;
  return true;
}

}  // namespace kv
