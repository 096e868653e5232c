// Handlers of the archive commands (archive variant and folders, reader registries) and of the image
// loader's settings commands.
#include "app/engine.h"
#include "archive/library_cache.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {

namespace {

// A folder name without its closing separator; the last byte of a double-byte character stays.
std::string without_trailing_separator(const Engine& e, std::string s) {
  if (!s.empty() && is_path_separator_at(s, s.size() - 1, e.codepage)) s.pop_back();
  return s;
}

}  // namespace

void cmd_kva(Engine& e) { e.archive.enabled = true; }

void cmd_kv2(Engine& e) {
  e.archive.enabled = true;
  e.archive.prefix_length += 1;
}

void cmd_kv3(Engine& e) {
  e.archive.enabled = true;
  e.archive.prefix_length += 2;
}

void cmd_kvadir(Engine& e) { e.archive.folder = without_trailing_separator(e, read_string(e)); }

void cmd_addkvadir(Engine& e) { e.archive.extra_folder = without_trailing_separator(e, read_string(e)); }

void cmd_spi(Engine& e) { register_image_reader(e, read_string(e)); }

void cmd_arc(Engine& e) { register_archive_reader(e, read_string(e)); }

void cmd_transmode(Engine& e) {
  std::string word = read_token(e);
  if (word == "leftup") e.images.default_trans_mode = 0;
  else if (word == "copy") e.images.default_trans_mode = 3;
  else if (word == "alpha") e.images.default_trans_mode = 1;
  // Any other word makes the line no `transmode` command at all.
  else script_error(e, "構文エラー", "不正な命令\"transmode\"です。");
}

void cmd_jpegmode(Engine& e) { e.images.jpeg_mode = true; }

}  // namespace kv
