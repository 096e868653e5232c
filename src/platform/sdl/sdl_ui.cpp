#include "platform/sdl/sdl_ui.h"

#include "platform/sdl/imgui_backends.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>

namespace kv::platform {
namespace {

constexpr float kFontSize = 16.0f;

// The file and face index fontconfig gives for the text window's default face (a CJK one).
bool find_cjk_font(std::string* file, int* index) {
  if (!FcInit()) return false;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("SimHei"));
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* m = FcFontMatch(nullptr, p, &result);
  bool ok = false;
  if (m) {
    FcChar8* f = nullptr;
    if (FcPatternGetString(m, FC_FILE, 0, &f) == FcResultMatch && f) {
      *file = reinterpret_cast<const char*>(f);
      *index = 0;
      FcPatternGetInteger(m, FC_INDEX, 0, index);
      ok = true;
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(p);
  return ok;
}

// Japanese and simplified Chinese characters with the full-width forms: what menus, dialogs and
// answers hold.
const ImWchar* cjk_ranges() {
  static ImVector<ImWchar> ranges = [] {
    ImFontGlyphRangesBuilder b;
    ImGuiIO& io = ImGui::GetIO();
    b.AddRanges(io.Fonts->GetGlyphRangesJapanese());
    b.AddRanges(io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
    ImVector<ImWchar> out;
    b.BuildRanges(&out);
    return out;
  }();
  return ranges.Data;
}

}  // namespace

SdlUi::~SdlUi() {
  if (!ready_) return;
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool SdlUi::init(SDL_Window* window, SDL_Renderer* renderer) {
  if (ready_ || !window || !renderer) return ready_;
  renderer_ = renderer;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini in the game folder
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 2;
  style.FrameBorderSize = 1;
  std::string file;
  int index = 0;
  ImFont* font = nullptr;
  if (find_cjk_font(&file, &index)) {
    ImFontConfig cfg;
    cfg.FontNo = index;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    font = io.Fonts->AddFontFromFileTTF(file.c_str(), kFontSize, &cfg, cjk_ranges());
  }
  if (!font) {
    std::fprintf(stderr, "kalvoret: no CJK font for menus and dialogs; using the built-in face\n");
    io.Fonts->AddFontDefault();
  }
  // The atlas is built now so the face's size is known before the first frame: the window is sized
  // for the bar before anything is drawn.
  io.Fonts->Build();
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  ImGui_ImplSDLRenderer_Init(renderer);
  // The main menu bar's height: one framed line, plus whatever the safe-area padding adds over the
  // frame padding.
  float safe = std::max(style.DisplaySafeAreaPadding.y - style.FramePadding.y, 0.0f);
  bar_height_ = int(io.Fonts->Fonts[0]->FontSize + style.FramePadding.y * 2 + safe);
  ready_ = true;
  return true;
}

bool SdlUi::process_event(const SDL_Event& e, bool bar_shown) {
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
  switch (e.type) {
    case SDL_MOUSEMOTION: return over_ui(e.motion.x, e.motion.y, bar_shown);
    case SDL_MOUSEBUTTONDOWN:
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

bool SdlUi::busy() const { return ready_ && (popup_open_ || want_text_ || want_mouse_ || !held_releases_.empty()); }

void SdlUi::draw_menu(const std::vector<MenuItem>& items, bool enabled, Result& r) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    ImGui::PushID(int(i));
    if (m.popup) {
      if (ImGui::BeginMenu(m.text.c_str(), enabled && m.enabled)) {
        draw_menu(m.children, enabled, r);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(m.text.c_str(), nullptr, m.checked, enabled && m.enabled)) {
      r.commands.push_back(m.id);
    }
    ImGui::PopID();
  }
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
  if (v.width > 0 && v.height > 0) ImGui::SetNextWindowSize(ImVec2(float(v.width), float(v.height)));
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
            if (ImGui::VSliderInt("##bar", ImVec2(48, 160), &shown, s.min, s.max, "")) {
              s.value = s.max - (shown - s.min);
              ev = DialogEvent::Changed;
            }
            ImGui::Text("%d", 100 - s.value);
            ImGui::EndGroup();
          } else {
            ImGui::TextUnformatted(s.label.c_str());
            ImGui::TextUnformatted(s.low_label.c_str());
            ImGui::SameLine();
            ImGui::SetNextItemWidth(240);
            if (ImGui::SliderInt("##bar", &s.value, s.min, s.max)) ev = DialogEvent::Changed;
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
        ImGui::SetNextItemWidth(240);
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
      case DialogKind::Text: {
        ImGui::TextUnformatted(v.prompt.c_str());
        if (dialog_focus_) {
          ImGui::SetKeyboardFocusHere();
          dialog_focus_ = false;
        }
        ImGui::SetNextItemWidth(v.field_width > 0 ? float(v.field_width) : 280.0f);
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
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) ev = DialogEvent::Cancel;
  }
  ImGui::End();
  if (!open) ev = DialogEvent::Cancel;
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

void SdlUi::draw_debug(DebugView& d) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y - 208), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(std::min(io.DisplaySize.x - 16, 480.0f), 200), ImGuiCond_FirstUseEver);
  bool open = true;
  if (ImGui::Begin("デバッグウィンドウ", &open, ImGuiWindowFlags_NoSavedSettings)) {
    note_window();
    ImGui::Checkbox("ステップ実行", &d.step);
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
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  window_rects_.clear();
  if (f.bar && f.bar->visible && ImGui::BeginMainMenuBar()) {
    draw_menu(f.bar->items, f.dialog == nullptr, r);
    ImGui::EndMainMenuBar();
  }
  if (f.field_open && f.field_text) draw_field(f);
  if (f.debug && f.debug->open) draw_debug(*f.debug);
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
