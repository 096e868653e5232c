// Test harness: runs a script text or a game folder in a fresh headless engine with scripted input,
// then hands back the engine (its state after the run) and the script error it raised, if any.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "script/error_report.h"

namespace kv::test {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(TempDir&& o) noexcept : path_(std::move(o.path_)) { o.path_.clear(); }
  TempDir(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (folders created as needed) and returns its path.
  std::string write(const std::string& name, const std::string& bytes) const;
  static void write_at(const std::string& path, const std::string& bytes);

 private:
  std::string path_;
};

struct RunOptions {
  std::string input;               // input file text ("at T EVENT" lines)
  uint32_t exit_after_ms = 600000; // a run that never ends stops here (virtual time)
  uint32_t autoclick_ms = 0;
  int codepage = 932;
  std::map<std::string, std::string> files;  // more files for the game folder
  // Called with the fresh engine before it runs: tests change settings or set a poll probe here.
  std::function<void(Engine&)> before_run;
  // Makes the platform for the run; the headless backend when unset.
  std::function<std::unique_ptr<platform::Platform>()> make_platform;
};

struct RunResult {
  std::unique_ptr<TempDir> dir;  // the game folder (for run_script)
  std::unique_ptr<Engine> engine;
  int status = 0;
  std::optional<ScriptError> error;

  bool ok() const { return status == 0 && !error; }
  const std::vector<std::string>& boxes() const { return engine->platform.shown_boxes(); }
  int32_t num(int n) const { return engine->vars.num[size_t(n)]; }
  const std::string& str(int n) const { return engine->vars.str[size_t(n)]; }
};

// The script text becomes 0.txt of a fresh game folder.
RunResult run_script(const std::string& script, const RunOptions& opts = {});
// Runs an existing game folder.
RunResult run_game(const std::string& dir, const RunOptions& opts = {});
// Sets `before_run` so that 0.txt is replaced by `script` at the first poll after the game's script
// was loaded: a script that waits once and then runs `definereset` reads the new text.
void replace_script_while_running(RunOptions& opts, std::string script);
// A script whose define block is empty and whose *start runs `body` and then `end`.
std::string game_body(const std::string& body);

// Prints a run's error for a failed expectation.
std::string describe(const RunResult& r);
// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace kv::test
