// What the SDL window draws around and over the game picture with Dear ImGui: the menu bar, the modal
// dialogs, the screen edit field and the debug window. The face is a CJK one found through
// fontconfig, so Japanese and Chinese menu items and answers show.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/ui_types.h"

namespace kv::platform {

class SdlUi {
 public:
  SdlUi() = default;
  ~SdlUi();
  SdlUi(const SdlUi&) = delete;
  SdlUi& operator=(const SdlUi&) = delete;

  bool init(SDL_Window* window, SDL_Renderer* renderer);
  bool ready() const { return ready_; }
  // Height of the menu bar in window pixels.
  int bar_height() const { return bar_height_; }

  // Hands an event to the interface; true when the interface takes it (the game does not see it).
  bool process_event(const SDL_Event& e, bool bar_shown);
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
  };
  struct Result {
    std::vector<int32_t> commands;  // menu items chosen
    DialogEvent dialog_event = DialogEvent::None;
  };
  // Draws one frame: the picture, then the interface over it, and presents it.
  Result draw(const Frame& f);

 private:
  void draw_menu(const std::vector<MenuItem>& items, bool enabled, Result& r);
  DialogEvent draw_dialog(DialogView& v);
  void draw_field(const Frame& f);
  void draw_debug(DebugView& d);
  // Whether the pointer at window pixel (x, y) is the interface's rather than the game's.
  bool over_ui(int x, int y, bool bar_shown) const;
  // Records the current window's rectangle as taking the pointer.
  void note_window();

  SDL_Renderer* renderer_ = nullptr;
  bool ready_ = false;
  int bar_height_ = 0;
  bool popup_open_ = false;
  bool dialog_drawn_ = false;
  bool want_mouse_ = false;
  bool drag_ = false;
  std::vector<SDL_Rect> window_rects_;  // the interface's windows in the last frame
  bool want_text_ = false;
  bool dialog_focus_ = false;  // the dialog's field gets the keyboard on its first frame
  bool field_focus_ = false;
  std::string dialog_title_;
  std::vector<SDL_Scancode> pressed_since_frame_;  // keys that went down since the last frame
  std::vector<SDL_Event> held_releases_;           // their releases, handed over after the next frame
};

}  // namespace kv::platform
