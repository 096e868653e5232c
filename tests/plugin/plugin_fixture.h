// Helpers for plug-in tests: game folders holding built plug-ins, and a handle that keeps a probe
// plug-in loaded after the engine has unloaded it, so its log can be read.
#pragma once
#include <dlfcn.h>

#include <string>

#include "support/harness.h"

namespace kv::test {

// The bytes of a built sample plug-in (plugins/NAME.c) or test plug-in (fixtures/, NAME.so).
std::string sample_plugin(const std::string& name);
std::string fixture_plugin(const std::string& name);

// A game folder: 0.txt and the given files (name -> bytes).
struct PluginGame {
  TempDir dir;
  explicit PluginGame(const std::string& script, const std::map<std::string, std::string>& files = {});
  RunResult run(RunOptions opts = {}) const { return run_game(dir.path(), opts); }
};

// Opens a plug-in of a game folder on the test's own account and reads the probe's log from it.
class ProbeLog {
 public:
  explicit ProbeLog(const std::string& path);
  ~ProbeLog();
  ProbeLog(const ProbeLog&) = delete;
  ProbeLog& operator=(const ProbeLog&) = delete;
  std::string text() const;
  void clear() const;

 private:
  void* handle_ = nullptr;
};

// An engine after an empty game whose folder holds the files; its plug-ins can be used directly.
// `finish` runs the exit sequence (layers finalised, libraries unloaded).
RunResult idle_with(const std::map<std::string, std::string>& files);
void finish(Engine& e);

}  // namespace kv::test
