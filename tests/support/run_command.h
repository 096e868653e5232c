// Runs a shell command line and collects what it prints and its exit status, for the tests that
// start the engine's own binary.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace kv::test {

struct CommandRun {
  int status = -1;  // the exit status, -1 when the command could not start or did not exit
  std::string out;  // what the command line sends to its standard output
};

inline CommandRun run_command(const std::string& cmd) {
  CommandRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace kv::test
