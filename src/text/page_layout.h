// Laying out a page of logged text as the display-text processor laid it out: single-byte characters
// in half cells with words kept whole, double-byte characters in whole cells wrapped with the
// kinsoku rules, ruby `(base/ruby)` kept on one line, and a line feed or `\` starting a new line.
// The lookback viewer and the log sprites (`logsp`) draw pages from it.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text_cells.h"

namespace kv {

struct Engine;

struct PageLayoutSpec {
  int32_t per_line = 23;  // cells a line holds
  bool ruby = true;       // `(base/ruby)` is a base with its ruby
};

// A character at `halves` half cells from the start of line `line`.
struct LaidChar {
  int32_t line = 0, halves = 0;
  TextChar ch;
};

// A ruby text over the base that begins at `halves` of `line` and takes `base_halves`.
struct LaidRuby {
  int32_t line = 0, halves = 0, base_halves = 0;
  std::string_view text;
};

struct PageLayout {
  std::vector<LaidChar> chars;
  std::vector<LaidRuby> rubies;
  int32_t lines = 0;  // lines used
};

PageLayout lay_out_page(const Engine& e, std::string_view text, const PageLayoutSpec& spec);

}  // namespace kv
