/*
 * Keeps the player's game list as tab-separated lines and serves the library window's requests.
 * `load_library` feeds each parsed line through `library_add`, so a folder listed twice becomes
 * one entry. The window's actions (`library_add_folder`, `library_start`, `library_remove_at`)
 * change the vector first and then rewrite the whole file through `save_library`. Titles and save
 * folders come from a headless probe engine built on the game folder, so they are read the way the
 * engine reads them. A game's picture is its newest `save<digits>.ss` in the save folder or one
 * level below, scaled and turned into RGBA.
 */
#include "player/game_library.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/engine.h"
#include "graphics/bmp_file.h"
#include "graphics/surface_ops.h"
#include "graphics/image_filters.h"
#include "persist/atomic_file.h"
#include "persist/save_paths.h"
#include "platform/platform.h"
#include "script/loader.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// An engine that only looks at a game folder: its script's name for the game and where its saves go.
std::unique_ptr<Engine> probe_engine(const std::string& folder) {
  // Default options, except that a `0.utf` or `00.utf` script switches the probe to the UTF-8 code
  // page; a failed `exists` counts as absent.
  Options opts;
  std::error_code ec;
  if (fs::exists(fs::path(folder) / "0.utf", ec) || fs::exists(fs::path(folder) / "00.utf", ec))
    opts.codepage = kUtf8CodePage;
  auto probe = std::make_unique<Engine>(platform::make_headless_platform(), opts);
  // `program_dir` gets exactly one trailing slash: "/games/x" becomes "/games/x/", while "/" stays
  // "/" and does not become "//".
  probe->app.program_dir = folder == "/" ? folder : folder + "/";
  // The game id is filled in here so that the title lookup and `save_base_folder` can use it from
  // the returned engine.
  probe->script.game_id = peek_game_id(*probe);
  return probe;
}

// "save<digits>.ss": a save's screenshot.
bool is_save_screenshot(const std::string& name) {
  // At least 8 bytes: "save" + one digit + ".ss". "save.ss" (7 bytes) is refused, "save12.ss"
  // passes, and "save1a.ss" fails in the digit check below.
  if (name.size() < 8 || name.rfind("save", 0) != 0 || name.compare(name.size() - 3, 3, ".ss") != 0) return false;
  return std::all_of(name.begin() + 4, name.end() - 3, [](char c) { return c >= '0' && c <= '9'; });
}

// The newest save screenshot directly in `dir`, if newer than `best_time`.
void newest_screenshot_in(const fs::path& dir, std::string& best, fs::file_time_type& best_time) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    // The cheap name test runs first; entries that are not regular files are skipped.
    if (!is_save_screenshot(entry.path().filename().string()) || !entry.is_regular_file(ec)) continue;
    fs::file_time_type t = entry.last_write_time(ec);
    if (ec) continue;
    // The first match always wins over the empty `best`; after that only a strictly newer file
    // replaces it, so on a tie the earlier one stays.
    if (best.empty() || t > best_time) {
      best = entry.path().string();
      best_time = t;
    }
  }
}

std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string library_path() {
  // An empty base gives an empty path, and `save_library` then refuses to write.
  const std::string base = xdg_folder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? base : base + "/kalvoret/library";
}

std::vector<LibraryGame> load_library(const std::string& path) {
  std::vector<LibraryGame> games;
  std::string text;
  if (!read_file_bytes(path, text)) return games;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // `b` stays npos when a line has fewer than two tabs, and such lines are skipped. The title is
    // everything after the second tab.
    size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) continue;
    LibraryGame g;
    // A time that is not a number parses as 0, which the library shows as "never played".
    g.last_played = std::strtoll(line.substr(0, a).c_str(), nullptr, 10);
    g.folder = line.substr(a + 1, b - a - 1);
    g.title = line.substr(b + 1);
    // Only absolute folders are kept.
    if (g.folder.empty() || g.folder[0] != '/') continue;
    library_add(games, g);
  }
  return games;
}

bool save_library(const std::vector<LibraryGame>& games, const std::string& path) {
  std::string text;
  // Entries are written in list order, in the same three-field form that `load_library` reads.
  for (const LibraryGame& g : games) text += std::to_string(g.last_played) + "\t" + g.folder + "\t" + g.title + "\n";
  // An empty path returns false without writing; otherwise the parent folders are created first.
  return !path.empty() && make_folders_for(path) && write_file_atomic(path, text);
}

bool folder_holds_game(const std::string& folder) {
  std::error_code ec;
  // Any one of these names is enough; an `exists` error counts as absent.
  for (const char* name : {"0.txt", "00.txt", "0.utf", "00.utf", "kalvtxt.dat", "kalvtxt.zat"})
    if (fs::exists(fs::path(folder) / name, ec)) return true;
  return false;
}

std::optional<LibraryGame> describe_game_folder(const std::string& folder) {
  std::error_code ec;
  // A relative folder is resolved against the current folder and "." / ".." are removed lexically,
  // so "a/../b" becomes "<cwd>/b"; symlinks are left as they are.
  fs::path dir = fs::absolute(folder, ec).lexically_normal();
  if (ec || !fs::is_directory(dir, ec) || !folder_holds_game(dir.string())) return std::nullopt;
  LibraryGame g;
  // Storing the folder without a trailing slash lets the same folder compare equal in
  // `library_add`.
  g.folder = without_trailing_slash(dir.string());
  // The script's own name for the game, read as the engine reads it.
  std::unique_ptr<Engine> probe = probe_engine(g.folder);
  // The script's game id is converted from the probe's code page to UTF-8.
  g.title = probe->codepage.to_utf8(probe->script.game_id);
  if (g.title.empty()) g.title = fs::path(g.folder).filename().string();
  return g;
}

void library_add(std::vector<LibraryGame>& games, const LibraryGame& g) {
  for (LibraryGame& old : games)
    if (old.folder == g.folder) {
      old.title = g.title;
      // The entry keeps its place in the list; its title is replaced and the later of the two
      // times is kept.
      old.last_played = std::max(old.last_played, g.last_played);
      return;
    }
  games.push_back(g);
}

void library_remove(std::vector<LibraryGame>& games, const std::string& folder) {
  std::erase_if(games, [&](const LibraryGame& g) { return g.folder == folder; });
}

std::string library_when(int64_t t) {
  // Zero, and negative times from odd lines, read as never played.
  if (t <= 0) return "never played";
  std::time_t tt = std::time_t(t);
  std::tm tm {};
  // Converted in the local time zone; the formatted text is 16 characters, so `buf` has room.
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

std::string library_add_folder(std::vector<LibraryGame>& games, const std::string& folder, const std::string& path) {
  std::optional<LibraryGame> g = describe_game_folder(folder);
  // An empty return means success; any other text is the message to show.
  if (!g) return "No game in " + folder + " (no 0.txt, 00.txt, 0.utf, 00.utf, kalvtxt.dat or kalvtxt.zat).";
  library_add(games, *g);
  // The result of the save is not checked; the list in memory has changed either way.
  save_library(games, path);
  return {};
}

std::string library_start(std::vector<LibraryGame>& games, size_t k, const std::string& path) {
  // An index out of range changes nothing and writes nothing.
  if (k >= games.size()) return {};
  games[k].last_played = int64_t(std::time(nullptr));
  save_library(games, path);
  return games[k].folder;
}

void library_remove_at(std::vector<LibraryGame>& games, size_t k, const std::string& path) {
  if (k >= games.size()) return;
  // The other games keep their order.
  games.erase(games.begin() + std::ptrdiff_t(k));
  save_library(games, path);
}

int library_step(int selected, int delta, size_t count) {
  if (count == 0) return -1;
  // For example, selected 2 with count 4: delta -5 gives 0 and delta +5 gives 3. A selection of -1
  // with delta 1 gives 0.
  return std::clamp(selected + delta, 0, int(count) - 1);
}

std::string game_picture_file(const LibraryGame& g) {
  std::error_code ec;
  // A folder that no longer exists gets no probe engine and no picture.
  if (!fs::is_directory(g.folder, ec)) return {};
  // Where the engine would put the game's saves; a `savedir` of the game puts them one folder in.
  std::unique_ptr<Engine> probe = probe_engine(g.folder);
  const fs::path base = save_base_folder(*probe);
  std::string best;
  fs::file_time_type best_time{};
  newest_screenshot_in(base, best, best_time);
  // Only one level of subfolders is searched; the newest file across all of them wins.
  for (const fs::directory_entry& entry : fs::directory_iterator(base, ec))
    if (entry.is_directory(ec)) newest_screenshot_in(entry.path(), best, best_time);
  return best;
}

GamePicture load_game_picture(const std::string& file, int max_w, int max_h) {
  GamePicture out;
  Surface loaded;
  if (file.empty() || max_w <= 0 || max_h <= 0 || !load_bmp_file(loaded, file)) return out;
  const Surface s = to_24bit(loaded);
  if (s.empty() || s.width <= 0 || s.height <= 0) return out;
  // The smaller ratio makes both sides fit. For example, 640x480 into 160x160 gives k = 0.25 and
  // 160x120. A picture smaller than the box gets k > 1 and is enlarged.
  const double k = std::min(double(max_w) / s.width, double(max_h) / s.height);
  // Sizes are truncated, but never below one pixel.
  out.width = std::max(1, int(s.width * k));
  out.height = std::max(1, int(s.height * k));
  Surface small;
  small.create_blank(out.width, out.height);
  stretch_smooth(s, small);
  out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* row = small.row(y);
    for (int x = 0; x < out.width; ++x) {
      // `to_24bit` rows hold three bytes per pixel, in the order noted here.
      const uint8_t* p = row + size_t(x) * 3;  // blue, green, red
      uint8_t* px = &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
      // The bytes are reordered to red, green, blue, with alpha always opaque.
      px[0] = p[2];
      px[1] = p[1];
      px[2] = p[0];
      px[3] = 255;
    }
  }
  return out;
}

FolderListing list_folder(const std::string& folder) {
  FolderListing l;
  std::error_code ec;
  // An empty folder means "/".
  l.folder = without_trailing_slash(fs::absolute(folder.empty() ? "/" : folder, ec).lexically_normal().string());
  // `readable` stays false for a path that is not a folder.
  if (ec || !fs::is_directory(l.folder, ec)) return l;
  fs::directory_iterator it(l.folder, ec);
  if (ec) return l;
  l.readable = true;
  // The loop stops at the first iteration error and keeps the names found so far.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Names starting with a dot count as hidden; `is_directory` follows symlinks, so links to
    // folders are listed too.
    if (!name.empty() && name[0] != '.' && it->is_directory(ec)) l.subfolders.push_back(name);
  }
  std::sort(l.subfolders.begin(), l.subfolders.end());
  l.holds_game = folder_holds_game(l.folder);
  return l;
}

std::string parent_folder(const std::string& folder) {
  std::string f = without_trailing_slash(folder);
  const size_t slash = f.rfind('/');
  // A name without a slash, or one whose only slash is the leading one, goes to "/": "/home" gives
  // "/", and "/home/a/" gives "/home".
  if (slash == std::string::npos || slash == 0) return "/";
  return f.substr(0, slash);
}

std::string chooser_start_folder() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // If the current folder cannot be read or is not a folder, the home folder is used.
  if (!ec && fs::is_directory(cwd, ec)) return cwd.string();
  const std::string home = user_home();
  return home.empty() ? "/" : home;
}

std::optional<std::string> open_game_library() { return run_library_window(library_path()); }

}  // namespace kv
