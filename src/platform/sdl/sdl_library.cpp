// The game library's window: the player's games as rows (a small picture from the game's newest save
// screenshot, its name, folder and last played time), and a folder chooser drawn in the same window
// to add one. Drawn with Dear ImGui in the interface's face, in a window of its own that closes before
// the chosen game opens its own. Keys and clicks are taken from SDL's events rather than from the
// toolkit's notion of held keys and buttons: a key tapped, or a double click made, between two frames
// still counts.
#include <SDL.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/imgui_backends.h"
#include "platform/sdl/sdl_ui.h"
#include "player/game_library.h"

namespace kv {
namespace {

constexpr int kPictureW = 96, kPictureH = 72;  // the row's picture, window pixels
constexpr float kRowH = 82;

struct Click {
  int x, y, count;
};

class LibraryWindow {
 public:
  explicit LibraryWindow(std::string path) : path_(std::move(path)), games_(load_library(path_)) {
    if (!games_.empty()) selected_ = 0;
  }
  ~LibraryWindow() {
    for (auto& [folder, tex] : pictures_)
      if (tex) SDL_DestroyTexture(tex);
    ui_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  LibraryWindow(const LibraryWindow&) = delete;
  LibraryWindow& operator=(const LibraryWindow&) = delete;

  bool open() {
    window_ = SDL_CreateWindow("Kalvoret — your games", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 760, 520,
                               SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    ui_ = std::make_unique<platform::SdlUi>();
    if (!ui_->init(window_, renderer_)) return false;
    ui_->fonts_ready();
    return true;
  }

  // Frames until the player starts a game (its folder) or closes the window (empty).
  std::string run() {
    while (!result_) {
      if (!take_events()) return {};
      frame();
      SDL_Delay(15);
    }
    return *result_;
  }

 private:
  // SDL's events: to the toolkit, and the keys and clicks of this frame noted. False when the window
  // was closed.
  bool take_events() {
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) open = false;
      if (e.type == SDL_KEYDOWN) {
        keys_.push_back(e.key.keysym);
        tapped_.push_back(e.key.keysym.scancode);
      } else if (e.type == SDL_KEYUP && std::find(tapped_.begin(), tapped_.end(), e.key.keysym.scancode) != tapped_.end()) {
        // The toolkit sees keys as held at a frame: the release waits for the frame that sees the press.
        held_releases_.push_back(e);
        continue;
      }
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) clicks_.push_back({e.button.x, e.button.y, e.button.clicks});
      if (e.type == SDL_MOUSEMOTION) pointer_ = ImVec2(float(e.motion.x), float(e.motion.y));
      if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) pointer_ = ImVec2(float(e.button.x), float(e.button.y));
      ImGui_ImplSDL2_ProcessEvent(&e);
    }
    return open;
  }

  void frame() {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::GetIO().MousePos = pointer_;
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("##library", nullptr, flags)) {
      if (chooser_) draw_chooser();
      else draw_list();
    }
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer_);
    keys_.clear();
    clicks_.clear();
    tapped_.clear();
    for (SDL_Event& up : held_releases_) ImGui_ImplSDL2_ProcessEvent(&up);
    held_releases_.clear();
  }

  static bool ctrl(const SDL_Keysym& k) { return (k.mod & KMOD_CTRL) != 0; }
  static bool enter(const SDL_Keysym& k) { return k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER; }

  // --- The list of games.

  void draw_list() {
    for (const SDL_Keysym& k : keys_) {
      if (k.sym == SDLK_UP || k.sym == SDLK_DOWN) {
        selected_ = library_step(selected_, k.sym == SDLK_UP ? -1 : 1, games_.size());
        scroll_to_selected_ = true;
      } else if (k.sym == SDLK_HOME || k.sym == SDLK_END) {
        selected_ = library_step(k.sym == SDLK_HOME ? 0 : int(games_.size()), 0, games_.size());
        scroll_to_selected_ = true;
      } else if (enter(k)) {
        play(selected_);
      } else if (k.sym == SDLK_DELETE) {
        remove_selected();
      } else if ((k.sym == SDLK_o && ctrl(k)) || k.sym == SDLK_INSERT) {
        open_chooser();
        return;
      } else if (k.sym == SDLK_ESCAPE) {
        result_ = std::string();
      }
    }
    ImGui::TextUnformatted("Your games");
    ImGui::Separator();
    const float footer = ImGui::GetFrameHeightWithSpacing() * 2 + ImGui::GetTextLineHeightWithSpacing();
    ImGui::BeginChild("##games", ImVec2(0, -footer), true);
    if (games_.empty()) {
      ImGui::TextWrapped("No games yet. Add one with \"Add a game…\" (Ctrl+O) and choose its folder.");
    }
    const ImVec2 view_min = ImGui::GetWindowPos(), view_max(view_min.x + ImGui::GetWindowWidth(), view_min.y + ImGui::GetWindowHeight());
    for (size_t i = 0; i < games_.size(); ++i) draw_row(i, view_min, view_max);
    ImGui::EndChild();
    if (!status_.empty()) ImGui::TextColored(status_error_ ? ImVec4(0.75f, 0.1f, 0.1f, 1) : ImVec4(0.1f, 0.45f, 0.1f, 1), "%s", status_.c_str());
    else ImGui::TextUnformatted("Enter: play   Up/Down: choose   Delete: remove   Ctrl+O: add a game   Esc: quit");
    const bool none = selected_ < 0;
    if (none) ImGui::BeginDisabled();
    if (ImGui::Button("Start")) play(selected_);
    ImGui::SameLine();
    if (ImGui::Button("Remove")) remove_selected();
    if (none) ImGui::EndDisabled();
    ImGui::SameLine();
    if (ImGui::Button("Add a game…")) open_chooser();
    ImGui::SameLine();
    if (ImGui::Button("Quit")) result_ = std::string();
  }

  void draw_row(size_t i, const ImVec2& view_min, const ImVec2& view_max) {
    const LibraryGame& g = games_[i];
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    ImGui::PushID(int(i));
    ImGui::Dummy(ImVec2(w, kRowH));
    ImGui::PopID();
    const ImVec2 b(a.x + w, a.y + kRowH);
    if (int(i) == selected_ && scroll_to_selected_) {
      ImGui::SetScrollHereY();
      scroll_to_selected_ = false;
    }
    // Clicks on the row's visible part: one selects it, a double click starts it.
    for (const Click& c : clicks_) {
      const float x = float(c.x), y = float(c.y);
      if (x < std::max(a.x, view_min.x) || x >= std::min(b.x, view_max.x) || y < std::max(a.y, view_min.y) ||
          y >= std::min(b.y, view_max.y))
        continue;
      selected_ = int(i);
      if (c.count >= 2) play(int(i));
    }
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (int(i) == selected_) {
      dl->AddRectFilled(a, b, IM_COL32(40, 100, 210, 60));
      dl->AddRect(a, b, IM_COL32(40, 100, 210, 255));
    }
    const ImVec2 pa(a.x + 4, a.y + (kRowH - kPictureH) / 2), pb(pa.x + kPictureW, pa.y + kPictureH);
    if (SDL_Texture* tex = picture(g)) {
      int tw = 0, th = 0;
      SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
      const ImVec2 o(pa.x + float(kPictureW - tw) / 2, pa.y + float(kPictureH - th) / 2);
      dl->AddImage(reinterpret_cast<ImTextureID>(tex), o, ImVec2(o.x + float(tw), o.y + float(th)));
    } else {
      // No save screenshot yet: a plain frame with the name's first letter.
      dl->AddRectFilled(pa, pb, IM_COL32(200, 200, 210, 255));
      dl->AddRect(pa, pb, IM_COL32(150, 150, 160, 255));
      size_t len = g.title.empty() ? 0 : 1;  // the name's first character, all of its UTF-8 bytes
      while (len < g.title.size() && (uint8_t(g.title[len]) & 0xC0) == 0x80) ++len;
      const std::string first = g.title.substr(0, len);
      const ImVec2 ts = ImGui::CalcTextSize(first.c_str());
      dl->AddText(ImVec2((pa.x + pb.x - ts.x) / 2, (pa.y + pb.y - ts.y) / 2), IM_COL32(90, 90, 100, 255), first.c_str());
    }
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float tx = pb.x + 12, ty = a.y + (kRowH - 3 * line) / 2;
    dl->AddText(ImVec2(tx, ty), IM_COL32(0, 0, 0, 255), g.title.c_str());
    dl->AddText(ImVec2(tx, ty + line), IM_COL32(70, 70, 70, 255), g.folder.c_str());
    const std::string when = "Last played: " + library_when(g.last_played);
    dl->AddText(ImVec2(tx, ty + 2 * line), IM_COL32(70, 70, 70, 255), when.c_str());
  }

  // The game's picture as a texture, made once; nullptr when it has none.
  SDL_Texture* picture(const LibraryGame& g) {
    auto found = pictures_.find(g.folder);
    if (found != pictures_.end()) return found->second;
    SDL_Texture* tex = nullptr;
    GamePicture pic = load_game_picture(game_picture_file(g), kPictureW, kPictureH);
    if (!pic.empty()) {
      tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, pic.width, pic.height);
      if (tex) SDL_UpdateTexture(tex, nullptr, pic.rgba.data(), pic.width * 4);
    }
    pictures_[g.folder] = tex;
    return tex;
  }

  void play(int k) {
    if (k < 0) return;
    std::string folder = library_start(games_, size_t(k), path_);
    if (!folder.empty()) result_ = folder;
  }

  void remove_selected() {
    if (selected_ < 0) return;
    status_ = "Removed " + games_[size_t(selected_)].title + " from the list (its files stay).";
    status_error_ = false;
    library_remove_at(games_, size_t(selected_), path_);
    selected_ = library_step(selected_, 0, games_.size());
  }

  // --- The folder chooser.

  void open_chooser() {
    chooser_ = true;
    go_to(chooser_start_folder());
    status_.clear();
  }

  void go_to(const std::string& folder) {
    FolderListing l = list_folder(folder);
    if (!l.readable) {
      status_ = "Cannot open the folder " + folder + ".";
      status_error_ = true;
      return;
    }
    listing_ = std::move(l);
    field_ = listing_.folder;
    sub_ = -1;
    status_.clear();
    // The field shows the new folder: the toolkit keeps an active field's own copy of its text.
    ImGui::ClearActiveID();
    focus_field_ = true;
  }

  void choose() {
    std::string why = library_add_folder(games_, listing_.folder, path_);
    if (!why.empty()) {
      status_ = why;
      status_error_ = true;
      return;
    }
    chooser_ = false;
    for (size_t i = 0; i < games_.size(); ++i)
      if (games_[i].folder == listing_.folder) selected_ = int(i);
    scroll_to_selected_ = true;
    status_ = "Added " + games_[size_t(selected_)].title + ".";
    status_error_ = false;
  }

  // Enter: a path typed into the field is gone to; else the highlighted sub-folder is opened; else
  // a folder holding a game is chosen.
  void enter_in_chooser() {
    if (field_ != listing_.folder && !field_.empty()) {
      std::string typed = field_;
      if (typed[0] != '/') typed = listing_.folder + "/" + typed;
      go_to(typed);
    } else if (sub_ >= 0 && size_t(sub_) < listing_.subfolders.size()) {
      go_to(listing_.folder + "/" + listing_.subfolders[size_t(sub_)]);
    } else if (listing_.holds_game) {
      choose();
    }
  }

  void draw_chooser() {
    for (const SDL_Keysym& k : keys_) {
      const size_t n = listing_.subfolders.size();
      if (k.sym == SDLK_ESCAPE) {
        chooser_ = false;
        status_.clear();
        ImGui::ClearActiveID();
        return;
      }
      if (enter(k) && ctrl(k)) choose();
      else if (enter(k)) enter_in_chooser();
      else if (k.sym == SDLK_UP && (k.mod & KMOD_ALT)) go_to(parent_folder(listing_.folder));
      else if (k.sym == SDLK_UP || k.sym == SDLK_DOWN) {
        sub_ = n == 0 ? -1 : sub_ < 0 ? (k.sym == SDLK_DOWN ? 0 : int(n) - 1) : library_step(sub_, k.sym == SDLK_UP ? -1 : 1, n);
        scroll_to_sub_ = true;
      }
      if (!chooser_) return;
    }
    ImGui::TextUnformatted("Add a game: choose its folder");
    ImGui::Separator();
    if (ImGui::Button("Up")) go_to(parent_folder(listing_.folder));
    ImGui::SameLine();
    if (focus_field_) {
      ImGui::SetKeyboardFocusHere();
      focus_field_ = false;
    }
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##path", &field_);
    // Typing always goes to the path: the field takes the keyboard back whenever it lost it.
    if (!ImGui::IsItemActive()) focus_field_ = true;
    const float footer = ImGui::GetFrameHeightWithSpacing() * 2 + ImGui::GetTextLineHeightWithSpacing();
    ImGui::BeginChild("##folders", ImVec2(0, -footer), true);
    const ImVec2 view_min = ImGui::GetWindowPos(), view_max(view_min.x + ImGui::GetWindowWidth(), view_min.y + ImGui::GetWindowHeight());
    std::string open_now;
    const size_t n = listing_.subfolders.size();
    for (size_t i = 0; i < n; ++i) {
      const std::string label = listing_.subfolders[i] + "/";
      ImGui::PushID(int(i));
      ImGui::Selectable(label.c_str(), int(i) == sub_);
      ImGui::PopID();
      const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
      if (int(i) == sub_ && scroll_to_sub_) {
        ImGui::SetScrollHereY();
        scroll_to_sub_ = false;
      }
      for (const Click& c : clicks_) {
        if (float(c.x) < std::max(a.x, view_min.x) || float(c.x) >= std::min(b.x, view_max.x) ||
            float(c.y) < std::max(a.y, view_min.y) || float(c.y) >= std::min(b.y, view_max.y))
          continue;
        sub_ = int(i);
        if (c.count >= 2) open_now = listing_.folder + "/" + listing_.subfolders[i];
      }
    }
    if (n == 0) ImGui::TextDisabled("(no folders here)");
    ImGui::EndChild();
    if (!status_.empty()) ImGui::TextColored(ImVec4(0.75f, 0.1f, 0.1f, 1), "%s", status_.c_str());
    else if (listing_.holds_game) ImGui::TextColored(ImVec4(0.1f, 0.45f, 0.1f, 1), "This folder holds a game.");
    else ImGui::TextUnformatted("No game in this folder.   Enter: open   Alt+Up: up   Ctrl+Enter: choose   Esc: back");
    if (ImGui::Button("Choose this folder")) choose();
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
      chooser_ = false;
      status_.clear();
    }
    if (!open_now.empty()) go_to(open_now);
  }

  std::string path_;
  std::vector<LibraryGame> games_;
  int selected_ = -1;
  bool scroll_to_selected_ = false;
  std::optional<std::string> result_;
  std::string status_;
  bool status_error_ = false;

  bool chooser_ = false;
  FolderListing listing_;
  std::string field_;
  int sub_ = -1;  // the highlighted sub-folder
  bool scroll_to_sub_ = false;
  bool focus_field_ = false;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<platform::SdlUi> ui_;
  std::map<std::string, SDL_Texture*> pictures_;
  std::vector<SDL_Keysym> keys_;
  std::vector<SDL_Scancode> tapped_;
  std::vector<SDL_Event> held_releases_;
  std::vector<Click> clicks_;
  ImVec2 pointer_{-1, -1};
};

}  // namespace

std::optional<std::string> run_library_window(const std::string& path) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return std::nullopt;
  // SDL's stand-in drivers draw where nobody sees: no library then.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") {
    SDL_Quit();
    return std::nullopt;
  }
  std::optional<std::string> chosen;
  {
    LibraryWindow w(path);
    if (w.open()) {
      SDL_StartTextInput();
      chosen = w.run();
    }
  }
  // SDL stays started for the game that follows: started again at once after SDL_Quit, its X11
  // video now and then fails and SDL falls back to its offscreen driver, and the game would play in
  // a window nobody sees. The game's window ends SDL when it closes.
  if (!chosen || chosen->empty()) SDL_Quit();
  return chosen;
}

}  // namespace kv
