/*
 * Quick save writes the engine's save-point bytes atomically to one fixed file in the save folder
 * and puts a note about the outcome on the window; quick load reads that file back and hands the
 * bytes to the save-point restore. For a screenshot, the pictures folder comes from the
 * environment, then the user-dirs file, then the home folder. The file name joins the game's name
 * with the local date and time. The window's 24-bit picture, stored blue first, is turned into RGB
 * order before it is written as a PNG.
 */
#include "player/quick_save.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "persist/atomic_file.h"
#include "persist/save_paths.h"
#include "persist/save_point.h"
#include "platform/frame_buffer.h"
#include "player/overlay.h"

namespace kv {
namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs.
std::string pictures_from_user_dirs() {
  const std::string config = xdg_folder("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  std::ifstream in(config + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // A line shorter than the key fails the compare first, so back() never runs on an empty line;
    // the value kept is what lies between the opening and the closing quote.
    if (line.compare(0, key.size(), key) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    // Only a leading $HOME is expanded: "$HOME/Pictures" becomes user_home() + "/Pictures". A
    // value that is still not absolute after this is skipped.
    if (v.compare(0, 5, "$HOME") == 0) v = user_home() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return {};
}

// The game's name for a file name: its `;gameid`, else its folder's name; characters a file name
// cannot hold become '_'.
std::string game_name(Engine& e) {
  std::string name = e.codepage.to_utf8(e.script.game_id);
  if (name.empty()) {
    std::string dir = e.app.program_dir;
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    // With no '/' left, find_last_of gives npos and npos + 1 wraps to 0, so the whole string is
    // kept; "/games/foo/" loses its trailing slash and yields "foo".
    name = dir.substr(dir.find_last_of('/') + 1);
  }
  for (char& c : name)
    if (c == '/' || (unsigned char)c < 0x20) c = '_';
  // An empty name becomes "game", and ".x" becomes "game.x", so the file name never starts with a
  // dot.
  if (name.empty() || name[0] == '.') name.insert(0, "game");
  return name;
}

const char* note_text(Engine& e, bool ok) {
  const bool japanese = e.options.codepage == 932;
  if (ok) return japanese ? "保存しました" : "Saved";
  return japanese ? "保存できませんでした" : "Could not save";
}

}  // namespace

std::string quick_save_path(Engine& e) { return save_path(e, "quicksave.dat"); }

bool quick_save(Engine& e) {
  const std::string path = quick_save_path(e);
  // When the folders cannot be made, the write is skipped; the note is shown on both outcomes.
  const bool ok = make_folders_for(path) && write_file_atomic(path, save_point_bytes(e));
  overlay_note(e, note_text(e, ok));
  return ok;
}

bool quick_load(Engine& e) {
  std::string bytes;
  // A missing or unreadable file returns false before anything in the game is touched.
  if (!read_file_bytes(quick_save_path(e), bytes)) return false;
  return restore_save_point(e, bytes);
}

std::string pictures_folder() {
  std::string dir;
  // Only an absolute value from the environment is taken; anything else falls through to the
  // user-dirs file.
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x == '/') dir = x;
  if (dir.empty()) dir = pictures_from_user_dirs();
  if (dir.empty() && !user_home().empty()) dir = user_home() + "/Pictures";
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string take_player_screenshot(Engine& e) {
  const Surface& pic = e.graphics.window;
  const std::string dir = pictures_folder();
  // The conversion below assumes 3 bytes per pixel, so any other depth gives no file.
  if (pic.empty() || pic.bits != 24 || dir.empty()) return {};
  std::time_t now = std::time(nullptr);
  std::tm tm {};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &tm);
  const std::string stem = dir + game_name(e) + " " + stamp;
  std::string path = stem + ".png";
  // Names that are taken get " 2", " 3" and so on; the loop stops at " 99", and that path is used
  // whether or not it exists.
  for (int n = 2; exists(path) && n < 100; ++n) path = stem + " " + std::to_string(n) + ".png";
  std::vector<uint8_t> rgb(size_t(pic.width) * size_t(pic.height) * 3);
  for (int32_t y = 0; y < pic.height; ++y) {
    const uint8_t* src = pic.row(y);
    uint8_t* dst = rgb.data() + size_t(y) * size_t(pic.width) * 3;
    for (int32_t x = 0; x < pic.width; ++x) {
      // Bytes 0 and 2 of each pixel are swapped; byte 1 stays in place.
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  if (!make_folders_for(path) || !platform::write_png_rgb(path, rgb.data(), pic.width, pic.height)) return {};
  return path;
}

}  // namespace kv
