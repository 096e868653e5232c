#include "platform/sdl/ui_font.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace kv::platform {

// Every character beyond ASCII that the engine's own string literals hold; a test keeps the list
// complete.
const char* const kEngineTextCharacters =
    "×　、。あいうえおかがきぎくけげこごさしじすせそただっつてでとなにのはばびへべまみ"
    "むもよらりるれろわをんァアィイウェエォオカクグコサジスズセソタチッテデトドニノバ"
    "パフブプベペボポマミムメモヤュョラリルレロンー一三上不与中书了二五代令以件低余使"
    "例保信個値像元先入全六再処出分切列到剰割力効動单去取可号同名吗含命四回囲圧在坏報"
    "変外多大失奏子字存定実宣対小已常度式引張形必応息情択拡指损据損改数文日時普書最月"
    "有未本条来析果枠标档構横次正毫決消深添溢演版現理生用画番目破确示秒端第签算範素終"
    "結縦縮置義肢色菜行表複要見角解言設読认读败起超退通速進遅達違適選部配重長開間関除"
    "非面音項頭页题飛高！（），－／０１２：＜＞？ＢＣＤＧＭ～ｬｷｾﾙﾝ"
    "—…−宋明朝";

namespace {

// The first face fontconfig ranks for `lang` that holds `sample`; false when none does.
bool find_face(const char* lang, FcChar32 sample, FontFace* out) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcCharSet* want = FcCharSetCreate();
  FcCharSetAddChar(want, sample);
  FcPatternAddCharSet(p, FC_CHARSET, want);
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; set && i < set->nfont && !found; ++i) {
    FcPattern* f = set->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(f, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, sample)) continue;
    if (FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    std::string name = reinterpret_cast<const char*>(file);
    // The toolkit's rasteriser reads TrueType and OpenType files (and collections of them) only.
    auto ends = [&](const char* ext) {
      std::string e = ext;
      return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (!ends(".ttf") && !ends(".ttc") && !ends(".otf") && !ends(".otc") && !ends(".TTF") && !ends(".TTC")) continue;
    out->file = name;
    out->index = 0;
    FcPatternGetInteger(f, FC_INDEX, 0, &out->index);
    found = true;
  }
  if (set) FcFontSetDestroy(set);
  FcCharSetDestroy(want);
  FcPatternDestroy(p);
  return found;
}

// The characters the interface draws: Japanese (kana, half-width forms and the common kanji), the
// common simplified Chinese characters, and those of the engine's own texts.
const ImWchar* interface_ranges(ImFontAtlas& atlas) {
  static ImVector<ImWchar> ranges;
  if (ranges.empty()) {
    ImFontGlyphRangesBuilder b;
    b.AddRanges(atlas.GetGlyphRangesJapanese());
    b.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
    b.AddText(kEngineTextCharacters);
    b.BuildRanges(&ranges);
  }
  return ranges.Data;
}

}  // namespace

std::vector<FontFace> interface_font_faces() {
  std::vector<FontFace> faces;
  if (!FcInit()) return faces;
  struct Want {
    const char* lang;
    FcChar32 sample;
  } wants[] = {{"ja", 0x3042}, {"zh-cn", 0x786E}, {"ja", 0xFF77}};  // あ, 确, half-width ｷ
  for (const Want& w : wants) {
    FontFace f;
    if (!find_face(w.lang, w.sample, &f)) continue;
    bool seen = false;
    for (const FontFace& g : faces) seen = seen || (g.file == f.file && g.index == f.index);
    if (!seen) faces.push_back(f);
  }
  return faces;
}

ImFont* add_interface_font(ImFontAtlas& atlas, float size) {
  ImFont* font = nullptr;
  for (const FontFace& face : interface_font_faces()) {
    ImFontConfig cfg;
    cfg.FontNo = face.index;
    cfg.OversampleH = 1;
    cfg.OversampleV = 1;
    cfg.MergeMode = font != nullptr;
    ImFont* added = atlas.AddFontFromFileTTF(face.file.c_str(), size, &cfg, interface_ranges(atlas));
    if (!font) font = added;
  }
  if (!font) {
    std::fprintf(stderr, "kalvoret: no CJK font for menus and dialogs; using the built-in face\n");
    ImFontConfig cfg;
    cfg.SizePixels = size;
    font = atlas.AddFontDefault(&cfg);
  }
  return font;
}

}  // namespace kv::platform
