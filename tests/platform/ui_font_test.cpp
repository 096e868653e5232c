/*
 * Checks that the interface font covers the engine's own texts. The first test walks the sources
 * under `src` and pulls out the contents of their string literals. It decodes them from UTF-8 and
 * requires every non-ASCII code point to be in `kEngineTextCharacters`. The second test builds a
 * Dear ImGui atlas with `add_interface_font` and asks for a glyph for each listed character, for
 * half-width katakana and for ASCII button labels.
 */
#include "platform/sdl/ui_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "script/codepage.h"
#include "support/harness.h"

namespace kv::platform {
namespace {

// Decodes UTF-8 into code points (the sources and the character list are UTF-8).
std::set<char32_t> code_points(const std::string& s, bool non_ascii_only = true) {
  std::set<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const DecodedChar d = decode_utf8_at(s, i);
    if (!non_ascii_only || d.cp >= 0x80) out.insert(d.cp);
    i += d.length;
  }
  return out;
}

// The contents of the string literals of a C++ source, comments and character literals skipped.
std::string string_literals(const std::string& src) {
  std::string out;
  for (size_t i = 0; i < src.size(); ++i) {
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (src[i] == '\'') {
      for (++i; i < src.size() && src[i] != '\''; ++i)
        if (src[i] == '\\') ++i;
    } else if (src[i] == '"') {
      // A literal ends at its closing quote or at a newline. Escaped characters are left out of
      // the output.
      for (++i; i < src.size() && src[i] != '"' && src[i] != '\n'; ++i) {
        if (src[i] == '\\') {
          ++i;
          continue;
        }
        out += src[i];
      }
    }
  }
  return out;
}

std::string hex(char32_t c) {
  std::ostringstream s;
  s << "U+" << std::hex << std::uppercase << uint32_t(c);
  return s.str();
}

TEST(InterfaceFont, TheCharacterListHoldsEveryCharacterOfTheEngineTexts) {
  const std::set<char32_t> listed = code_points(kEngineTextCharacters);
  namespace fs = std::filesystem;
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KV_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".def") continue;
    if (entry.path().filename() == "ui_font.cpp") continue;  // the list itself
    ++files;
    for (char32_t c : code_points(string_literals(test::read_file(entry.path().string()))))
      EXPECT_TRUE(listed.count(c)) << hex(c) << " of " << entry.path() << " is missing from kEngineTextCharacters";
  }
  // Guards against a walk that finds almost nothing, which would let the first check pass while
  // empty.
  EXPECT_GT(files, 100u);
}

TEST(InterfaceFont, EveryEngineCharacterAndHalfWidthKanaHasAGlyph) {
  ASSERT_FALSE(interface_font_faces().empty()) << "fontconfig finds no CJK face";
  ImFontAtlas atlas;
  ImFont* font = add_interface_font(atlas, 16.0f);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(atlas.Build());
  // The CD drive dialog's cancel button is written in half-width katakana.
  std::set<char32_t> want = code_points(std::string(kEngineTextCharacters) + "ｷｬﾝｾﾙ" + "OK Cancel Yes No 0123456789");
  // `code_points` drops ASCII by default, so the ASCII labels are added again with
  // `non_ascii_only` false.
  for (char32_t c : code_points("OK Cancel Yes No 0123456789", false)) want.insert(c);
  for (char32_t c : want) EXPECT_NE(font->FindGlyphNoFallback(ImWchar(c)), nullptr) << hex(c) << " has no glyph";
}

}  // namespace
}  // namespace kv::platform
