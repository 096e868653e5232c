#include "persist/save_format.h"

#include <algorithm>

#include "persist/byte_io.h"

namespace kv {
namespace {

constexpr int32_t kMaxSavedDepth = 1000;  // the call stack's capacity

// Writes the fields; from the arrays on, into `after_arrays` when one is given (a save point keeps
// the arrays apart, shared between save points).
struct Writer {
  static constexpr bool reading = false;
  std::string* out;
  std::string* after_arrays = nullptr;
  void i(const int32_t& v) { ByteWriter(*out).i32(v); }
  void s(const std::string& v) { ByteWriter(*out).str(v); }
  void arrays(const std::vector<int32_t>& v) {
    if (after_arrays) out = after_arrays;
    append_i32s(*out, v.data(), v.size());
  }
};

struct Reader {
  static constexpr bool reading = true;
  ByteReader r;
  void i(int32_t& v) { v = r.i32(); }
  void s(std::string& v) { v = r.str(); }
  void arrays(std::vector<int32_t>& v) { r.i32s(v.data(), v.size()); }
};

// Both directions walk the same field list, so the reader cannot drift from the writer.
template <class IO, class D>
void visit_snapshot(IO& io, D& d, int32_t border, const std::vector<size_t>* array_sizes) {
  // Settings of the text, the cursors and the window effect.
  io.i(d.version);
  io.i(d.bold);
  io.i(d.shadow);
  io.i(d.lookback_length);
  io.i(d.rmode);
  io.i(d.text_r);
  io.i(d.text_b);
  io.i(d.text_g);
  io.s(d.cursor_name[0]);
  io.s(d.cursor_name[1]);
  io.i(d.window_effect);
  io.i(d.window_effect_ms);
  io.s(d.window_effect_image);
  // Text window.
  for (auto& v : d.window) io.i(v);
  io.s(d.window_image);
  io.i(d.cursor_relative[0]);
  io.i(d.cursor_relative[1]);
  io.i(d.cursor_x[0]);
  io.i(d.cursor_x[1]);
  io.i(d.cursor_y[0]);
  io.i(d.cursor_y[1]);
  // Background and standing pictures.
  io.s(d.background);
  for (auto& n : d.standing_name) io.s(n);
  for (auto& v : d.standing_x) io.i(v);
  for (auto& v : d.standing_y) io.i(v);
  for (auto& v : d.standing_cell) io.i(v);
  for (auto& v : d.standing_alpha) io.i(v);
  // Sprites.
  for (auto& sp : d.sprites) {
    io.s(sp.name);
    io.i(sp.x);
    io.i(sp.y);
    io.i(sp.visible);
    io.i(sp.cell);
    io.i(sp.alpha);
  }
  // Variables below the border.
  if constexpr (IO::reading) {
    d.num.assign(size_t(std::max(border, 0)), 0);
    d.str.assign(size_t(std::max(border, 0)), std::string());
  }
  for (size_t k = 0; k < d.num.size(); ++k) {
    io.i(d.num[k]);
    io.s(d.str[k]);
  }
  // Call stack.
  int32_t depth = int32_t(d.stack.size());
  io.i(depth);
  if constexpr (IO::reading) {
    // A depth the stack cannot hold marks a damaged file; the caller refuses it.
    d.stack.assign(size_t(std::clamp(depth, 0, kMaxSavedDepth + 1)), 0);
  }
  for (auto& v : d.stack) io.i(v);
  // Colour filters.
  io.i(d.mono_on);
  io.i(d.mono_b);
  io.i(d.mono_g);
  io.i(d.mono_r);
  io.i(d.nega);
  // Music.
  io.s(d.sound.midi_file);
  io.s(d.sound.wave_file);
  io.i(d.sound.cd_track);
  io.i(d.sound.midi_loop);
  io.i(d.sound.wave_loop);
  io.i(d.sound.cd_loop);
  io.i(d.sound.stream_loop);
  io.i(d.sound.music_save);
  io.s(d.sound.stream_file);
  // Text window modes.
  io.i(d.erase_mode);
  io.i(d.text_mode);
  // Bars and number displays; files of version 0 do not have them.
  if (d.version >= 1) {
    for (auto& b : d.bars)
      for (auto& v : b) io.i(v);
    for (auto& n : d.numbers)
      for (auto& v : n) io.i(v);
  }
  int32_t reserved = 0;
  io.i(reserved);
  io.i(d.sprites_hidden);
  io.i(d.lookback_recording);
  io.s(d.button_image);
  // Arrays: their sizes come from the script's declarations.
  if constexpr (IO::reading) {
    size_t total = 0;
    for (size_t n : *array_sizes) total += n;
    d.array_data.assign(total, 0);
  }
  io.arrays(d.array_data);
  io.i(d.effect_speed);
  io.i(d.erase_mode2);
  io.s(d.sound.intro_file);
  io.s(d.sound.loop_file);
  io.i(d.ruby_on);
  io.i(d.ruby_w);
  io.i(d.ruby_h);
  io.s(d.ruby_face);
  io.i(d.ruby_on2);
  for (auto& sc : d.scaled) {
    io.s(sc.name);
    io.i(sc.cx);
    io.i(sc.cy);
    io.i(sc.scale_x);
    io.i(sc.scale_y);
    io.i(sc.rotation);
    io.i(sc.visible);
    io.i(sc.alpha);
    io.i(sc.additive);
  }
  for (auto& v : d.flags) io.i(v);
}

}  // namespace

void encode_snapshot(const SaveData& d, std::string& out) {
  Writer io{&out};
  visit_snapshot(io, d, 0, nullptr);
}

void encode_snapshot_around_arrays(const SaveData& d, std::string& head, std::string& rest) {
  Writer io{&head, &rest};
  visit_snapshot(io, d, 0, nullptr);
}

void encode_snapshot_tail(const SaveData& d, std::string& out) {
  ByteWriter w(out);
  w.i32(int32_t(d.pages.size()));
  for (const auto& p : d.pages) w.str(p);
  w.i32(int32_t(d.tags.size()));
  for (const auto& t : d.tags) w.str(t);
  w.i32(d.lines);
  w.i32(d.colons);
}

SaveData decode_save(std::string_view bytes, int32_t border, const std::vector<size_t>& array_sizes) {
  SaveData d;
  Reader io{ByteReader(bytes)};
  visit_snapshot(io, d, border, &array_sizes);
  ByteReader& r = io.r;
  // Each page takes at least its NUL, so a count larger than the rest of the file stops at its end.
  int32_t pages = r.i32();
  for (int32_t k = 0; k < pages && !r.ended(); ++k) {
    std::string p = r.str();
    if (!r.ended()) d.pages.push_back(std::move(p));
  }
  int32_t tags = r.i32();
  for (int32_t k = 0; k < tags && !r.ended(); ++k) {
    std::string t = r.str();
    if (!r.ended()) d.tags.push_back(std::move(t));
  }
  d.lines = r.i32();
  d.colons = r.i32();
  d.has_position = !r.ended();
  find_user_string(bytes, d.user_string);
  return d;
}

bool find_user_string(std::string_view bytes, std::string& out) {
  out.clear();
  if (bytes.size() < 3 || bytes.back() != '*') return false;
  // From the third-last byte back to the nearest double quote, then forwards to the next one.
  size_t k = bytes.size() - 3;
  for (;;) {
    if (bytes[k] == '"') break;
    if (k == 0) return false;
    --k;
  }
  size_t end = bytes.find('"', k + 1);
  if (end == std::string_view::npos) return false;
  out.assign(bytes.substr(k + 1, end - k - 1));
  return true;
}

}  // namespace kv
