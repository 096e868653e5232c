// What names the window and the running game: the caption before the script sets one, and the lock
// that keeps one copy of a game running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/single_instance.h"
#include "support/harness.h"

namespace kv::test {
namespace {

TEST(WindowIdentity, CaptionIsTheGameIdOrTheFolderNameUntilTheScriptSetsOne) {
  struct Case {
    std::string head, body;
    bool folder;  // expect the game folder's name
    std::string caption;
  } cases[] = {
      {"", "", true, ""},
      {";gameid Moon Letters\n", "", false, "Moon Letters"},
      {";gameid Moon Letters\n", "caption \"Tsuki\"\n", false, "Tsuki"},
  };
  for (const auto& c : cases) {
    auto r = run_script(c.head + "*define\ngame\n*start\n" + c.body + "end\n");
    ASSERT_TRUE(r.ok()) << describe(r);
    std::string want = c.folder ? std::filesystem::path(r.dir->path()).filename().string() : c.caption;
    EXPECT_EQ(r.engine->platform.caption(), want) << c.head << c.body;
    EXPECT_FALSE(r.engine->platform.caption().empty());
  }
}

TEST(WindowIdentity, TheLockIsKeyedByTheGameFoldersFullPath) {
  TempDir runtime, a, b;
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  // Every way of naming a folder finds the same lock; another folder has its own.
  EXPECT_EQ(single_instance_lock_path(a.path()), single_instance_lock_path(a.path() + "/./"));
  EXPECT_NE(single_instance_lock_path(a.path()), single_instance_lock_path(b.path()));
  EXPECT_EQ(std::filesystem::path(single_instance_lock_path(a.path())).parent_path(), std::filesystem::path(runtime.path()));
  // The same game twice is refused; a different game runs beside it.
  EXPECT_TRUE(acquire_single_instance(a.path()));
  EXPECT_FALSE(acquire_single_instance(a.path() + "/"));
  EXPECT_TRUE(acquire_single_instance(b.path()));
  if (old) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace kv::test
