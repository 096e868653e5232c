// Author tools: screenshots, cut and chained pictures, alpha pictures from black and white renders,
// font sheets, a picture analysis and a warp preview. Files go to the game folder.
// Sections: screenshots; bmpcut, chainbmp; bw2a family; text pictures; convgif, grptest, panoramatest.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "archive/file_resolver.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/image_loader.h"
#include "graphics/image_tools.h"
#include "graphics/picture_writer.h"
#include "graphics/surface_ops.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "text/text_image.h"

namespace kv {
namespace {

std::string out_path(Engine& e, const std::string& name) { return game_path_for_write(e, name); }

// The visible first cell of a picture as a plain 24-bit surface.
Surface first_cell(const Surface& s) {
  Surface c;
  const int32_t cw = s.cell_width();
  // Only 24-bit pictures are copied. An empty, palette, 16 or 32-bit picture gives an empty
  // surface, which callers treat as nothing to use.
  if (s.empty() || s.bits != 24 || cw < 1) return c;
  c.create_blank(cw, s.height);
  copy_rect(s, 0, 0, c, 0, 0, cw, s.height);
  return c;
}

}  // namespace

// ---- Screenshots.

void cmd_getscreenshot(Engine& e) {
  const int32_t w = read_number(e);
  read_comma(e);
  const int32_t h = read_number(e);
  Surface& shot = e.graphics.screenshot;
  // Reset happens before the size check, so a zero or negative size leaves no screenshot.
  shot.reset();
  if (w <= 0 || h <= 0) return;
  shot.create_blank(w, h);
  stretch_smooth(e.graphics.display, shot);
}

void cmd_savescreenshot(Engine& e) {
  const std::string name = read_string(e);
  // The screenshot is freed after writing; cmd_savescreenshot2 keeps it for further saves.
  write_bmp_file(out_path(e, name), e.graphics.screenshot);
  e.graphics.screenshot.release();
}

void cmd_savescreenshot2(Engine& e) {
  const std::string name = read_string(e);
  write_bmp_file(out_path(e, name), e.graphics.screenshot);
}

void cmd_deletescreenshot(Engine& e) { e.graphics.screenshot.release(); }

// ---- Cut and chain.

void cmd_bmpcut(Engine& e) {
  const std::string name = read_string(e);
  read_comma(e);
  const int32_t nx = read_number(e);
  read_comma(e);
  const int32_t ny = read_number(e);
  Surface src;
  load_image(e, src, name);
  if (nx <= 0 || ny <= 0 || src.empty() || src.bits != 24) return;
  // Only the first cell is cut, and remainders are dropped: a cell 100 wide with nx 3 gives pieces
  // 33 wide and one column unused.
  const int32_t pw = src.cell_width() / nx, ph = src.height / ny;
  if (pw < 1 || ph < 1) return;
  for (int32_t i = 0; i < nx; ++i)
    for (int32_t j = 0; j < ny; ++j) {
      Surface piece;
      piece.create_blank(pw, ph);
      copy_rect(src, i * pw, j * ph, piece, 0, 0, pw, ph);
      // Indices are appended with no separator: for name a.bmp, piece i 1, j 2 is written as
      // _a.bmp12.bmp.
      write_bmp_file(out_path(e, "_" + name + std::to_string(i) + std::to_string(j) + ".bmp"), piece);
    }
}

void cmd_chainbmp(Engine& e) {
  const std::string name = read_string(e);
  Surface add;
  load_image(e, add, name);
  const Surface right = first_cell(add);
  if (right.empty()) return;
  const std::string out = out_path(e, "out.bmp");
  // The first call starts out.bmp with this picture. Later calls load it back and write it again
  // with the new picture joined on its right.
  if (!std::filesystem::exists(out)) {
    write_bmp_file(out, right);
    return;
  }
  Surface old;
  load_image(e, old, "out.bmp");
  const Surface left = first_cell(old);
  Surface joined;
  joined.create_blank(left.width + right.width, right.height);
  copy_rect(left, 0, 0, joined, 0, 0, left.width, left.height);
  copy_rect(right, 0, 0, joined, left.width, 0, right.width, right.height);
  write_bmp_file(out, joined);
}

// ---- Alpha pictures from a render on black and one on white.

Surface build_alpha_picture(const Surface& black, const Surface& white, bool trim) {
  Surface out;
  const int32_t w = black.width, h = black.height;
  if (black.empty() || black.bits != 24 || w < 1 || h < 1) return out;
  // The output is twice as wide: the left half copies the black render, and the right half holds
  // one grey value per pixel.
  out.create_blank(2 * w, h);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* b = black.row(y);
    const uint8_t* wh = white.empty() || y >= white.height ? nullptr : white.row(y);
    uint8_t* o = out.row(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* pb = b + size_t(x) * 3;
      uint8_t pw[3] = {255, 255, 255};
      if (wh && x < white.width) std::copy(wh + size_t(x) * 3, wh + size_t(x) * 3 + 3, pw);
      int m = 0;
      if (!(pb[0] == pw[0] && pb[1] == pw[1] && pb[2] == pw[2]))
        m = ((pw[0] + pw[1] + pw[2]) - (pb[0] + pb[1] + pb[2])) / 3;
      m = std::clamp(m, 0, 255);
      std::copy(pb, pb + 3, o + size_t(x) * 3);
      uint8_t* pm = o + size_t(w + x) * 3;
      pm[0] = pm[1] = pm[2] = uint8_t(m);
    }
  }
  if (!trim) return out;
  auto mask = [&](int32_t x, int32_t y) { return out.row(y)[size_t(w + x) * 3]; };
  auto column_clear = [&](int32_t x) {
    for (int32_t y = 0; y < h; ++y)
      if (mask(x, y) != 255) return false;
    return true;
  };
  int32_t k = 0;
  while (k < w / 2 && column_clear(k) && column_clear(w - 1 - k)) ++k;
  int32_t top = 0;
  auto row_clear = [&](int32_t y) {
    for (int32_t x = k; x < w - k; ++x)
      if (mask(x, y) != 255) return false;
    return true;
  };
  while (top < h && row_clear(top)) ++top;
  const int32_t nw = w - 2 * k, nh = h - top;
  Surface trimmed;
  if (nw < 1 || nh < 1) return trimmed;
  trimmed.create_blank(2 * nw, nh);
  copy_rect(out, k, top, trimmed, 0, 0, nw, nh);
  copy_rect(out, w + k, top, trimmed, nw, 0, nw, nh);
  return trimmed;
}

namespace {

void alpha_tool(Engine& e, const std::string& black_name, const std::string& white_name, const std::string& out_name,
                bool trim) {
  Surface b, w;
  load_image(e, b, black_name);
  // With no white name, the white surface stays empty and build_alpha_picture assumes white.
  if (!white_name.empty()) load_image(e, w, white_name);
  const Surface out = build_alpha_picture(first_cell(b), first_cell(w), trim);
  std::error_code ec;
  // The out folder is created when missing; a creation error is not reported.
  std::filesystem::create_directories(out_path(e, "out"), ec);
  write_bmp_file(out_path(e, "out/" + out_name), out);
}

}  // namespace

void cmd_bw2a(Engine& e) {
  const std::string s = read_string(e);
  alpha_tool(e, s + "_b.bmp", s + "_w.bmp", s + ".bmp", true);
}

void cmd_bw2a2(Engine& e) {
  const std::string s = read_string(e);
  alpha_tool(e, s + "_b.bmp", "", s + ".bmp", true);
}

void cmd_bw2a3(Engine& e) {
  const std::string s = read_string(e);
  alpha_tool(e, "b\\" + s, "w\\" + s, s, false);
}

// ---- Text pictures, drawn by the text subsystem's renderer of text images.

namespace {

void draw_text_picture(Engine& e, Surface& dst, const std::string& tag, int32_t x, int32_t y) {
  Surface text;
  render_text_image(e, text, tag);
  draw_surface(text, dst, nullptr, x, y, dst.width, dst.height);
}

}  // namespace

void cmd_font2bmp(Engine& e) {
  read_string(e);  // the face: the text renderer's own fixed-pitch face is used
  read_comma(e);
  const int32_t w = read_number(e);
  read_comma(e);
  const int32_t h = read_number(e);
  const std::string chars = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'.?!+-=*/<>[]^\\%&$\":";
  Surface sheet;
  if (w <= 0 || h <= 0) return;
  // The sheet has one w-wide cell per character. The string has 57 characters, so w 8 gives a
  // sheet 456 wide.
  sheet.create_blank(w * int32_t(chars.size()), h);
  // The tag gives width, height, spacing 0 and one white colour, then the characters as text. The
  // text starts with a space, not '$', so no string variable is substituted.
  draw_text_picture(e, sheet, ":s/" + std::to_string(w) + "," + std::to_string(h) + ",0;#ffffff" + chars, 0, 0);
  write_bmp_file(out_path(e, "testfont.bmp"), sheet);
}

void cmd_createdummy(Engine& e) {
  const std::string s = read_string(e);
  Surface pic;
  pic.create_blank(640, 480);
  pic.fill_all(0xFFFFFF);
  // The picture is written under the name of the text it shows, in black at y 180 on white.
  draw_text_picture(e, pic, ":s/50,100,0;#000000" + s, 0, 180);
  write_bmp_file(out_path(e, s), pic);
}

// ---- Decoding, analysis and preview.

void cmd_convgif(Engine& e) {
  Surface pic;
  load_image(e, pic, read_string(e));
  copy_rect(pic, 0, 0, e.graphics.background, 0, 0, pic.cell_width(), pic.height);
}

std::string difference_histogram(const Surface& s, const std::string& name) {
  std::vector<uint32_t> bins(512, 0);  // index = difference + 255
  if (!s.empty() && s.bits == 24) {
    for (int plane = 0; plane < 3; ++plane) {
      // previous is reset only per plane, so it carries from the last pixel of one row to the
      // first of the next. The very first difference is the pixel's own value.
      int previous = 0;
      for (int32_t y = 0; y < s.height; ++y) {  // buffer order: bottom row first
        const uint8_t* row = s.pixels.data() + size_t(y) * size_t(s.stride);
        for (int32_t x = 0; x < s.width; ++x) {
          const int v = row[size_t(x) * 3 + size_t(plane)];
          // Differences run from -255 to 255, which are bins 0 to 510: a 10 followed by a 7 counts
          // in bin 252.
          ++bins[size_t(v - previous + 255)];
          previous = v;
        }
      }
    }
  }
  std::string out = "\"" + name + "\" 解析結果\n";
  for (size_t i = 0; i < bins.size(); ++i)
    if (bins[i]) out += std::to_string(int(i) - 255) + " = " + std::to_string(bins[i]) + "\n";
  return out;
}

void cmd_grptest(Engine& e) {
  const std::string name = read_string(e);
  Surface pic;
  load_image(e, pic, name);
  // The picture is shown only when it is 24-bit and exactly screen-sized. out.txt is written in
  // every case, with only the header line for other pictures.
  if (!pic.empty() && pic.bits == 24 && pic.width == e.app.screen_w && pic.height == e.app.screen_h)
    show_on_window(e, pic, {0, 0, pic.width - 1, pic.height - 1});
  std::ofstream(out_path(e, "out.txt"), std::ios::binary | std::ios::trunc) << difference_histogram(pic, name);
}

void cmd_panoramatest(Engine& e) {
  GraphicsState& g = e.graphics;
  compose(e, nullptr);
  const int32_t w = g.compose.width, h = g.compose.height;
  Surface column;
  column.create_blank(1, h);
  for (int32_t x = 0; x < w; ++x) {
    const double c = std::cos((x - w / 2) * 3.14 / w);
    // s is w(1 - cos θ)/24 rows, with θ running from about -1.57 at the left edge to 0 in the
    // middle. For w 640, s is 26 at x 0 and 0 at x 320.
    const int32_t s = std::abs(int32_t(w * (1 - c) * 0.041666666666666664));
    if (h - 2 * s < 1) continue;
    copy_rect(g.compose, x, 0, column, 0, 0, 1, h);
    // The column's middle h - 2s rows are stretched over its full height, enlarging the picture
    // toward the side edges. Columns whose span would be under one row stay unchanged.
    stretch_rect(column, 0, s, 1, h - 2 * s, g.compose, x, 0, 1, h);
  }
  show_on_window(e, g.compose, {0, 0, w - 1, h - 1});
}

}  // namespace kv
