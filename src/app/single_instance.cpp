#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kv {

std::string single_instance_lock_path(const std::string& game_dir) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::canonical(game_dir.empty() ? "." : game_dir, ec);
  std::string key = ec ? std::filesystem::absolute(game_dir, ec).lexically_normal().string() : dir.string();
  // FNV-1a over the path's bytes: a short file name for any path length.
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  char name[48];
  std::snprintf(name, sizeof name, "/kalvoret-%016llx.lock", static_cast<unsigned long long>(h));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return std::string(runtime && *runtime ? runtime : "/tmp") + name;
}

bool acquire_single_instance(const std::string& game_dir) {
  std::string path = single_instance_lock_path(game_dir);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock file possible: do not keep the player from playing
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  return true;  // the descriptor stays open, holding the lock, until exit
}

}  // namespace kv
