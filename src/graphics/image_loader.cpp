// The image loader's steps: the cheap reload, the tag, the lookup (loose file, archives, file access
// path), decoding by extension, the mask merge, the "no pixels" check and the filters.
#include "graphics/image_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "archive/archive_index.h"
#include "archive/ascii.h"
#include "archive/file_resolver.h"
#include "archive/library_cache.h"
#include "archive/lzss.h"
#include "archive/produce_file.h"
#include "archive/spb.h"
#include "graphics/bmp_file.h"
#include "graphics/image_decode.h"
#include "graphics/image_filters.h"
#include "graphics/image_reader_plugin.h"
#include "plugin/plugin.h"
#include "script/error_report.h"
#include "text/text_image.h"

namespace kv {

namespace {

// LZSS output of a BMP entry goes into a buffer this much larger than the entry's original size.
constexpr uint32_t kLzssSlack = 20;

// Original size + 20, but never more than the stored bytes can produce.
size_t lzss_buffer_size(const ArchiveEntry& entry, size_t stored) {
  return size_t(std::min<uint64_t>(uint64_t(entry.original_size) + kLzssSlack, lzss_max_output(stored)));
}

struct Load {
  Engine& e;
  Surface& s;
  bool blank_missing;
  bool missing_skipped = false;  // a missing picture was passed over under JPEG mode or `noloaderror`

  bool suppressed() const { return e.images.jpeg_mode || e.script.modes.noloaderror; }
};

// Deletes a file produced for one load when the load ends, whichever way it ends.
struct ProducedFile {
  std::string path;
  ~ProducedFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

[[noreturn]] void cannot_open(Engine& e, const std::string& file) {
  script_error(e, "ロードエラー", "ファイル" + script_text(e, file) + "を開けません。");
}

[[noreturn]] void not_in_archives(Engine& e, const std::string& file) {
  script_error(e, "エラー", "KVAアーカイブからファイル" + script_text(e, file) + "がみつかりません");
}

[[noreturn]] void jpeg_failed(Engine& e) { script_error(e, "エラー", "JPEGがロード出来ません。OLEが使えません"); }

// Extension for decoding: the text after the last '.'; a name without '.' loses its first character.
std::string decode_extension(const std::string& file) {
  size_t dot = file.rfind('.');
  if (file.empty()) return {};
  return ascii_lower(file.substr(dot == std::string::npos ? 1 : dot + 1));
}

// Extension for archive entries: the last three characters only.
std::string archive_extension(const std::string& file) {
  return ascii_lower(file.size() <= 3 ? file : file.substr(file.size() - 3));
}

bool decode_builtin_extra(const std::string& ext, std::string_view bytes, Surface& s) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  if (ext == "png") return decode_png(b, bytes.size(), s);
  if (ext == "gif") return decode_gif(b, bytes.size(), s);
  return false;
}

bool is_builtin_extra(const std::string& ext) { return ext == "png" || ext == "gif"; }

// The reader plug-in registered for an extension, unless the engine decodes that kind itself and the
// plug-in cannot be loaded here (a game's Windows reader without a .so): then the built-in decoder.
std::optional<std::string> builtin_or_reader(Engine& e, const std::string& ext) {
  auto lib = image_reader_for(e, ext);
  if (lib && is_builtin_extra(ext) && use_builtin_reader(e, *lib, ext)) return std::nullopt;
  return lib;
}

void decode_jpeg_file(Engine& e, const std::string& path, Surface& s) {
  auto bytes = read_whole_file(path);
  if (!bytes || !decode_picture(*bytes, s)) jpeg_failed(e);
}

// Step 9: a real file, decoded by its extension.
void decode_file(Load& L, const std::string& path, const std::string& file) {
  const std::string ext = decode_extension(file);
  if (ext == "jpg" || ext == "jpeg") return decode_jpeg_file(L.e, path, L.s);
  if (ext == "spb") {
    auto bytes = read_whole_file(path);
    if (bytes) spb_decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), L.s);
    return;
  }
  if (ext == "bmp") {
    load_bmp_file(L.s, path);
    return;
  }
  if (auto lib = builtin_or_reader(L.e, ext)) {
    read_with_plugin_file(L.e, *lib, path, L.s);
    return;
  }
  if (is_builtin_extra(ext)) {
    if (auto bytes = read_whole_file(path)) decode_builtin_extra(ext, *bytes, L.s);
    return;
  }
  if (!L.suppressed()) cannot_open(L.e, file);
  L.missing_skipped = true;
}

void decode_jpeg_entry(Load& L, const ArchiveEntry& entry) {
  Engine& e = L.e;
  if (e.images.jpeg_in_memory) {
    auto bytes = read_entry_bytes(e, entry, entry.original_size);
    if (bytes && decode_picture(*bytes, L.s)) return;
    e.images.jpeg_in_memory = false;
  }
  // Fallback once in-memory decoding has failed: through a file in the temporary folder.
  ProducedFile tmp{e.app.temp_dir + "dm.jpg"};
  auto bytes = read_entry_bytes(e, entry, entry.stored_size);
  std::FILE* f = bytes ? std::fopen(tmp.path.c_str(), "wb") : nullptr;
  if (!f) jpeg_failed(e);
  std::fwrite(bytes->data(), 1, bytes->size(), f);
  std::fclose(f);
  decode_jpeg_file(e, tmp.path, L.s);
}

void decode_bmp_entry(Load& L, const ArchiveEntry& entry) {
  if (entry.type == 0) script_error(L.e, "エラー", "BMPが圧縮されていません");
  auto bytes = read_entry_bytes(L.e, entry, entry.stored_size);
  if (!bytes) return;
  const auto* in = reinterpret_cast<const uint8_t*>(bytes->data());
  if (entry.type == 1) {
    spb_decode(in, bytes->size(), L.s);
    return;
  }
  std::string out(lzss_buffer_size(entry, bytes->size()), '\0');
  lzss_decode(in, bytes->size(), reinterpret_cast<uint8_t*>(out.data()), out.size());
  load_bmp_bytes(L.s, out);
}

// Step 7 for other extensions: true when the picture was handled here, false to go on to step 8.
bool decode_other_entry(Load& L, const ArchiveEntry& entry, const std::string& ext, const std::string& file) {
  auto lib = builtin_or_reader(L.e, ext);
  if (!lib && is_builtin_extra(ext)) {
    auto bytes = read_entry_bytes(L.e, entry, entry.stored_size);
    if (bytes && entry.type == 2) {
      std::string out(lzss_buffer_size(entry, bytes->size()), '\0');
      size_t n = lzss_decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                             reinterpret_cast<uint8_t*>(out.data()), out.size());
      out.resize(n);
      bytes = std::move(out);
    }
    if (bytes) decode_builtin_extra(ext, *bytes, L.s);
    return true;
  }
  if (!lib) {
    if (!L.suppressed()) cannot_open(L.e, file);
    L.missing_skipped = true;
    return true;
  }
  auto bytes = read_entry_bytes(L.e, entry, entry.stored_size);
  return bytes && read_with_plugin_memory(L.e, *lib, *bytes, L.s);
}

// Step 7's "not in the archives" for jpg and bmp names.
void missing_from_archives(Load& L, const std::string& file, bool blank_first) {
  if (blank_first && L.blank_missing) {
    L.s.create_blank(2, 2, 24);
    return;
  }
  if (L.suppressed()) {
    L.missing_skipped = true;
    return;
  }
  if (L.blank_missing) {
    L.s.create_blank(2, 2, 24);
    return;
  }
  not_in_archives(L.e, file);
}

// Steps 6 to 9. Returns false when the load stops at once (a missing picture under JPEG mode or
// `noloaderror`), skipping the mask merge and the filters.
bool find_and_decode(Load& L, const std::string& file, ProducedFile& produced) {
  Engine& e = L.e;
  if (auto path = resolve_game_file(e, file)) {
    decode_file(L, *path, file);
    return true;
  }
  if (e.archive.enabled) {
    const std::string ext = archive_extension(file);
    auto entry = archive_lookup(e, file);
    if (ext == "jpg") {
      if (entry) decode_jpeg_entry(L, *entry);
      else missing_from_archives(L, file, false);
      return true;
    }
    if (ext == "bmp") {
      if (entry) decode_bmp_entry(L, *entry);
      else missing_from_archives(L, file, true);
      return true;
    }
    if (entry && decode_other_entry(L, *entry, ext, file)) return true;
  }
  if (auto path = produce_file(e, file)) {
    produced.path = *path;
    decode_file(L, *path, file);
    return true;
  }
  if (L.blank_missing) {
    L.s.create_blank(2, 2, 24);
    return true;
  }
  if (L.suppressed()) return false;
  cannot_open(e, file);
}

// Step 10: the picture's first cell on the left, the mask's on the right, as one alpha image.
void merge_mask(Load& L, const std::string& mask_spec) {
  Surface& s = L.s;
  if (s.cell_count > 1)
    script_error(L.e, "エラー", "画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
  if (s.empty()) return;
  Surface mask;
  load_image(L.e, mask, mask_spec, L.blank_missing ? MissingImage::Blank : MissingImage::Error);
  const int32_t w = s.cell_width(), h = s.height;
  Surface merged;
  merged.create_blank(2 * w, h, 24);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* out = merged.row(y);
    for (int32_t x = 0; x < w; ++x) {
      write_pixel_bgr(out + size_t(x) * 3, s, x, y);
      write_pixel_bgr(out + size_t(w + x) * 3, mask, x, y);
    }
  }
  s.reset();
  s.width = merged.width;
  s.height = merged.height;
  s.bits = 24;
  s.stride = merged.stride;
  s.pixels = std::move(merged.pixels);
  s.trans_mode = kTransAlpha;
}

void apply_tag(Engine& e, Surface& s, const ImageSpec& p) {
  if (p.trans_mode) s.trans_mode = *p.trans_mode;
  if (p.tag) s.anim_start_ms = e.platform.now_ms();
  s.key_r = p.key_r;
  s.key_g = p.key_g;
  s.key_b = p.key_b;
  s.key_index = p.key_index;
  if (p.cells_given) {
    s.cell_count = p.cell_count;
    s.cell_interval = p.cell_interval;
    s.cell_durations = p.cell_durations;
    s.anim_mode = p.anim_mode;
  }
}

void report_spec_error(Engine& e, ImageSpecError err) {
  switch (err) {
    case ImageSpecError::None: return;
    case ImageSpecError::Tag: script_error(e, "タグエラー", "タグの指定がおかしいです。");
    case ImageSpecError::TextColour: script_error(e, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
    case ImageSpecError::Colour:
      script_error(e, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  }
}

void render_text(Engine& e, Surface& s, const std::string& spec, const TextTag& t) {
  render_text_image(e, s, spec);
  s.name = spec;
  s.text_image = 1;
  s.trans_mode = kTransAlpha;
  s.cell_count = int32_t(t.colours.size());
  s.current_cell = 0;
  s.cell_interval = kCellNeverAdvances;
  s.anim_mode = kAnimNone;
  s.anim_start_ms = e.platform.now_ms();
}

void load_once(Engine& e, Surface& s, std::string_view spec_view, bool blank_missing) {
  if (!s.name.empty() && s.name == spec_view) {
    s.current_cell = 0;
    return;
  }
  const std::string spec(spec_view);
  s.reset();
  s.name = spec;
  s.trans_mode = e.images.default_trans_mode;
  ImageSpec p = parse_image_spec(spec);
  if (p.layer) {
    s.create_blank(1, 1, 24);
    s.name = spec;
    s.trans_mode = kTransLeftUp;
    return;
  }
  report_spec_error(e, p.error);
  apply_tag(e, s, p);
  if (p.text) return render_text(e, s, spec, *p.text);
  if (e.script.file_log.enabled) e.script.file_log.add(p.file, e.codepage);

  Load L{e, s, blank_missing};
  ProducedFile produced;
  if (!find_and_decode(L, p.file, produced)) {
    s.name = spec;
    return;
  }
  // Decoding replaced the pixels; the name and the tag's settings belong to the loaded picture.
  s.name = spec;
  if (p.tag == 'm') merge_mask(L, p.mask_file);
  if (s.empty() && !e.images.jpeg_mode && !L.missing_skipped) script_error(e, "エラー", "读取失败!");
  apply_filters(e, s, p);
}

}  // namespace

void load_image(Engine& e, Surface& dst, std::string_view spec, MissingImage missing) {
  const bool blank = missing == MissingImage::Blank || e.images.missing_as_blank;
  load_once(e, dst, spec, blank);
  if (!e.images.jpeg_mode || !dst.empty()) return;
  const std::string retry = jpeg_retry_name(spec);
  load_once(e, dst, retry, blank);
  if (dst.empty()) script_error(e, "ロードエラー(JPEGMODE)", script_text(e, retry));
}

std::optional<TextTag> text_image_request(Engine& e, std::string_view spec) {
  ImageSpec p = parse_image_spec(spec);
  if (p.error != ImageSpecError::None || !p.text) return std::nullopt;
  TextTag t = std::move(*p.text);
  if (!t.text.empty() && t.text[0] == '$') {
    int32_t n = std::atoi(t.text.c_str() + 1);
    t.text = n >= 0 && size_t(n) < e.vars.str.size() ? e.vars.str[size_t(n)] : std::string();
  }
  return t;
}

}  // namespace kv
