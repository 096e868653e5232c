// The resolver: script names with '\' and any case find files stored with '/' and other case, in the
// raw code-page bytes or their UTF-8 form.
#include <gtest/gtest.h>

#include "archive/file_resolver.h"
#include "archive/produce_file.h"
#include "archive/resource_fixture.h"

namespace kv::test {
namespace {

TEST(FileResolver, FoldsCaseAndSeparatorsPerComponent) {
  ResourceGame g;
  const std::string left = g.write("bmp/efe/Left.BMP", "L");
  g.write("Voice/a.wav", "V");
  struct Case {
    const char* name;
    std::optional<std::string> expect;
  } cases[] = {
      {"BMP\\Efe\\left.bmp", left},
      {"bmp/efe/Left.BMP", left},
      {"bmp\\EFE/LEFT.bmp", left},
      {"bmp\\efe", std::nullopt},  // a folder is not a file
      {"bmp\\efe\\right.bmp", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_game_file(g.e(), c.name), c.expect) << c.name;
}

TEST(FileResolver, TriesTheUtf8FormOfCodePageBytes) {
  ResourceGame g;
  // "背景" in UTF-8 on disk; the script names it in Shift_JIS.
  const std::string on_disk = g.write("\xE8\x83\x8C\xE6\x99\xAF/A.bmp", "x");
  EXPECT_EQ(resolve_game_file(g.e(), "\x94\x77\x8C\x69\\a.BMP"), on_disk);
}

// Shift_JIS characters whose second byte is 0x5C (the byte of '\\') are part of the name, not a
// separator: the resolver, the write path and the last component all keep them whole.
TEST(FileResolver, TrailBytesThatLookLikeSeparatorsStayInTheName) {
  ResourceGame g;
  struct Case {
    const char* script;  // the name as the script gives it (code page 932)
    const char* disk;    // the file on disk (UTF-8)
    const char* last;    // the last component
  } cases[] = {
      {"\x95\\\x8e\xa6.txt", "\xe8\xa1\xa8\xe7\xa4\xba.txt", "\x95\\\x8e\xa6.txt"},  // 表示.txt
      {"\x83\\\\a.txt", "\xe3\x82\xbd/a.txt", "a.txt"},                                // ソ\a.txt
      {"\x94\\/\x97\\.bmp", "\xe8\x83\xbd/\xe4\xba\x88.bmp", "\x97\\.bmp"},            // 能/予.bmp
      {"dir\\\x83\\", "dir/\xe3\x82\xbd", "\x83\\"},                                   // dir\ソ
  };
  for (const Case& c : cases) {
    const std::string on_disk = g.write(c.disk, "x");
    EXPECT_EQ(resolve_game_file(g.e(), c.script), on_disk) << c.disk;
    EXPECT_EQ(game_path_for_write(g.e(), c.script), on_disk) << c.disk;
    EXPECT_EQ(last_component(c.script, g.e().codepage), c.last) << c.disk;
  }
}

TEST(FileResolver, SeesFilesCreatedAfterTheListingWasCached) {
  ResourceGame g;
  g.write("pics/a.bmp", "a");
  EXPECT_FALSE(resolve_game_file(g.e(), "PICS\\B.BMP"));
  const std::string b = g.write("pics/b.bmp", "b");
  EXPECT_EQ(resolve_game_file(g.e(), "PICS\\B.BMP"), b);
}

TEST(FileResolver, WritePathReusesExistingSpelling) {
  ResourceGame g;
  g.write("Save/old.dat", "x");
  EXPECT_EQ(game_path_for_write(g.e(), "save\\OLD.DAT"), g.dir.path() + "/Save/old.dat");
  EXPECT_EQ(game_path_for_write(g.e(), "save\\new.dat"), g.dir.path() + "/Save/new.dat");
  EXPECT_EQ(game_path_for_write(g.e(), "none\\new.dat"), g.dir.path() + "/none/new.dat");
}

}  // namespace
}  // namespace kv::test
