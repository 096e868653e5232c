// Faces that fit the game's language: a Japanese game draws kanji with a Japanese face, a Chinese
// game with a Chinese one, and the font menu lists the installed faces that keep the cell grid.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>

#include "support/harness.h"
#include "text/font.h"

namespace kv::test {
namespace {

// The languages fontconfig gives the face in `file`.
bool file_covers(const std::string& file, const char* language) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(file.c_str()));
  FcObjectSet* os = FcObjectSetBuild(FC_LANG, nullptr);
  FcFontSet* set = FcFontList(nullptr, p, os);
  bool covers = false;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcLangSet* ls = nullptr;
    if (FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &ls) == FcResultMatch &&
        FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual)
      covers = true;
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  return covers;
}

// A face installed for Japanese alone (not a pan-CJK face), as the set-up script installs.
std::string japanese_face() {
  for (const std::string& f : installed_faces("ja")) {
    FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(f.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, p, os);
    bool only_ja = set && set->nfont > 0;
    for (int i = 0; only_ja && i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
        only_ja = !file_covers(reinterpret_cast<const char*>(file), "zh-cn");
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    if (only_ja) return f;
  }
  return {};
}

std::vector<uint8_t> cell(FontEngine& f, const char* face, uint8_t b1, uint8_t b2) {
  GlyphRequest req{face, b1, b2, 26, 26, false, false};
  const uint8_t* cov = f.coverage(req);
  return std::vector<uint8_t>(cov, cov + 26 * 26);
}

TEST(FontLanguage, JapaneseGamesDrawJapaneseGlyphShapes) {
  const std::string ja = japanese_face();
  if (ja.empty()) GTEST_SKIP() << "no Japanese face installed (scripts/setup installs one)";
  FontEngine japanese(932), chinese(936);
  // The default face name is not installed: a Japanese game gets the Japanese face.
  EXPECT_FALSE(file_covers(japanese.resolved_file("SimHei"), "zh-cn")) << japanese.resolved_file("SimHei");
  EXPECT_TRUE(file_covers(japanese.resolved_file("SimHei"), "ja"));
  EXPECT_TRUE(file_covers(chinese.resolved_file("SimHei"), "zh-cn"));
  // 直 (Shift_JIS 0x92BC, GBK 0xD6B1) and 骨 (0x8D9C, 0xB9C7) differ between the two forms.
  const uint8_t kChars[][4] = {{0x92, 0xBC, 0xD6, 0xB1}, {0x8D, 0x9C, 0xB9, 0xC7}};
  for (const auto& c : kChars) {
    const auto shown = cell(japanese, "SimHei", c[0], c[1]);
    EXPECT_EQ(shown, cell(japanese, ja.c_str(), c[0], c[1])) << "drawn with " << ja;
    EXPECT_NE(shown, cell(chinese, "SimHei", c[2], c[3]));
  }
  // A Mincho name asks for the Japanese serif face when it is installed.
  if (std::find(installed_faces("ja").begin(), installed_faces("ja").end(), "IPAMincho") != installed_faces("ja").end())
    EXPECT_NE(japanese.resolved_file("\x82\x6C\x82\x72 \x96\xBE\x92\xA9"), japanese.resolved_file("SimHei"));  // ＭＳ 明朝
}

RunOptions with_codepage(int cp) {
  RunOptions o;
  o.codepage = cp;
  return o;
}

TEST(FontLanguage, UtfGamesWithKanaAreJapanese) {
  auto jp = run_script(game_body("mov $1,\"\xE3\x81\x82\"\n"), with_codepage(65001));
  auto zh = run_script(game_body("mov $1,\"\xE4\xB8\xAD\xE6\x96\x87\"\n"), with_codepage(65001));
  ASSERT_TRUE(jp.ok() && zh.ok()) << describe(jp) << describe(zh);
  EXPECT_EQ(game_language(*jp.engine), "ja");
  EXPECT_EQ(game_language(*zh.engine), "zh-cn");
  auto sjis = run_script(game_body(""));
  EXPECT_EQ(game_language(*sjis.engine), "ja");
  auto gbk = run_script(game_body(""), with_codepage(936));
  EXPECT_EQ(game_language(*gbk.engine), "zh-cn");
}

TEST(FontLanguage, FontMenuListsFacesOfTheGamesScript) {
  for (const char* language : {"ja", "zh-cn"}) {
    const auto& faces = installed_faces(language);
    EXPECT_FALSE(faces.empty()) << language;
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end()));
  }
  // Dual-width Japanese faces count: the Japanese list holds the Japanese face.
  const std::string ja = japanese_face();
  if (ja.empty()) GTEST_SKIP() << "no Japanese face installed";
  const auto& faces = installed_faces("ja");
  EXPECT_NE(std::find(faces.begin(), faces.end(), ja), faces.end());
}

}  // namespace
}  // namespace kv::test
