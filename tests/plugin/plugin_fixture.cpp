/*
 * Built plug-ins are read from the build's sample and fixture directories, and a game folder gets
 * the script as 0.txt beside the given files. ProbeLog holds its own dlopen reference to a plug-in
 * and calls its exported probe functions through it.
 */
#include "plugin/plugin_fixture.h"

#include <stdexcept>

#include "app/startup.h"
#include "archive/file_resolver.h"

namespace kv::test {

namespace {

// An absent file throws with its path, so a test stops there instead of running with empty plug-in
// bytes.
std::string read_or_throw(const std::string& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) throw std::runtime_error("missing built plug-in " + path);
  return *bytes;
}

}  // namespace

std::string sample_plugin(const std::string& name) { return read_or_throw(std::string(KV_PLUGIN_DIR) + "/" + name + ".so"); }

std::string fixture_plugin(const std::string& name) {
  return read_or_throw(std::string(KV_PLUGIN_FIXTURE_DIR) + "/" + name + ".so");
}

PluginGame::PluginGame(const std::string& script, const std::map<std::string, std::string>& files) {
  dir.write("0.txt", script);
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
}

ProbeLog::ProbeLog(const std::string& path) {
  // RTLD_LOCAL keeps the probe's symbols out of the global namespace, so they cannot clash with
  // the engine's own load of the library.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot open probe: ") + ::dlerror());
}

ProbeLog::~ProbeLog() {
  if (handle_) ::dlclose(handle_);
}

std::string ProbeLog::text() const {
  auto fn = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "probe_log"));
  return fn ? fn() : "";
}

void ProbeLog::clear() const {
  if (auto fn = reinterpret_cast<void (*)()>(::dlsym(handle_, "probe_clear"))) fn();
}

RunResult idle_with(const std::map<std::string, std::string>& files) {
  RunOptions o;
  o.files = files;
  return run_script(game_body(""), o);
}

void finish(Engine& e) { exit_sequence(e); }

}  // namespace kv::test
