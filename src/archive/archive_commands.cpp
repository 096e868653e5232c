// Handlers of the archive commands (archive variant and folders, reader registries) and of the image
// loader's settings commands.
#include "engine/engine.h"
#include "archive/library_cache.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "script/token.h"

namespace kv {

namespace {

// A folder name without its closing separator; the last byte of a double-byte character stays.
std::string without_trailing_separator(const Engine& e, std::string_view s) {
  if (!s.empty() && is_path_separator_at(s, s.size() - 1, e.codepage)) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

void enable_archives(Engine& e, int32_t extra_prefix_bytes) {
  e.archive.enabled = true;
  e.archive.prefix_length += extra_prefix_bytes;
}

void set_archive_folder(Engine& e, std::string_view folder) {
  e.archive.folder = without_trailing_separator(e, folder);
}

void set_extra_archive_folder(Engine& e, std::string_view folder) {
  e.archive.extra_folder = without_trailing_separator(e, folder);
}

void cmd_kva(Engine& e) { enable_archives(e, 0); }
void cmd_kv2(Engine& e) { enable_archives(e, 1); }
void cmd_kv3(Engine& e) { enable_archives(e, 2); }
void cmd_kvadir(Engine& e) { set_archive_folder(e, read_string(e)); }
void cmd_addkvadir(Engine& e) { set_extra_archive_folder(e, read_string(e)); }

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
