// Script file commands over the game's archives: names that are not on disk are found in `arc.kva`
// while archives are in use, and `noloaderror` reaches the image loader.
#include <gtest/gtest.h>

#include "archive/archive_writer.h"
#include "script_test_util.h"

namespace kv::test {
namespace {

RunOptions with_archive() {
  RunOptions o;
  auto arc = build_archive({{"data\\note.txt", 0, "hello"},
                            {"table.csv", 2, "7,abc\n8,def\n"},
                            {"LOOSE.TXT", 0, "from the archive"}});
  EXPECT_TRUE(arc);
  o.files["arc.kva"] = arc.value_or("");
  o.files["loose.txt"] = "from the disk";
  return o;
}

TEST(ArchiveFiles, FileCommandsFindArchiveEntries) {
  auto r = run_script(
      "*define\nkva\ngame\n*start\n"
      "fileexist %0,\"data\\note.txt\"\n"
      "fileexist %1,\"DATA/NOTE.TXT\"\n"
      "fileexist %2,\"data\\missing.txt\"\n"
      "readfile $0,\"Data\\Note.txt\"\n"
      "readfile $1,\"loose.txt\"\n"
      "csvopen \"table.csv\",\"r\"\ncsvread %3,$2\ncsvread %4,$3\ncsvclose\n"
      // Read twice: the extracted copy was removed after the first read and is made again.
      "readfile $4,\"data\\note.txt\"\n"
      "end\n",
      with_archive());
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 1);
  EXPECT_EQ(r.num(1), 1);
  EXPECT_EQ(r.num(2), 0);
  EXPECT_EQ(r.str(0), "hello");
  EXPECT_EQ(r.str(1), "from the disk");  // a loose file comes before the archive
  EXPECT_EQ(r.num(3), 7);
  EXPECT_EQ(r.str(2), "abc");
  EXPECT_EQ(r.num(4), 8);
  EXPECT_EQ(r.str(3), "def");
  EXPECT_EQ(r.str(4), "hello");
}

TEST(ArchiveFiles, ArchivesAreIgnoredUntilEnabled) {
  auto r = run_script(game_body("fileexist %0,\"data\\note.txt\"\nreadfile $0,\"data\\note.txt\""), with_archive());
  ASSERT_TRUE(r.ok()) << describe(r);
  EXPECT_EQ(r.num(0), 0);
  EXPECT_EQ(r.str(0), "");
}

TEST(ArchiveFiles, NoLoadErrorSkipsMissingPictures) {
  auto plain = run_script(game_body("lsp 1,\"missing.bmp\",0,0"));
  ASSERT_TRUE(plain.error) << "a missing picture is a load error without noloaderror";
  EXPECT_EQ(plain.error->title, "ロードエラー");
  auto quiet = run_script("*define\nnoloaderror\ngame\n*start\nlsp 1,\"missing.bmp\",0,0\nend\n");
  EXPECT_TRUE(quiet.ok()) << describe(quiet);
  EXPECT_TRUE(quiet.engine->script.modes.noloaderror);
}

}  // namespace
}  // namespace kv::test
