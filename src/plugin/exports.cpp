// The functions the engine exports to plug-ins (declared in kalvoret/plugin.h), and the scope that
// makes an engine the one they act on. The executable exports every symbol (-rdynamic), so a
// plug-in loaded with dlopen resolves these names against it; this file is linked whenever the
// engine calls a plug-in, since PluginCall lives here.
//
// Every export checks its arguments (sprite numbers, null pointers, buffer sizes) and does nothing
// outside a plug-in call. No C++ exception may leave an export: an engine exit or error raised
// inside one is held in PluginState::pending and rethrown when the plug-in returns.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/engine.h"
#include "app/pump.h"
#include "archive/archive_index.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/image_loader.h"
#include "graphics/screen.h"
#include "graphics/surface_ops.h"
#include "plugin/pixel_copy.h"
#include "plugin/plugin_call.h"

namespace kv {

namespace {

thread_local Engine* active_engine = nullptr;

// The crash note: while plug-in code runs, a fatal signal first names the library on stderr, then
// the handler that was there before (the default, or a sanitizer's) takes over as if nothing had
// happened. The name sits in a fixed buffer because a signal handler may only read plain memory.
constexpr std::array<int, 4> kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
std::array<struct sigaction, kFatalSignals.size()> previous_actions;
char running_library[256];
volatile sig_atomic_t plugin_depth = 0;

void write_text(const char* s) {
  if (::write(2, s, std::strlen(s)) < 0) return;
}

void crash_note(int sig) {
  if (plugin_depth > 0) {
    write_text("kalvoret: plug-in ");
    write_text(running_library);
    write_text(" crashed\n");
  }
  for (size_t i = 0; i < kFatalSignals.size(); ++i)
    if (kFatalSignals[i] == sig) ::sigaction(sig, &previous_actions[i], nullptr);
  // Returning repeats the faulting instruction, which now reaches the previous handler.
}

void install_crash_note() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction act {};
  act.sa_handler = crash_note;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_NODEFER;
  for (size_t i = 0; i < kFatalSignals.size(); ++i) ::sigaction(kFatalSignals[i], &act, &previous_actions[i]);
}

void set_running_library(std::string_view name) {
  const size_t n = std::min(name.size(), sizeof running_library - 1);
  std::memcpy(running_library, name.data(), n);
  running_library[n] = 0;
}

KalvDC dc_of(Surface& s) {
  if (s.empty() || s.bits != 24) return {};
  return {s.width, s.height, s.stride, s.pixels.data()};
}

// Runs an export's body on the active engine; `fallback` outside a plug-in call or after a failure.
template <class R, class F>
R guarded(R fallback, F&& body) {
  Engine* e = active_engine;
  if (!e || e->plugin.pending) return fallback;
  try {
    return body(*e);
  } catch (...) {
    e->plugin.pending = std::current_exception();
    return fallback;
  }
}

template <class F>
void guarded_void(F&& body) {
  guarded(0, [&](Engine& e) {
    body(e);
    return 0;
  });
}

// Sprite n with a picture, or null.
Sprite* drawable_sprite(Engine& e, int n) {
  if (n < 0 || n >= kSpriteCount) return nullptr;
  Sprite& s = e.graphics.sprites[size_t(n)];
  return s.surface.empty() ? nullptr : &s;
}

void set_cell_and_alpha(Surface& s, int cell, int alpha) {
  s.current_cell = std::clamp(cell, 0, std::max(0, s.cell_count - 1));
  s.alpha = std::clamp(alpha, 0, 255);
}

// A plug-in's own DC is trusted only as far as its fields are consistent.
bool valid_dc(const KalvDC* dc) {
  return dc && dc->pixels && dc->width > 0 && dc->height > 0 && dc->stride >= dc->width * 3 &&
         dc->width <= 1 << 15 && dc->height <= 1 << 15;
}

}  // namespace

Engine* active_plugin_engine() { return active_engine; }

PluginCall::PluginCall(Engine& e, std::string_view library)
    : previous_(active_engine), previous_library_(running_library) {
  install_crash_note();
  set_running_library(library);
  plugin_depth = plugin_depth + 1;
  active_engine = &e;
  refresh_plugin_dcs(e);
}

PluginCall::~PluginCall() {
  active_engine = previous_;
  plugin_depth = plugin_depth - 1;
  set_running_library(previous_library_);
}

void refresh_plugin_dcs(Engine& e) {
  GraphicsState& g = e.graphics;
  e.plugin.display_dc = dc_of(g.display);
  e.plugin.compose_dc = dc_of(g.compose);
  e.plugin.window_dc = {e.app.screen_w, e.app.screen_h, KALV_STRIDE(e.app.screen_w), nullptr};
}

void rethrow_pending(Engine& e) {
  if (!e.plugin.pending) return;
  std::rethrow_exception(std::exchange(e.plugin.pending, nullptr));
}

}  // namespace kv

using kv::Engine;
using kv::guarded;
using kv::guarded_void;

extern "C" {

KalvDC* KalvGetDestDC(void) {
  return guarded<KalvDC*>(nullptr, [](Engine& e) { return &e.plugin.display_dc; });
}

KalvDC* KalvGetSrcDC(void) {
  return guarded<KalvDC*>(nullptr, [](Engine& e) { return &e.plugin.compose_dc; });
}

KalvWindow* KalvGetWindow(void) {
  // An opaque token: plug-ins only pass it back.
  return guarded<KalvWindow*>(nullptr, [](Engine& e) { return reinterpret_cast<KalvWindow*>(&e.plugin); });
}

void KalvGetWindowSize(int* w, int* h) {
  guarded_void([&](Engine& e) {
    if (w) *w = e.app.screen_w;
    if (h) *h = e.app.screen_h;
  });
}

void KalvRefreshWindow(void) {
  guarded_void([](Engine& e) { kv::present_display(e); });
}

int KalvDoEvents(void) {
  Engine* e = kv::active_plugin_engine();
  int quit = guarded(1, [](Engine& en) {
    kv::pump_with_pause(en);
    return en.app.quit ? 1 : 0;
  });
  // An exit raised while pumping (the window closed, the run's deadline) also ends the plug-in.
  return e && e->plugin.pending ? 1 : quit;
}

void KalvGetFontType(char* face, int* index) {
  guarded_void([&](Engine& e) {
    const std::string& name = e.text.selected_face;
    if (face) {
      const size_t n = std::min(name.size(), size_t(KALV_FACE_NAME_SIZE - 1));
      std::memcpy(face, name.data(), n);
      face[n] = 0;
    }
    // The installed-font list is the one the font menu shows; a face's position there is also its
    // menu command. A face not in it (the default face, one the script named) leaves *index alone.
    const auto& fonts = e.app.menu_bar.fonts;
    const auto it = std::find(fonts.begin(), fonts.end(), name);
    if (index && it != fonts.end()) *index = int(it - fonts.begin());
  });
}

void DrawBG(void) {
  guarded_void([](Engine& e) {
    kv::GraphicsState& g = e.graphics;
    kv::copy_rect(g.background, 0, 0, g.display, 0, 0, e.app.screen_w, e.app.screen_h);
  });
}

void DrawBG2(int cx, int cy, int sx, int sy, int rot) {
  guarded_void([&](Engine& e) {
    kv::Surface& bg = e.graphics.background;
    bg.trans_mode = kv::kTransCopy;
    bg.cell_count = 1;
    bg.current_cell = 0;
    bg.alpha = 255;
    kv::draw_scaled(bg, e.graphics.display, cx, cy, sx, sy, rot, false);
  });
}

void DrawSP(int n, int cell, int alpha, int x, int y) {
  guarded_void([&](Engine& e) {
    kv::Sprite* s = kv::drawable_sprite(e, n);
    if (!s) return;
    kv::set_cell_and_alpha(s->surface, cell, alpha);
    kv::draw_surface(s->surface, e.graphics.display, nullptr, x, y, e.app.screen_w, e.app.screen_h);
  });
}

void DrawSP2(int n, int cell, int alpha, int cx, int cy, int sx, int sy, int rot) {
  guarded_void([&](Engine& e) {
    kv::Sprite* s = kv::drawable_sprite(e, n);
    if (!s) return;
    kv::set_cell_and_alpha(s->surface, cell, alpha);
    kv::draw_scaled(s->surface, e.graphics.display, cx, cy, sx, sy, rot, false);
  });
}

void DrawClear(void) {
  guarded_void([](Engine& e) { e.graphics.display.fill_all(0); });
}

void DrawFill(int r, int g, int b) {
  guarded_void([&](Engine& e) {
    const uint32_t colorref = uint32_t(std::clamp(r, 0, 255)) | uint32_t(std::clamp(g, 0, 255)) << 8 |
                              uint32_t(std::clamp(b, 0, 255)) << 16;
    e.graphics.display.fill_all(colorref);
  });
}

void BltSpriteTo(KalvDC* dc, int n) {
  guarded_void([&](Engine& e) {
    kv::Sprite* s = kv::drawable_sprite(e, n);
    if (s && kv::valid_dc(dc)) kv::copy_to_dc(s->surface, *dc);
  });
}

void BltBGTo(KalvDC* dc) {
  guarded_void([&](Engine& e) {
    if (kv::valid_dc(dc)) kv::copy_to_dc(e.graphics.background, *dc);
  });
}

void RenderSprite(int n, int cell, int x, int y, int alpha) {
  guarded_void([&](Engine& e) {
    kv::Sprite* s = kv::drawable_sprite(e, n);
    if (!s) return;
    kv::set_cell_and_alpha(s->surface, cell, alpha);
    const kv::Rect own{x, y, x + s->surface.cell_width() - 1, y + s->surface.height - 1};
    kv::draw_surface(s->surface, e.graphics.compose, &own, x, y, e.app.screen_w, e.app.screen_h);
  });
}

void GetSpriteData(int n, int* w, int* h, int* cells) {
  guarded_void([&](Engine& e) {
    kv::Sprite* s = kv::drawable_sprite(e, n);
    if (w) *w = s ? s->surface.cell_width() : 0;
    if (h) *h = s ? s->surface.height : 0;
    if (cells) *cells = s ? s->surface.cell_count : 0;
  });
}

int AllocDIB(KalvDIB* dib, const char* spec) {
  if (!dib) return 0;
  *dib = {};
  return guarded(0, [&](Engine& e) {
    if (!spec) return 0;
    kv::Surface picture;
    kv::load_image(e, picture, spec);
    return kv::copy_to_dib(picture, *dib) ? 1 : 0;
  });
}

void FreeDIB(KalvDIB* dib) {
  if (!dib) return;
  std::free(dib->bits);
  *dib = {};
}

int KVAGetFile(const char* name, char* archive, int* offset, int* size) {
  return guarded(0, [&](Engine& e) {
    if (!name) return 0;
    auto entry = kv::archive_lookup(e, name);
    if (!entry || entry->archive.size() >= size_t(KALV_PATH_SIZE)) return 0;
    if (archive) std::memcpy(archive, entry->archive.c_str(), entry->archive.size() + 1);
    if (offset) *offset = int(entry->data_offset);
    if (size) *size = int(entry->original_size);
    return 1;
  });
}

unsigned KalvGetTime(void) {
  return guarded(0u, [](Engine& e) { return unsigned(e.platform.now_ms()); });
}

void KalvSleep(unsigned ms) {
  guarded_void([&](Engine& e) {
    e.platform.sleep_ms(ms);
    kv::check_exit_deadline(e);
  });
}

}  // extern "C"
