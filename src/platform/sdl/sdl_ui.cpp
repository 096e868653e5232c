#include "platform/sdl/sdl_ui.h"

#include "platform/sdl/imgui_backends.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/sdl/ui_font.h"

namespace kv::platform {
namespace {

constexpr float kFontSize = 16.0f;

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// The toolkit's number of a mouse button (left 0, right 1, middle 2); -1 for the others.
int button_index(const SDL_MouseButtonEvent& b) {
  return b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : b.button == SDL_BUTTON_MIDDLE ? 2 : -1;
}

// The slider's number with its unit, as a format for the toolkit (a '%' in the unit is doubled).
std::string value_format(const DialogSlider& s) {
  const std::string& unit = s.value < 0 && !s.negative_unit.empty() ? s.negative_unit : s.unit;
  std::string f = "%d";
  if (!unit.empty()) f += ' ';
  for (char c : unit) f += c == '%' ? std::string("%%") : std::string(1, c);
  return f;
}

}  // namespace

SdlUi::~SdlUi() {
  fonts_ready();
  if (!ready_) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// Finding the CJK face through fontconfig and rasterising its few thousand glyphs takes a good part
// of start-up; it runs on a worker while the renderer, the script and the definition block come up.
void SdlUi::start_fonts(float scale) {
  if (fonts_ || font_job_.joinable()) return;
  fonts_ = std::make_unique<ImFontAtlas>();
  ImFontAtlas* atlas = fonts_.get();
  const float size = kFontSize * scale;
  font_job_ = std::thread([atlas, size] {
    add_interface_font(*atlas, size);
    atlas->Build();
  });
}

// The first frame draws with the atlas: it waits for the worker.
void SdlUi::fonts_ready() {
  if (font_job_.joinable()) font_job_.join();
}

bool SdlUi::init(SDL_Window* window, SDL_Renderer* renderer, float scale) {
  if (ready_ || !window || !renderer) return ready_;
  renderer_ = renderer;
  scale_ = scale;
  start_fonts(scale_);
  IMGUI_CHECKVERSION();
  // The context draws with the atlas the worker builds (it stays ours: the context does not free it).
  ImGui::CreateContext(fonts_.get());
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the game folder
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 2;
  style.FrameBorderSize = 1;
  style.ScaleAllSizes(scale_);
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  // The main menu bar's height: one framed line, plus whatever the safe-area padding adds over the
  // frame padding.
  float safe = std::max(style.DisplaySafeAreaPadding.y - style.FramePadding.y, 0.0f);
  // The face's size is the one asked for, so the window is sized for the bar before the atlas is ready.
  bar_height_ = int(kFontSize * scale_ + style.FramePadding.y * 2 + safe);
  ready_ = true;
  return true;
}

bool SdlUi::process_event(const SDL_Event& e, const MenuAccess& menu) {
  const bool bar_shown = menu.bar_shown;
  if (!ready_) return false;
  // The interface sees keys only as held or not at each frame: a key pressed and released between
  // two frames (a quick tap, a typing tool) would never be seen. Its release waits for the frame
  // that sees the press.
  if (e.type == SDL_KEYDOWN) {
    pressed_since_frame_.push_back(e.key.keysym.scancode);
  } else if (e.type == SDL_KEYUP &&
             std::find(pressed_since_frame_.begin(), pressed_since_frame_.end(), e.key.keysym.scancode) !=
                 pressed_since_frame_.end()) {
    held_releases_.push_back(e);
    return false;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
  track_pointer(e);
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) return menu_key(e, menu);
  switch (e.type) {
    case SDL_MOUSEMOTION: return over_ui(e.motion.x, e.motion.y, bar_shown);
    case SDL_MOUSEBUTTONDOWN: {
      if (over_ui(e.button.x, e.button.y, bar_shown)) return true;
      // A press the game takes is none of the interface's: kept as pressed, the next frame (drawn
      // when the pointer reaches a button of the interface) would take it for a click there.
      int b = button_index(e.button);
      if (b >= 0) buttons_down_[b] = buttons_pressed_[b] = false;
      return false;
    }
    case SDL_MOUSEBUTTONUP: return over_ui(e.button.x, e.button.y, bar_shown);
    case SDL_MOUSEWHEEL: {
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      return over_ui(x, y, bar_shown);
    }
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING: return want_text_;
    default: return false;
  }
}

// Keyboard access to the menu bar: F10, or Alt pressed and released alone, starts it; while it runs
// (or a menu opened with the mouse is open) the keys are the menu's, not the game's. A key the game
// reads itself (F10 after `getfunction`, Alt in a Ctrl+Alt skip key) is the game's and starts nothing.
bool SdlUi::menu_key(const SDL_Event& e, const MenuAccess& menu) {
  SDL_Keycode k = e.key.keysym.sym;
  bool down = e.type == SDL_KEYDOWN;
  bool alt = k == SDLK_LALT || k == SDLK_RALT;
  bool taken = kb_active_ || popup_open_;
  const bool bar_shown = menu.bar_shown;
  if (down && !e.key.repeat) {
    alt_alone_ = alt && !menu.game_alt && !(e.key.keysym.mod & ~(KMOD_LALT | KMOD_RALT | KMOD_NUM | KMOD_CAPS));
    if (bar_shown && k == SDLK_F10 && !menu.game_f10) {
      menu_keys_.push_back(k);
      return true;
    }
  }
  if (!down && alt && alt_alone_ && bar_shown) {
    alt_alone_ = false;
    menu_keys_.push_back(SDLK_F10);  // the same as F10: the menu bar takes the keys, or lets them go
    return true;
  }
  if (down && taken) menu_keys_.push_back(k);
  return taken;
}

namespace {

// The item at `path` (indices from the top level down); nullptr when the path leads nowhere.
const MenuItem* item_at(const std::vector<MenuItem>& top, const std::vector<int>& path, size_t depth) {
  const std::vector<MenuItem>* level = &top;
  const MenuItem* it = nullptr;
  for (size_t d = 0; d <= depth && d < path.size(); ++d) {
    if (path[d] < 0 || size_t(path[d]) >= level->size()) return nullptr;
    it = &(*level)[size_t(path[d])];
    level = &it->children;
  }
  return it;
}

}  // namespace

// Walks the menu with the keys pressed since the last frame: Left and Right move along the bar (or
// close a submenu), Down and Up along a menu, Enter or Right opens a submenu, Enter chooses an item,
// Escape goes back one level and leaves the bar at the top.
void SdlUi::walk_menu(const std::vector<MenuItem>& top, Result& r) {
  std::vector<SDL_Keycode> keys;
  keys.swap(menu_keys_);
  for (SDL_Keycode k : keys) {
    if (k == SDLK_F10) {
      if (kb_active_ || popup_open_) {
        close_menus();
      } else if (!top.empty()) {
        kb_active_ = true;
        kb_path_ = {0};
      }
      continue;
    }
    if (!kb_active_) {
      // A menu opened with the mouse: Escape closes it.
      if (k == SDLK_ESCAPE) close_menus();
      continue;
    }
    // The menu may have changed under the walk (a script's own menu put on): start again at the bar.
    if (top.empty()) {
      close_menus();
      break;
    }
    if (kb_path_.empty() || !item_at(top, kb_path_, kb_path_.size() - 1)) kb_path_ = {0};
    size_t depth = kb_path_.size() - 1;
    const std::vector<MenuItem>& level = depth == 0 ? top : item_at(top, kb_path_, depth - 1)->children;
    const int n = int(level.size());
    const MenuItem* cur = item_at(top, kb_path_, depth);
    int& at = kb_path_[depth];
    switch (k) {
      case SDLK_ESCAPE:
        if (depth == 0) close_menus();
        else kb_path_.pop_back();
        break;
      case SDLK_LEFT:
        if (depth <= 1) {
          kb_path_ = {(kb_path_[0] + int(top.size()) - 1) % int(top.size())};
          if (depth == 1 && top[size_t(kb_path_[0])].popup) kb_path_.push_back(0);
        } else {
          kb_path_.pop_back();
        }
        break;
      case SDLK_RIGHT:
        if (depth > 0 && cur && cur->popup && !cur->children.empty()) {
          kb_path_.push_back(0);
        } else {
          bool was_open = depth >= 1;
          kb_path_ = {(kb_path_[0] + 1) % int(top.size())};
          if (was_open && top[size_t(kb_path_[0])].popup) kb_path_.push_back(0);
        }
        break;
      case SDLK_UP:
        if (depth > 0 && n > 0) at = (at + n - 1) % n;
        break;
      case SDLK_DOWN:
        if (depth == 0) {
          if (cur && cur->popup && !cur->children.empty()) kb_path_.push_back(0);
        } else if (n > 0) {
          at = (at + 1) % n;
        }
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE:
        if (!cur) break;
        if (cur->popup) {
          if (!cur->children.empty()) kb_path_.push_back(0);
        } else if (cur->enabled) {
          r.commands.push_back(cur->id);
          close_menus();
        }
        break;
      default: break;
    }
    if (!kb_active_) break;
  }
}

void SdlUi::close_menus() {
  kb_active_ = false;
  kb_path_.clear();
  menus_to_close_ = true;
}

// The pointer as the events tell it. The toolkit's backend reads the global pointer state instead,
// which stands still during a drag under remote X sessions and virtual servers (x11vnc, Xvfb): a
// slider would not follow the drag. Each frame takes the position and the buttons from here.
void SdlUi::track_pointer(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      pointer_ = ImVec2(float(e.motion.x), float(e.motion.y));
      pointer_known_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      pointer_ = ImVec2(float(e.button.x), float(e.button.y));
      pointer_known_ = true;
      int b = button_index(e.button);
      if (b < 0) break;
      buttons_down_[b] = e.type == SDL_MOUSEBUTTONDOWN;
      // A click shorter than a frame still counts as held for the frame that follows it.
      if (buttons_down_[b]) buttons_pressed_[b] = true;
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE && !buttons_down_[0] && !buttons_down_[1] && !buttons_down_[2])
        pointer_known_ = false;
      break;
    default: break;
  }
}

// Judged by where the interface's windows were in the last frame drawn (the interface's own notion
// of hovering lags a frame behind, so a window just closed would still take the pointer).
bool SdlUi::over_ui(int x, int y, bool bar_shown) const {
  if (popup_open_ || drag_) return true;
  if (bar_shown && y < bar_height_) return true;
  SDL_Point p{x, y};
  for (const SDL_Rect& r : window_rects_)
    if (SDL_PointInRect(&p, &r)) return true;
  return false;
}

void SdlUi::note_window() {
  ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
  window_rects_.push_back({int(p.x), int(p.y), int(s.x + 0.5f), int(s.y + 0.5f)});
}

bool SdlUi::busy() const { return ready_ && (popup_open_ || kb_active_ || !menu_keys_.empty() || want_text_ || want_mouse_ || !held_releases_.empty()); }

void SdlUi::draw_menu(const std::vector<MenuItem>& items, bool enabled, Result& r, size_t depth) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    ImGui::PushID(int(i));
    // The keyboard's way through the menus: the items on its path are open or highlighted.
    bool on_path = kb_active_ && depth < kb_path_.size() && kb_path_[depth] == int(i);
    bool last = on_path && depth + 1 == kb_path_.size();
    if (m.popup) {
      if (on_path && !last && !ImGui::IsPopupOpen(m.text.c_str())) ImGui::OpenPopup(m.text.c_str());
      bool open = ImGui::BeginMenu(m.text.c_str(), enabled && m.enabled);
      if (last) mark_item();
      if (open) {
        // A menu the keyboard left closes; one the pointer opened stays.
        if (kb_active_ && (!on_path || last)) ImGui::CloseCurrentPopup();
        draw_menu(m.children, enabled, r, depth + 1);
        ImGui::EndMenu();
      }
    } else {
      if (ImGui::MenuItem(m.text.c_str(), nullptr, m.checked, enabled && m.enabled)) r.commands.push_back(m.id);
      if (last) mark_item();
    }
    ImGui::PopID();
  }
}

// Highlights the item just drawn as the keyboard's current one.
void SdlUi::mark_item() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(a, b, IM_COL32(40, 100, 210, 70));
  dl->AddRect(a, b, IM_COL32(40, 100, 210, 255));
}

DialogEvent SdlUi::draw_dialog(DialogView& v) {
  DialogEvent ev = DialogEvent::None;
  ImGuiIO& io = ImGui::GetIO();
  if (dialog_title_ != v.title) {
    dialog_title_ = v.title;
    dialog_focus_ = true;
  }
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
  if (v.width > 0 && v.height > 0) ImGui::SetNextWindowSize(ImVec2(float(v.width) * scale_, float(v.height) * scale_));
  else flags |= ImGuiWindowFlags_AlwaysAutoResize;
  bool open = true;
  ImGui::SetNextWindowFocus();
  if (ImGui::Begin((v.title + "###dialog").c_str(), &open, flags)) {
    note_window();
    switch (v.kind) {
      case DialogKind::Sliders: {
        bool vertical = !v.sliders.empty() && v.sliders[0].vertical;
        for (size_t i = 0; i < v.sliders.size(); ++i) {
          DialogSlider& s = v.sliders[i];
          ImGui::PushID(int(i));
          if (!s.enabled) ImGui::BeginDisabled();
          if (vertical) {
            // The top of a bar is its minimum (full volume at attenuation 0).
            if (i) ImGui::SameLine();
            ImGui::BeginGroup();
            ImGui::TextUnformatted(s.label.c_str());
            int shown = s.max - (s.value - s.min);
            if (ImGui::VSliderInt("##bar", ImVec2(48 * scale_, 160 * scale_), &shown, s.min, s.max, "")) {
              s.value = s.max - (shown - s.min);
              ev = DialogEvent::Changed;
            }
            ImGui::Text("%d", 100 - s.value);
            ImGui::EndGroup();
          } else {
            ImGui::TextUnformatted(s.label.c_str());
            ImGui::TextUnformatted(s.low_label.c_str());
            ImGui::SameLine();
            ImGui::SetNextItemWidth(240 * scale_);
            if (ImGui::SliderInt("##bar", &s.value, s.min, s.max, value_format(s).c_str())) ev = DialogEvent::Changed;
            ImGui::SameLine();
            ImGui::TextUnformatted(s.high_label.c_str());
          }
          if (!s.enabled) ImGui::EndDisabled();
          ImGui::PopID();
        }
        break;
      }
      case DialogKind::Choice: {
        const char* current = v.choice >= 0 && size_t(v.choice) < v.choices.size() ? v.choices[size_t(v.choice)].c_str() : "";
        ImGui::SetNextItemWidth(240 * scale_);
        if (ImGui::BeginCombo("##choice", current)) {
          for (size_t i = 0; i < v.choices.size(); ++i)
            if (ImGui::Selectable(v.choices[i].c_str(), int32_t(i) == v.choice)) v.choice = int32_t(i);
          ImGui::EndCombo();
        }
        if (ImGui::Button(v.ok_label.c_str())) ev = DialogEvent::Ok;
        if (!v.cancel_label.empty()) {
          ImGui::SameLine();
          if (ImGui::Button(v.cancel_label.c_str())) ev = DialogEvent::Cancel;
        }
        break;
      }
      case DialogKind::Message: ev = draw_message(v); break;
      case DialogKind::Text: {
        ImGui::TextUnformatted(v.prompt.c_str());
        if (dialog_focus_) {
          ImGui::SetKeyboardFocusHere();
          dialog_focus_ = false;
        }
        ImGui::SetNextItemWidth(v.field_width > 0 ? float(v.field_width) * scale_ : 280.0f * scale_);
        if (ImGui::InputText("##answer", &v.text, ImGuiInputTextFlags_EnterReturnsTrue)) ev = DialogEvent::Ok;
        if (ImGui::IsItemActive()) {
          // The input method's candidate window opens at the field.
          ImVec2 p = ImGui::GetItemRectMin(), q = ImGui::GetItemRectMax();
          SDL_Rect r{int(p.x), int(p.y), int(q.x - p.x), int(q.y - p.y)};
          SDL_SetTextInputRect(&r);
        }
        ImGui::SameLine();
        if (ImGui::Button(v.ok_label.c_str())) ev = DialogEvent::Ok;
        break;
      }
    }
    if (pressed(ImGuiKey_Escape)) ev = DialogEvent::Cancel;
  }
  ImGui::End();
  if (!open) ev = DialogEvent::Cancel;
  return ev;
}

// A message box: the icon's mark, the text, and the buttons in a row. The focused button has a
// heavier frame; the arrow keys and Tab move the focus, Enter presses the focused button, a click
// presses the one clicked.
DialogEvent SdlUi::draw_message(DialogView& v) {
  DialogEvent ev = DialogEvent::None;
  const float unit = ImGui::GetFontSize();
  const int n = int(v.choices.size());
  if (n > 0) {
    if (pressed(ImGuiKey_LeftArrow) || pressed(ImGuiKey_UpArrow)) v.choice = (v.choice + n - 1) % n;
    if (pressed(ImGuiKey_RightArrow) || pressed(ImGuiKey_DownArrow) || pressed(ImGuiKey_Tab))
      v.choice = (v.choice + 1) % n;
    v.choice = std::clamp(v.choice, 0, n - 1);
  }
  ImGui::Spacing();
  if (v.icon != DialogIcon::None) {
    struct Mark {
      ImU32 colour;
      const char* glyph;
    };
    Mark mark = v.icon == DialogIcon::Error     ? Mark{IM_COL32(208, 40, 40, 255), "\xC3\x97"}  // ×
                : v.icon == DialogIcon::Warning ? Mark{IM_COL32(230, 160, 0, 255), "!"}
                : v.icon == DialogIcon::Question ? Mark{IM_COL32(40, 100, 210, 255), "?"}
                                                 : Mark{IM_COL32(40, 100, 210, 255), "i"};
    const float r = unit * 0.9f;
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImVec2 centre(at.x + r, at.y + r);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircleFilled(centre, r, mark.colour, 24);
    ImVec2 gs = ImGui::CalcTextSize(mark.glyph);
    dl->AddText(ImVec2(centre.x - gs.x / 2, centre.y - gs.y / 2), IM_COL32_WHITE, mark.glyph);
    ImGui::Dummy(ImVec2(2 * r, 2 * r));
    ImGui::SameLine(0, unit);
  }
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + unit * 30);
  ImGui::TextUnformatted(v.prompt.c_str());
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  ImGui::Spacing();
  ImGui::Separator();
  // The buttons sit at the right, each at least five characters wide.
  float bw = unit * 5;
  for (const std::string& b : v.choices) bw = std::max(bw, ImGui::CalcTextSize(b.c_str()).x + unit);
  float row = bw * float(n) + ImGui::GetStyle().ItemSpacing.x * float(std::max(0, n - 1));
  float room = ImGui::GetContentRegionAvail().x;
  if (room > row) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + room - row);
  for (int i = 0; i < n; ++i) {
    if (i) ImGui::SameLine();
    bool focused = i == v.choice;
    if (focused) {
      ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
      ImGui::PushStyleColor(ImGuiCol_Border, IM_COL32(40, 100, 210, 255));
    }
    ImGui::PushID(i);
    if (ImGui::Button(v.choices[size_t(i)].c_str(), ImVec2(bw, 0))) {
      v.choice = i;
      ev = DialogEvent::Ok;
    }
    ImGui::PopID();
    if (focused) {
      ImGui::PopStyleColor();
      ImGui::PopStyleVar();
    }
  }
  if (ev == DialogEvent::None && n > 0 && (pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeyPadEnter)))
    ev = DialogEvent::Ok;
  return ev;
}

void SdlUi::draw_field(const Frame& f) {
  const TextFieldView& t = f.field;
  float s = f.field_scale;
  ImGui::SetNextWindowPos(ImVec2(float(f.picture_rect.x) + float(t.left) * s, float(f.picture_rect.y) + float(t.top) * s));
  ImGui::SetNextWindowSize(ImVec2(std::max(8.0f, float(t.width) * s), 0));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  if (ImGui::Begin("##textfield", nullptr, flags)) {
    note_window();
    if (field_focus_) {
      ImGui::SetKeyboardFocusHere();
      field_focus_ = false;
    }
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##field", f.field_text);
    if (ImGui::IsItemActive()) {
      ImVec2 p = ImGui::GetItemRectMin(), q = ImGui::GetItemRectMax();
      SDL_Rect r{int(p.x), int(p.y), int(q.x - p.x), int(q.y - p.y)};
      SDL_SetTextInputRect(&r);
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

// The debug panel fills its own strip below the picture: the trace never hides the text window.
// Its step button runs the next command while step mode holds the engine.
void SdlUi::draw_debug(DebugView& d, const SDL_Rect& at) {
  ImGui::SetNextWindowPos(ImVec2(float(at.x), float(at.y)));
  ImGui::SetNextWindowSize(ImVec2(float(at.w), float(at.h)));
  bool open = true;
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                           ImGuiWindowFlags_NoCollapse;
  if (ImGui::Begin("デバッグウィンドウ", &open, flags)) {
    note_window();
    ImGui::Checkbox("ステップ実行", &d.step);
    ImGui::SameLine();
    if (!d.waiting) ImGui::BeginDisabled();
    if (ImGui::Button("次へ") || (d.waiting && pressed(ImGuiKey_Space) && ImGui::IsWindowHovered())) d.advance = true;
    if (!d.waiting) ImGui::EndDisabled();
    if (d.waiting) {
      ImGui::SameLine();
      ImGui::TextUnformatted("ステップ実行中");
    }
    ImGui::InputTextMultiline("##trace", &d.trace, ImVec2(-1, -1), ImGuiInputTextFlags_ReadOnly);
  }
  ImGui::End();
  if (!open) d.open = false;
}

SdlUi::Result SdlUi::draw(const Frame& f) {
  Result r;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (f.picture) SDL_RenderCopy(renderer_, f.picture, nullptr, &f.picture_rect);
  if (!ready_) {
    SDL_RenderPresent(renderer_);
    return r;
  }
  if (f.field_open && !want_text_) field_focus_ = true;
  fonts_ready();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  {
    ImGuiIO& io = ImGui::GetIO();
    if (pointer_known_) io.MousePos = pointer_;
    for (int b = 0; b < 3; ++b) {
      io.MouseDown[b] = buttons_down_[b] || buttons_pressed_[b];
      buttons_pressed_[b] = false;
    }
  }
  ImGui::NewFrame();
  window_rects_.clear();
  bool bar = f.bar && f.bar->visible && f.dialog == nullptr;
  if (bar) {
    walk_menu(f.bar->items, r);
  } else {
    if (kb_active_) close_menus();
    menu_keys_.clear();
  }
  if (menus_to_close_) {
    if (ImGui::GetCurrentContext()->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
    menus_to_close_ = false;
  }
  if (f.bar && f.bar->visible && ImGui::BeginMainMenuBar()) {
    draw_menu(f.bar->items, f.dialog == nullptr, r, 0);
    ImGui::EndMainMenuBar();
  }
  if (f.field_open && f.field_text) draw_field(f);
  if (f.debug && f.debug->open) draw_debug(*f.debug, f.debug_rect);
  if (f.dialog) {
    // Everything behind a modal dialog is dimmed.
    ImGuiIO& io = ImGui::GetIO();
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 96));
    r.dialog_event = draw_dialog(*f.dialog);
  } else {
    dialog_title_.clear();
  }
  dialog_drawn_ = f.dialog != nullptr;
  popup_open_ = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  ImGui::Render();
  ImGuiIO& io = ImGui::GetIO();
  want_mouse_ = io.WantCaptureMouse;
  // A button pressed over the interface keeps the pointer until it is released (dragging a bar).
  drag_ = want_mouse_ && ImGui::IsAnyMouseDown();
  want_text_ = io.WantTextInput;
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_RenderPresent(renderer_);
  // This frame saw the presses: the releases held back reach the next one.
  pressed_since_frame_.clear();
  for (const SDL_Event& up : held_releases_) ImGui_ImplSDL2_ProcessEvent(&up);
  held_releases_.clear();
  return r;
}

}  // namespace kv::platform
