#include "text/page_layout.h"

#include "engine/engine.h"
#include "text/display_text.h"

namespace kv {

namespace {

constexpr size_t kLookAheadBytes = 128;

struct Layout {
  const Engine& e;
  std::string_view text;
  PageLayoutSpec spec;
  PageLayout out;
  int32_t line = 0, h = 0;
  bool word_start = true, after_narrow = false;

  int32_t cap() const { return 2 * spec.per_line; }

  void wrap() {
    ++line;
    h = 0;
    word_start = true;
    after_narrow = false;
  }

  // Half cells of the word of single-byte letters at `k`.
  int32_t word_width(size_t k) const {
    int32_t w = 0;
    while (k < text.size()) {
      const uint8_t c = uint8_t(text[k]);
      if (c <= ' ' || c >= 0x80 || c == '\\') break;
      ++w;
      ++k;
    }
    return w;
  }

  // The kinsoku group after the character that ended at `from`, as in the display text: the count of
  // characters ahead that must stay with the next one.
  int32_t kinsoku_m(size_t from) const {
    const TextState& t = e.text;
    if (t.kinsoku_off) return 0;
    std::vector<std::string_view> a;
    for (size_t k = from; k < text.size() && k < from + kLookAheadBytes;) {
      if (text[k] == '\n' || text[k] == '\\') break;
      const TextChar c = text_char_at(e.codepage, text, k);
      if (c.wide) a.push_back(text.substr(k, c.length));
      k += c.length;
    }
    size_t m = 0;
    while (a.size() >= m + 2 && (char_in_list(t.kinsoku_end, a[m], e.codepage) ||
                                 char_in_list(t.kinsoku_start, a[m + 1], e.codepage)))
      ++m;
    return int32_t(m);
  }

  void place(const TextChar& c, size_t after) {
    if (c.wide) {
      if (h > 0 && h + 2 > cap()) wrap();
      out.chars.push_back({line, h, c});
      h += 2;
      word_start = true;
      after_narrow = false;
      if (cap() - 2 < h + 2 * kinsoku_m(after)) wrap();
      return;
    }
    if (word_start) {
      const int32_t need = word_width(after - c.length);
      if (need > cap() - h && h > 0 && need <= cap()) wrap();
    }
    if (h + 1 > cap()) wrap();
    out.chars.push_back({line, h, c});
    ++h;
    // Half-width katakana are not parted by blanks: each may begin a new line.
    word_start = c.b1 >= 0x80;
    after_narrow = true;
    if (h >= cap()) wrap();
  }

  // A ruby `(base/ruby)` at `k`: returns the byte after it, or 0 when there is none there.
  size_t ruby(size_t k) {
    const size_t slash = text.find('/', k + 1);
    if (slash == std::string_view::npos) return 0;
    const size_t close = text.find(')', slash + 1);
    const size_t feed = text.find('\n', k + 1);
    if (close == std::string_view::npos || (feed != std::string_view::npos && feed < close)) return 0;
    const std::string_view base = text.substr(k + 1, slash - k - 1);
    const int32_t width = int32_t(e.codepage.width(base));
    // A ruby base is never broken across lines.
    if (h > 0 && h + width > cap()) wrap();
    const int32_t at = h, at_line = line;
    for (size_t p = 0; p < base.size();) {
      const TextChar c = text_char_at(e.codepage, base, p);
      p += c.length;
      out.chars.push_back({line, h, c});
      h += c.halves();
    }
    out.rubies.push_back({at_line, at, width, text.substr(slash + 1, close - slash - 1)});
    word_start = true;
    after_narrow = false;
    if (h >= cap()) wrap();
    return close + 1;
  }

  void run() {
    for (size_t k = 0; k < text.size();) {
      const uint8_t b = uint8_t(text[k]);
      if (b == '\n' || b == '\\') {
        wrap();
        ++k;
        continue;
      }
      if (b == ' ' || b == '\t') {
        // A blank parts half-width words; elsewhere it is layout only, as on the page.
        if (after_narrow && h > 0 && h < cap()) ++h;
        word_start = true;
        ++k;
        continue;
      }
      if (b == '(' && spec.ruby) {
        if (size_t next = ruby(k)) {
          k = next;
          continue;
        }
      }
      const TextChar c = text_char_at(e.codepage, text, k);
      k += c.length;
      place(c, k);
    }
    out.lines = h > 0 ? line + 1 : line;
  }
};

}  // namespace

PageLayout lay_out_page(const Engine& e, std::string_view text, const PageLayoutSpec& spec) {
  Layout l{e, text, spec, {}};
  if (spec.per_line <= 0) return {};
  l.run();
  return std::move(l.out);
}

}  // namespace kv
