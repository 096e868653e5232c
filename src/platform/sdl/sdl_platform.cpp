// SDL2 backend: the real window. The game picture is kept in a streaming texture and scaled to the
// area below the menu bar with its aspect kept (integer scale when at least twice the size fits, else
// linear); pointer positions are mapped back to game pixels. The menu bar, dialogs, the screen edit
// field and the debug window are drawn over it by the interface layer (sdl_ui). Alt+Enter toggles
// full screen.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/frame_buffer.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_gamepad.h"
#include "platform/sdl/sdl_ui.h"

namespace kv::platform {
namespace {

Key key_from_sdl(SDL_Keycode k) {
  switch (k) {
    case SDLK_LCTRL: case SDLK_RCTRL: return Key::Ctrl;
    case SDLK_LALT: case SDLK_RALT: return Key::Alt;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return Key::Shift;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_TAB: return Key::Tab;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_z: return Key::Z;
    case SDLK_x: return Key::X;
    case SDLK_c: return Key::C;
    case SDLK_BACKSPACE: return Key::Backspace;
    default: break;
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) return Key(int(Key::F1) + int(k - SDLK_F1));
  return Key::None;
}

class SdlPlatform final : public Platform {
 public:
  ~SdlPlatform() override {
    audio_.close();
    ui_.reset();
    if (cursor_) SDL_FreeCursor(cursor_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  Capabilities capabilities() const override { return {true, ui_ && ui_->ready(), audio_on_device()}; }
  uint32_t now_ms() override { return SDL_GetTicks(); }
  // A picture waiting for the next refresh is shown when that refresh falls within the sleep.
  void sleep_ms(uint32_t ms) override {
    const uint64_t end = now_us() + uint64_t(ms) * 1000;
    while (frame_waiting() && next_frame_us() < end) {
      uint64_t at = next_frame_us(), now = now_us();
      if (at > now) SDL_Delay(uint32_t((at - now + 999) / 1000));
      render();
    }
    uint64_t now = now_us();
    if (now < end) SDL_Delay(uint32_t((end - now + 999) / 1000));
  }

  void create_window(int w, int h) override {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) {
      std::fprintf(stderr, "kalvoret: cannot create the window: %s\n", SDL_GetError());
      return;
    }
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    const float scale = display_scale(display);
    ui_ = std::make_unique<SdlUi>();
    ui_->start_fonts(scale);
    // No vertical sync: a present must never hold the script up until the display's next refresh.
    // The frame clock below keeps the window to one frame per refresh instead.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    SDL_DisplayMode mode{};
    int hz = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    frame_period_us_ = 1000000 / uint64_t(std::clamp(hz, 24, 360));
    ui_->init(window_, renderer_, scale);
    make_texture(w, h);
    choose_zoom();
    fit_window();
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }

  void resize_window(int w, int h) override {
    if (!window_) return;
    make_texture(w, h);
    if (!fullscreen_) {
      choose_zoom();
      fit_window();
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }

  void set_caption(const std::string& utf8) override {
    Platform::set_caption(utf8);
    if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
  }
  void show_window() override {
    if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN)) return;
    SDL_ShowWindow(window_);
    render();  // the first frame: nothing is drawn while the window is hidden
  }
  void minimize_window() override {
    if (window_) SDL_MinimizeWindow(window_);
  }
  void set_fullscreen(bool on) override {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
    if (!fullscreen_) fit_window();
    render();
  }
  bool fullscreen() const override { return fullscreen_; }

  // The engine's drawing is copied at once; the window shows it at the next display refresh (at once
  // when a refresh period has passed since the last frame, else from the next poll or sleep). Only
  // the changed area is uploaded.
  void present(const FrameView& frame, int x, int y, int w, int h) override {
    frame_.copy_from(frame, x, y, w, h);
    if (!texture_) return;
    add_dirty(x, y, w, h);
    if (now_us() >= next_frame_us()) render();
  }
  uint64_t frames_shown() const override { return frames_shown_; }
  uint32_t next_frame_ms() override {
    uint64_t now = now_us(), at = std::max(now, next_frame_us());
    return SDL_GetTicks() + uint32_t((at - now) / 1000);
  }

  bool save_shot(const std::string& path) override {
    if (!renderer_) return false;
    render();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0) return false;
    return write_png_rgb(path, rgb.data(), w, h);
  }

  void warp_mouse(int x, int y) override {
    if (!window_) return;
    SDL_Rect r = picture_rect();
    SDL_WarpMouseInWindow(window_, r.x + x * r.w / std::max(1, frame_.width), r.y + y * r.h / std::max(1, frame_.height));
  }

  void set_menu_bar(const MenuBar& bar) override {
    int before = bar_space();
    Platform::set_menu_bar(bar);
    // In a window the bar sits above the picture: the window grows by its height.
    if (window_ && !fullscreen_ && bar_space() != before) fit_window();
    render();
  }

  DialogEvent dialog_step(DialogView& view) override {
    if (!ui_ || !ui_->ready() || !answers_.empty()) return scripted_dialog_step(view);
    // A dialog asked for before the game's window is shown (an input in the define block, an early
    // menu command) would wait for an answer nobody can see: the window shows with it.
    show_window();
    modal_ = &view;
    // Frames drawn while polling report to dialog_event_ as well: a press seen in one of them counts.
    dialog_event_ = DialogEvent::None;
    poll();  // the player's events go to the dialog; scripted events still arrive
    if (!answers_.empty()) {
      modal_ = nullptr;
      return scripted_dialog_step(view);
    }
    if (dialog_event_ == DialogEvent::None && now_us() >= next_frame_us()) render();
    modal_ = nullptr;
    if (dialog_event_ == DialogEvent::None) SDL_Delay(15);
    return dialog_event_;
  }

  void open_text_field(const TextFieldView& view, const std::string& utf8) override {
    show_window();
    Platform::open_text_field(view, utf8);
    render();
  }
  void close_text_field() override {
    Platform::close_text_field();
    render();
  }
  void set_debug_window(DebugView* view) override {
    Platform::set_debug_window(view);
    // In a window the debug panel sits below the picture: the window grows by its height.
    if (window_ && !fullscreen_) fit_window();
    render();
  }

  void set_cursor(const std::vector<uint8_t>& bgra, int w, int h, int hot_x, int hot_y) override {
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    if (!bgra.empty()) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(bgra.data()), w, h, 32, w * 4,
                                                          SDL_PIXELFORMAT_BGRA32);
      if (s) {
        cursor_ = SDL_CreateColorCursor(s, hot_x, hot_y);
        SDL_FreeSurface(s);
      }
    }
    SDL_SetCursor(cursor_ ? cursor_ : SDL_GetDefaultCursor());
  }

  BoxAnswer message_box(const std::string& title, const std::string& text, BoxButtons buttons,
                        BoxIcon icon) override {
    std::fprintf(stderr, "kalvoret: [%s] %s\n", title.c_str(), text.c_str());
    record_box(title, text);
    // Scripted answers (smoke tests) take precedence over asking the player.
    if (auto a = take_answer()) return scripted_box_answer(*a, buttons);
    // A box before the game's window exists (a refused start) gets a window of its own to show in.
    if (!window_) create_window(640, 480);
    if (!window_ || !ui_ || !ui_->ready()) return native_box(title, text, buttons, icon);
    // The box is drawn in the game window with the interface's fonts, so Japanese and Chinese texts
    // show, and owns the input until it is answered; the game stands still meanwhile.
    DialogView view = box_view(title, text, buttons, icon);
    for (;;) {
      // An answer the input script queues while the box is open answers it as well.
      DialogEvent ev = dialog_step(view);
      if (ev == DialogEvent::Ok) return box_answer(view, buttons);
      if (ev == DialogEvent::Cancel || ev == DialogEvent::Abandon || exit_due()) return refusal(buttons);
    }
  }

 protected:
  int open_audio_device(const AudioRender& render, int wanted_rate) override { return audio_.open(render, wanted_rate); }
  void close_audio_device() override { audio_.close(); }

  void poll_backend() override {
    // The last frame still showed a dialog that has ended: a frame without it first, so that what
    // the interface takes (the pointer over the dialog) is not judged by the dialog that is gone.
    if (!modal_ && ui_ && ui_->dialog_drawn()) render();
    SDL_Event e;
    bool ui_event = false;
    SdlUi::MenuAccess menu{bar_space() > 0 || (fullscreen_ && menu_bar_.visible), game_f10_, game_alt_};
    while (SDL_PollEvent(&e)) {
      bool to_ui = ui_ && ui_->process_event(e, menu);
      ui_event = ui_event || to_ui;
      // A key released while the interface has the keyboard is up for the game as well: a key state
      // left down (Alt after it opened the menu walk) would read as held until pressed again.
      if (e.type == SDL_KEYUP && (to_ui || modal_)) {
        Key k = key_from_sdl(e.key.keysym.sym);
        if (k != Key::None) set_key(k, false);
      }
      // The close box: one request, one question. While a modal dialog or box is open the window
      // is not closed under it (the owner of a modal box takes no commands). SDL's own quit event
      // is not used: it would repeat the close request, and the terminating signals that raise it
      // elsewhere end the game without a question here (see the termination flag).
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        if (!modal_) queue_.post({MsgId::Close, 0, 0, 0});
        continue;
      }
      if (e.type == SDL_QUIT) continue;
      if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          ui_event = true;
        continue;
      }
      // A modal dialog takes every input; what the interface takes does not reach the game.
      if (modal_) {
        ui_event = true;
        continue;
      }
      if (to_ui) continue;
      switch (e.type) {
        case SDL_MOUSEMOTION: post_mouse(MsgId::MouseMove, game_x(e.motion.x), game_y(e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          bool down = e.type == SDL_MOUSEBUTTONDOWN;
          int x = game_x(e.button.x), y = game_y(e.button.y);
          if (e.button.button == SDL_BUTTON_LEFT) {
            set_key(Key::MouseLeft, down);
            post_mouse(down ? MsgId::LButtonDown : MsgId::LButtonUp, x, y);
          } else if (e.button.button == SDL_BUTTON_RIGHT) {
            set_key(Key::MouseRight, down);
            post_mouse(down ? MsgId::RButtonDown : MsgId::RButtonUp, x, y);
          } else if (e.button.button == SDL_BUTTON_MIDDLE && !down) {
            queue_.post({MsgId::Command, kHideWindowCommand, x, y});
          }
          break;
        }
        case SDL_MOUSEWHEEL: queue_.post({MsgId::Wheel, e.wheel.y * 120, mouse_x_, mouse_y_}); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          Key k = key_from_sdl(e.key.keysym.sym);
          bool down = e.type == SDL_KEYDOWN;
          if (k != Key::None) set_key(k, down);
          if (down && k == Key::Enter && (e.key.keysym.mod & KMOD_ALT)) {
            queue_.post({MsgId::Command, 40029, 0, 0});  // the Alt+Enter accelerator
            break;
          }
          if (k != Key::None) queue_.post({down ? MsgId::KeyDown : MsgId::KeyUp, int32_t(k), 0, 0});
          if (down) {
            int ch = k == Key::Enter ? '\r' : k == Key::Escape ? 27 : k == Key::Tab ? '\t' : 0;
            if (ch) queue_.post({MsgId::Char, ch, 0, 0});
          }
          break;
        }
        case SDL_TEXTINPUT:
          for (const char* p = e.text.text; *p; ++p)
            if ((unsigned char)*p < 0x80) queue_.post({MsgId::Char, (unsigned char)*p, 0, 0});
          break;
        default: break;
      }
    }
    // A waiting picture, and the interface's own frames while the player works in it, at most one
    // frame per display refresh.
    if ((ui_event || frame_waiting() || (ui_ && ui_->busy())) && now_us() >= next_frame_us()) render();
  }

 private:
  static DialogView box_view(const std::string& title, const std::string& text, BoxButtons buttons, BoxIcon icon) {
    DialogView v;
    v.kind = DialogKind::Message;
    v.title = title;
    v.prompt = text;
    v.choices = buttons == BoxButtons::Ok         ? std::vector<std::string>{"OK"}
                : buttons == BoxButtons::OkCancel ? std::vector<std::string>{"OK", "Cancel"}
                                                  : std::vector<std::string>{"Yes", "No"};
    v.icon = icon == BoxIcon::Info      ? DialogIcon::Info
             : icon == BoxIcon::Warning ? DialogIcon::Warning
             : icon == BoxIcon::Error   ? DialogIcon::Error
             : icon == BoxIcon::Question ? DialogIcon::Question
                                         : DialogIcon::None;
    return v;
  }
  static BoxAnswer box_answer(const DialogView& v, BoxButtons buttons) {
    bool first = v.choice == 0;
    if (buttons == BoxButtons::YesNo) return first ? BoxAnswer::Yes : BoxAnswer::No;
    if (buttons == BoxButtons::OkCancel) return first ? BoxAnswer::Ok : BoxAnswer::Cancel;
    return BoxAnswer::Ok;
  }
  // Escape, the close box, or the game ending while the box is open: the answer that changes nothing.
  static BoxAnswer refusal(BoxButtons buttons) {
    return buttons == BoxButtons::YesNo ? BoxAnswer::No : buttons == BoxButtons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
  }
  static BoxAnswer scripted_box_answer(const std::string& a, BoxButtons buttons) {
    if (a == "no") return BoxAnswer::No;
    if (a == "cancel") return BoxAnswer::Cancel;
    return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
  }
  // Without the interface (no window yet, or no renderer) the toolkit's own box is the only way to ask.
  BoxAnswer native_box(const std::string& title, const std::string& text, BoxButtons buttons, BoxIcon icon) {
    SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
    SDL_MessageBoxButtonData cancel{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "Cancel"};
    SDL_MessageBoxButtonData yes{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 3, "Yes"};
    SDL_MessageBoxButtonData no{SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 4, "No"};
    std::vector<SDL_MessageBoxButtonData> list;
    if (buttons == BoxButtons::Ok) list = {ok};
    else if (buttons == BoxButtons::OkCancel) list = {ok, cancel};
    else list = {yes, no};
    Uint32 flags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR
                   : icon == BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                              : SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData data{flags, window_, title.c_str(), text.c_str(), int(list.size()), list.data(), nullptr};
    int id = 0;
    if (SDL_ShowMessageBox(&data, &id) != 0 || id <= 0) return refusal(buttons);
    return id == 1 ? BoxAnswer::Ok : id == 2 ? BoxAnswer::Cancel : id == 3 ? BoxAnswer::Yes : BoxAnswer::No;
  }

  void make_texture(int w, int h) {
    frame_.resize(w, h);
    dirty_ = {0, 0, w, h};
    if (!renderer_) return;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, w, h);
  }

  static uint64_t now_us() { return SDL_GetPerformanceCounter() * 1000000 / SDL_GetPerformanceFrequency(); }
  uint64_t next_frame_us() const { return last_frame_us_ + frame_period_us_; }
  bool dirty_empty() const { return dirty_.w <= 0 || dirty_.h <= 0; }
  bool showing() const { return window_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN); }
  // A changed picture waits for the next refresh (a hidden window shows nothing, so nothing waits).
  bool frame_waiting() const { return showing() && !dirty_empty(); }
  // Adds a rectangle of the picture (clipped to it) to the area the next frame uploads.
  void add_dirty(int x, int y, int w, int h) {
    SDL_Rect r{std::max(x, 0), std::max(y, 0), 0, 0};
    r.w = std::min(x + w, frame_.width) - r.x;
    r.h = std::min(y + h, frame_.height) - r.y;
    if (r.w <= 0 || r.h <= 0) return;
    if (dirty_empty()) dirty_ = r;
    else SDL_UnionRect(&dirty_, &r, &dirty_);
  }
  void upload_dirty() {
    if (dirty_empty() || !texture_) return;
    const uint8_t* at = frame_.bgr.data() + (size_t(dirty_.y) * size_t(frame_.width) + size_t(dirty_.x)) * 3;
    SDL_UpdateTexture(texture_, &dirty_, at, frame_.width * 3);
    dirty_ = {0, 0, 0, 0};
  }

  // The display's scale factor from its resolution (96 dots per inch is 1), in quarter steps, at
  // least 1: menus and dialogs keep their size in inches on dense screens.
  static float display_scale(int display) {
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || hdpi <= 0) return 1.0f;
    float s = std::round(hdpi / 96.0f * 4.0f) / 4.0f;
    return std::clamp(s, 1.0f, 4.0f);
  }

  // The window opens at the largest whole multiple of the game's size that fits the screen's usable
  // area with the window's frame, the bar and the debug panel (1 on small screens).
  void choose_zoom() {
    zoom_ = 1;
    SDL_Rect usable{};
    int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = 32;  // unknown until mapped
    int room_w = usable.w - left - right, room_h = usable.h - top - bottom - bar_space() - debug_space();
    int fw = std::max(1, frame_.width), fh = std::max(1, frame_.height);
    zoom_ = std::max(1, std::min(room_w / fw, room_h / fh));
  }

  // Height the menu bar takes above the picture in a window (0 when none is shown or in full screen,
  // where it is drawn over the picture).
  int bar_space() const {
    return !fullscreen_ && menu_bar_.visible && ui_ && ui_->ready() ? ui_->bar_height() : 0;
  }
  // Height the debug panel takes below the picture in a window (in full screen it lies over the
  // picture's lower part).
  int debug_space() const {
    return !fullscreen_ && debug_view_ && debug_view_->open && ui_ && ui_->ready() ? ui_->debug_height() : 0;
  }
  // The window's size in a window: the picture, the bar above it and the debug panel below it.
  void fit_window() {
    debug_shown_ = debug_space() > 0;
    SDL_SetWindowSize(window_, frame_.width * zoom_, frame_.height * zoom_ + bar_space() + debug_space());
  }

  // Where the picture goes in the window: below the bar, aspect kept, integer scale when at least
  // twice the size fits or the area is exactly the picture's size, else linear.
  SDL_Rect picture_rect() const {
    int ow = 0, oh = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int top = bar_space();
    int aw = std::max(1, ow), ah = std::max(1, oh - top - debug_space());
    int fw = std::max(1, frame_.width), fh = std::max(1, frame_.height);
    int k = std::min(aw / fw, ah / fh);
    int w, h;
    if (k >= 2 || (aw == fw && ah == fh)) {
      w = fw * k;
      h = fh * k;
    } else {
      double sc = std::min(double(aw) / fw, double(ah) / fh);
      w = std::max(1, int(fw * sc));
      h = std::max(1, int(fh * sc));
    }
    return {(aw - w) / 2, top + (ah - h) / 2, w, h};
  }

  // Window pixels to game pixels, rounding toward minus infinity (the bar's rows are negative).
  static int to_game(int v, int origin, int size, int game_size) {
    int64_t n = (int64_t(v) - origin) * game_size;
    int64_t d = std::max(1, size);
    int64_t q = n / d;
    if (n < 0 && q * d != n) --q;
    return int(q);
  }
  int game_x(int x) const {
    SDL_Rect r = picture_rect();
    return to_game(x, r.x, r.w, frame_.width);
  }
  int game_y(int y) const {
    SDL_Rect r = picture_rect();
    return to_game(y, r.y, r.h, frame_.height);
  }

  void render() {
    if (!renderer_ || !texture_ || !ui_) return;
    // A hidden window (the definition block runs before it shows) draws nothing: its pictures wait.
    if (!showing()) return;
    upload_dirty();
    last_frame_us_ = now_us();
    ++frames_shown_;
    // The player closed the debug panel: the window gives its room back.
    if (window_ && !fullscreen_ && debug_shown_ != (debug_space() > 0)) fit_window();
    SdlUi::Frame f;
    f.picture = texture_;
    f.picture_rect = picture_rect();
    f.bar = &menu_bar_;
    f.dialog = modal_;
    f.field_open = field_open_;
    f.field = field_;
    f.field_text = &field_text_;
    f.field_scale = float(f.picture_rect.w) / float(std::max(1, frame_.width));
    f.debug = debug_view_;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int dh = fullscreen_ ? ui_->debug_height() : debug_space();
    f.debug_rect = {0, oh - dh, ow, dh};
    SdlUi::Result r = ui_->draw(f);
    for (int32_t id : r.commands) queue_.post({MsgId::Command, id, 0, 0});
    if (r.dialog_event != DialogEvent::None) dialog_event_ = r.dialog_event;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  FrameBuffer frame_;
  bool fullscreen_ = false;
  SdlAudioDevice audio_;
  std::unique_ptr<SdlUi> ui_;
  bool debug_shown_ = false;     // the window has room for the debug panel
  DialogView* modal_ = nullptr;  // the dialog shown while dialog_step runs
  DialogEvent dialog_event_ = DialogEvent::None;
  uint64_t last_frame_us_ = 0;
  uint64_t frame_period_us_ = 1000000 / 60;  // one display refresh
  uint64_t frames_shown_ = 0;
  SDL_Rect dirty_{};  // the picture's area changed since the last upload
  int zoom_ = 1;      // the picture's whole-number scale in a window
};

}  // namespace

std::unique_ptr<Platform> make_sdl_platform() {
  // Closing the last window asks the game (one close request); SIGINT and SIGTERM are the engine's
  // own to handle (catch_termination_signals), not turned into a quit event.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
  SDL_StartTextInput();
  auto p = std::make_unique<SdlPlatform>();
  p->set_pad_source(make_sdl_gamepad());
  return p;
}

}  // namespace kv::platform
