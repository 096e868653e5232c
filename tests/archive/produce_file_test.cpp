// The file access path: entries extracted into the private temporary folder under their last path
// component only, the built-in reader of the simple archive format, reader order, and the registries.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "archive/file_resolver.h"
#include "archive/library_cache.h"
#include "archive/produce_file.h"
#include "archive/resource_fixture.h"
#include "script/error_report.h"

namespace kv::test {
namespace {

// The simple archive format: count, data start, then name / offset / size records; data uncompressed.
std::string simple_archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto be = [](std::string& s, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
  };
  size_t table = 6;
  for (const auto& [n, d] : entries) table += n.size() + 1 + 8;
  std::string out;
  be(out, uint32_t(entries.size()), 2);
  be(out, uint32_t(table), 4);
  uint32_t off = 0;
  for (const auto& [n, d] : entries) {
    out += n;
    out += '\0';
    be(out, off, 4);
    be(out, uint32_t(d.size()), 4);
    off += uint32_t(d.size());
  }
  for (const auto& [n, d] : entries) out += d;
  return out;
}

std::string produced_bytes(Engine& e, const std::string& name) {
  auto p = produce_file(e, name);
  if (!p) return "<none>";
  EXPECT_EQ(p->rfind(e.app.temp_dir, 0), 0u) << *p;
  return read_whole_file(*p).value_or("<unreadable>");
}

TEST(ProduceFile, ExtractsArchiveEntriesByLastComponent) {
  ResourceGame g;
  const std::string big(3000, 'z');
  g.write("arc.kva", *build_archive({{"bgm\\theme.ogg", 0, "stored"}, {"se\\hit.wav", 2, big}}));
  g.e().archive.enabled = true;
  auto p = produce_file(g.e(), "bgm/theme.ogg");
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, g.e().app.temp_dir + "theme.ogg");
  EXPECT_EQ(read_whole_file(*p), "stored");
  EXPECT_EQ(produced_bytes(g.e(), "SE\\HIT.WAV"), big);
  EXPECT_EQ(produced_bytes(g.e(), "se\\miss.wav"), "<none>");
}

TEST(ProduceFile, NamesThatCannotNameAFileAreRefused) {
  ResourceGame g;
  g.write("arc.kva", *build_archive({{"..", 0, "x"}, {"a\\..", 0, "y"}, {"dir\\", 0, "z"}}));
  g.e().archive.enabled = true;
  for (const char* name : {"..", "a\\..", "a/..", "dir\\", ""}) EXPECT_FALSE(produce_file(g.e(), name)) << name;
  EXPECT_EQ(last_component("a\\b/c.txt"), "c.txt");
  EXPECT_EQ(last_component("..\\..\\etc\\passwd"), "passwd");
}

// Double-byte names: a trail byte 0x5C is not a separator, and a trail byte that looks like an
// upper-case letter is not folded (ア 83 41 and ャ 83 61 are different names).
TEST(ProduceFile, DoubleByteNamesAreFoundWhole) {
  ResourceGame g;
  g.write("arc.kva", *build_archive({{"dir\\\x83\\", 0, "so"}, {"\x95\\\x8e\xa6.txt", 2, "hyouji"},
                                     {"\x83\x41.txt", 0, "a"}}));
  g.e().archive.enabled = true;
  for (bool indexed : {false, true}) {
    if (indexed) build_archive_index(g.e());
    EXPECT_EQ(produced_bytes(g.e(), "dir\\\x83\\"), "so");
    EXPECT_EQ(produced_bytes(g.e(), "DIR/\x83\\"), "so");
    EXPECT_EQ(produced_bytes(g.e(), "\x95\\\x8e\xa6.TXT"), "hyouji");
    EXPECT_EQ(produced_bytes(g.e(), "\x83\x41.txt"), "a");
    EXPECT_EQ(produced_bytes(g.e(), "\x83\x61.txt"), "<none>");
  }
}

TEST(ProduceFile, SpbEntryHasNoFileForm) {
  ResourceGame g;
  g.write("arc.kva", *build_archive({{"p.bmp", 1, pattern_bmp(3, 3)}}));
  g.e().archive.enabled = true;
  try {
    produce_file(g.e(), "p.bmp");
    FAIL();
  } catch (const ScriptError& err) {
    EXPECT_EQ(err.title, "エラー");
    EXPECT_EQ(err.message, g.e().app.temp_dir + "p.bmpが開けませんでした。");
  }
}

TEST(ProduceFile, ArchiveReadersInOrderAfterTheGameArchives) {
  ResourceGame g;
  g.write("first.dat", simple_archive({{"voice\\a.wav", "from-first"}, {"shared.txt", "first"}}));
  g.write("second.dat", simple_archive({{"shared.txt", "second"}, {"only2.txt", "two"}, {"Upper.txt", "u"}}));
  g.write("arc.kva", *build_archive({{"shared.txt", 0, "kva"}}));
  register_archive_reader(g.e(), "missing.dat|KalvUnArc.dll");
  register_archive_reader(g.e(), "first.dat|plugins\\kalvunarc.dll");
  register_archive_reader(g.e(), "second.dat|kalvunarc.dll");
  register_archive_reader(g.e(), "second.dat|nosuchlib.dll");
  EXPECT_EQ(produced_bytes(g.e(), "shared.txt"), "first");
  EXPECT_EQ(produced_bytes(g.e(), "VOICE/A.WAV"), "from-first");
  EXPECT_EQ(produced_bytes(g.e(), "only2.txt"), "two");
  // The reader compares stored names with the lower-cased request.
  EXPECT_EQ(produced_bytes(g.e(), "Upper.txt"), "<none>");
  // A name the game's archives hold never reaches the readers.
  g.e().archive.enabled = true;
  EXPECT_EQ(produced_bytes(g.e(), "shared.txt"), "kva");
}

TEST(ProduceFile, RegistriesHoldFiftyEntries) {
  ResourceGame g;
  for (int i = 0; i < 50; ++i) register_image_reader(g.e(), "Lib" + std::to_string(i) + ".DLL|PCX");
  EXPECT_EQ(image_reader_for(g.e(), "pcx"), "lib0.dll");
  EXPECT_FALSE(image_reader_for(g.e(), "tga"));
  try {
    register_image_reader(g.e(), "x|y");
    FAIL();
  } catch (const ScriptError& err) {
    EXPECT_EQ(err.message, "SPI設定が多すぎます。");
  }
  // A library that cannot be loaded is cached as absent.
  EXPECT_EQ(library_symbol(g.e(), "nothere.dll", "GetPicture"), nullptr);
  EXPECT_EQ(g.e().archive.libraries.size(), 1u);
  EXPECT_EQ(library_symbol(g.e(), "nothere.dll", "GetFile"), nullptr);
  EXPECT_EQ(g.e().archive.libraries.size(), 1u);
}

TEST(ArchiveTool, CreateListExtractRoundTrip) {
  const std::string tool = std::string(KV_TOOLS_DIR) + "/kalvoret-arc";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kalvoret-arc not built";
  TempDir src, game, out;
  const std::string bmp = pattern_bmp(31, 9);
  src.write("BG/Sky.bmp", bmp);
  src.write("script/notes.txt", std::string(2000, 'n') + "end");
  for (const char* bmp_type : {"spb", "lzss", "stored"}) {
    std::string cmd = tool + " create --prefix 1 --bmp " + bmp_type + " " + src.path() + " " + game.path() + "/arc.kva";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // The engine finds and decodes what the tool wrote (kv2: one prefix byte).
    ResourceGame g;
    g.write("arc.kva", read_whole_file(game.path() + "/arc.kva").value());
    g.e().archive.enabled = true;
    g.e().archive.prefix_length = 1;
    auto text = produce_file(g.e(), "script\\notes.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(read_whole_file(*text), std::string(2000, 'n') + "end");
    std::string extract = tool + " extract --prefix 1 " + game.path() + "/arc.kva " + out.path();
    ASSERT_EQ(std::system(extract.c_str()), 0);
    Surface back;
    ASSERT_TRUE(load_bmp_file(back, out.path() + "/BG/Sky.bmp")) << bmp_type;
    EXPECT_EQ(back.pixels, pattern_surface(31, 9).pixels) << bmp_type;
  }
}

// Entry names are code-page bytes: the tool converts the UTF-8 names on disk on the way in and back on
// the way out, and refuses a name the code page cannot hold, naming the file.
TEST(ArchiveTool, EntryNamesAreInTheGamesCodePage) {
  const std::string tool = std::string(KV_TOOLS_DIR) + "/kalvoret-arc";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "kalvoret-arc not built";
  TempDir src, game, out;
  src.write("\xe8\xa1\xa8\xe7\xa4\xba.txt", "hyouji");  // 表示.txt
  src.write("\xe3\x82\xbd/a.txt", "so");                  // ソ/a.txt
  std::string cmd = tool + " create --other stored " + src.path() + " " + game.path() + "/arc.kva";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  ResourceGame g;
  g.write("arc.kva", read_whole_file(game.path() + "/arc.kva").value());
  g.e().archive.enabled = true;
  EXPECT_EQ(produced_bytes(g.e(), "\x95\\\x8e\xa6.txt"), "hyouji");
  EXPECT_EQ(produced_bytes(g.e(), "\x83\\\\a.txt"), "so");
  cmd = tool + " extract " + game.path() + "/arc.kva " + out.path();
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  EXPECT_EQ(read_whole_file(out.path() + "/\xe8\xa1\xa8\xe7\xa4\xba.txt"), "hyouji");
  EXPECT_EQ(read_whole_file(out.path() + "/\xe3\x82\xbd/a.txt"), "so");

  TempDir bad;
  bad.write("\xf0\x9f\x98\x80.txt", "x");  // an emoji: not in code page 932
  const std::string err = out.path() + "/err.txt";
  cmd = tool + " create " + bad.path() + " " + game.path() + "/bad.kva 2>" + err;
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_NE(read_whole_file(err).value_or("").find("\xf0\x9f\x98\x80.txt"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(game.path() + "/bad.kva"));
}

}  // namespace
}  // namespace kv::test
