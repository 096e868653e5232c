/*
 * Runs scripts in a fresh headless engine for tests. run_script writes the text as 0.txt, plus any
 * extra files, into a TempDir and hands the folder to run_game. run_game builds the Options and a
 * platform holding the parsed input, prepares the folders, calls before_run and runs the engine.
 * The RunResult owns both the engine and the folder, so files the run wrote stay readable until
 * the result is dropped.
 */
#include "support/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/startup.h"
#include "platform/input_script.h"

namespace kv::test {
namespace fs = std::filesystem;

// mkdtemp rewrites the six X's in place, so the template is copied into a writable buffer with a
// closing zero byte; on failure the constructor throws rather than keep an empty path.
TempDir::TempDir() {
  std::string templ = (fs::temp_directory_path() / "kvtest-XXXXXX").string();
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  // A moved-from TempDir has an empty path and removes nothing; remove_all reports through ec, so
  // a failed removal never throws from the destructor.
  if (path_.empty()) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
  fs::path p = fs::path(path_) / name;
  write_at(p.string(), bytes);
  return p.string();
}

void TempDir::write_at(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

RunResult run_game(const std::string& dir, const RunOptions& opts) {
  RunResult r;
  Options o;
  o.headless = true;
  o.single_instance = false;
  o.exit_after_ms = opts.exit_after_ms;
  o.autoclick_ms = opts.autoclick_ms;
  o.codepage = opts.codepage;
  o.game_dir = dir;
  auto platform = opts.make_platform ? opts.make_platform() : platform::make_headless_platform();
  platform->set_input_script(platform::parse_input_script(opts.input));
  r.engine = std::make_unique<Engine>(std::move(platform), o);
  std::string err = prepare_folders(*r.engine, dir);
  if (!err.empty()) throw std::runtime_error(err);
  if (opts.before_run) opts.before_run(*r.engine);
  r.status = run_engine(*r.engine, &r.error);
  return r;
}

RunResult run_script(const std::string& script, const RunOptions& opts) {
  auto dir = std::make_unique<TempDir>();
  dir->write("0.txt", script);
  for (const auto& [name, bytes] : opts.files) dir->write(name, bytes);
  RunResult r = run_game(dir->path(), opts);
  // The folder moves in only after the run, since run_game takes just its path.
  r.dir = std::move(dir);
  return r;
}

void replace_script_while_running(RunOptions& opts, std::string script) {
  opts.before_run = [script = std::move(script)](Engine& e) {
    e.platform.set_poll_probe([&e, script, done = false](uint32_t) mutable {
      if (done || e.script.buffer.empty()) return;
      TempDir::write_at(e.app.program_dir + "0.txt", script);
      done = true;
    });
  };
}

std::string game_body(const std::string& body) { return "*define\ngame\n*start\n" + body + "\nend\n"; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string describe(const RunResult& r) {
  if (r.error) return "[" + r.error->title + "] " + r.error->report();
  return "status " + std::to_string(r.status);
}

}  // namespace kv::test
