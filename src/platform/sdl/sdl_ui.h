// What the SDL window draws around and over the game picture with Dear ImGui: the menu bar, the modal
// dialogs, the screen edit field and the debug window. The face is a CJK one found through
// fontconfig, so Japanese and Chinese menu items and answers show.
#pragma once
#include <SDL.h>
#include <imgui.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui_types.h"

namespace kv::platform {

class SdlUi {
 public:
  SdlUi() = default;
  ~SdlUi();
  SdlUi(const SdlUi&) = delete;
  SdlUi& operator=(const SdlUi&) = delete;

  // Starts finding and rasterising the interface's face on a worker thread (init does it when not
  // done before): called before the renderer is made, the two overlap.
  void start_fonts(float scale);
  // `scale` is the display's scale factor: the face and every size grow with it.
  bool init(SDL_Window* window, SDL_Renderer* renderer, float scale = 1.0f);
  // Waits for the worker building the face: a window drawing its own frames with the toolkit calls
  // it before its first frame, as this class's own frames do.
  void fonts_ready();
  bool ready() const { return ready_; }
  // Height of the menu bar in window pixels.
  int bar_height() const { return bar_height_; }
  // Height of the debug panel in window pixels.
  int debug_height() const { return int(12.5f * float(bar_height_)); }

  // Hands an event to the interface; true when the interface takes it (the game does not see it).
  // `game_f10` and `game_alt`: the game reads that key itself, so it never starts the menu walk.
  struct MenuAccess {
    bool bar_shown = false;
    bool game_f10 = false;
    bool game_alt = false;
  };
  bool process_event(const SDL_Event& e, const MenuAccess& menu);
  // Whether the interface needs frames of its own (an open menu, a text field, the debug window).
  bool busy() const;
  // Whether the last frame drew a modal dialog.
  bool dialog_drawn() const { return dialog_drawn_; }

  struct Frame {
    SDL_Texture* picture = nullptr;
    SDL_Rect picture_rect{};
    const MenuBar* bar = nullptr;
    DialogView* dialog = nullptr;  // drawn modal; its result goes to `dialog_event`
    bool field_open = false;
    TextFieldView field;
    std::string* field_text = nullptr;
    float field_scale = 1;  // window pixels per game pixel
    DebugView* debug = nullptr;
    SDL_Rect debug_rect{};  // where the debug panel goes
  };
  struct Result {
    std::vector<int32_t> commands;  // menu items chosen
    DialogEvent dialog_event = DialogEvent::None;
  };
  // Draws one frame: the picture, then the interface over it, and presents it.
  Result draw(const Frame& f);

 private:
  void draw_menu(const std::vector<MenuItem>& items, bool enabled, Result& r, size_t depth);
  void mark_item();
  bool menu_key(const SDL_Event& e, const MenuAccess& menu);
  void walk_menu(const std::vector<MenuItem>& top, Result& r);
  void close_menus();
  DialogEvent draw_dialog(DialogView& v);
  DialogEvent draw_message(DialogView& v);
  void draw_field(const Frame& f);
  void draw_debug(DebugView& d, const SDL_Rect& at);
  // Whether the pointer at window pixel (x, y) is the interface's rather than the game's.
  bool over_ui(int x, int y, bool bar_shown) const;
  void track_pointer(const SDL_Event& e);
  // Records the current window's rectangle as taking the pointer.
  void note_window();

  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<ImFontAtlas> fonts_;  // the interface's face, built by font_job_
  std::thread font_job_;
  bool ready_ = false;
  float scale_ = 1.0f;
  int bar_height_ = 0;
  bool popup_open_ = false;
  bool kb_active_ = false;          // the keyboard walks the menu bar
  std::vector<int> kb_path_;        // its place: an index per level, the last one highlighted
  std::vector<SDL_Keycode> menu_keys_;  // keys for the menu since the last frame
  bool alt_alone_ = false;          // Alt went down with no other key: its release starts the walk
  bool menus_to_close_ = false;
  bool dialog_drawn_ = false;
  bool want_mouse_ = false;
  bool drag_ = false;
  std::vector<SDL_Rect> window_rects_;  // the interface's windows in the last frame
  bool want_text_ = false;
  bool dialog_focus_ = false;  // the dialog's field gets the keyboard on its first frame
  bool field_focus_ = false;
  std::string dialog_title_;
  ImVec2 pointer_{-1, -1};        // the pointer's last position the events told, window pixels
  bool pointer_known_ = false;
  bool buttons_down_[3] = {};     // left, right, middle as the events left them
  bool buttons_pressed_[3] = {};  // went down since the last frame
  std::vector<SDL_Scancode> pressed_since_frame_;  // keys that went down since the last frame
  std::vector<SDL_Event> held_releases_;           // their releases, handed over after the next frame
};

}  // namespace kv::platform
