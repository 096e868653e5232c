#include "persist/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace kv {
namespace {

bool write_fully(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool write_file_atomic(const std::string& path, std::string_view bytes, const WriteFault* fault) {
  auto stop = [&](WriteStep s) { return fault && fault->stop_at == int(s); };
  // One fixed temporary name per file: a temporary left by a crash is simply overwritten next time.
  const std::string temp = path + ".tmp";
  if (stop(WriteStep::kCreateTemp)) return false;
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  auto fail = [&] {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  const size_t half = bytes.size() / 2;
  if (stop(WriteStep::kWriteHalf)) {
    ::close(fd);
    return false;
  }
  if (!write_fully(fd, bytes.data(), half)) return fail();
  if (stop(WriteStep::kWriteAll)) {
    ::close(fd);
    return false;
  }
  if (!write_fully(fd, bytes.data() + half, bytes.size() - half)) return fail();
  if (stop(WriteStep::kSyncFile)) {
    ::close(fd);
    return false;
  }
  if (::fsync(fd) != 0) return fail();
  if (stop(WriteStep::kClose)) {
    ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (stop(WriteStep::kRename)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (stop(WriteStep::kSyncFolder)) return true;
  // The rename is only durable once the folder's entry is on the disk.
  int dfd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool read_file_bytes(const std::string& path, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    if (r == 0) break;
    out.append(buf, size_t(r));
  }
  ::close(fd);
  return true;
}

}  // namespace kv
