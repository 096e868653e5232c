#include "persist/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>

namespace kv {
namespace {

// Temporary files are "<name>.tmp-XXXXXX" beside the file they replace; earlier versions used
// "<name>.tmp". Both are recognised when stale ones are cleared.
constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kTempSuffix = 6;
constexpr int kMaxLinkHops = 40;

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

// Creates a new temporary file beside `target` (never opening one that exists, so a name someone
// else planted cannot redirect the write). Returns the descriptor and sets `name`.
int create_temp(const std::string& target, std::string& name) {
  static std::atomic<uint32_t> counter{0};
  static const char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  uint32_t seed = uint32_t(::getpid()) * 2654435761u ^ uint32_t(std::time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t v = seed ^ (counter.fetch_add(1) * 40503u + uint32_t(attempt) * 97u);
    std::string suffix(kTempSuffix, 'a');
    for (char& c : suffix) {
      c = kDigits[v % 36];
      v = v / 36 + 0x9E3779B9u * uint32_t(attempt + 1);
    }
    name = target + std::string(kTempMark) + "-" + suffix;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool is_temp_suffix(std::string_view s) {
  if (s.empty()) return true;  // the older fixed name
  if (s.size() != kTempSuffix + 1 || s[0] != '-') return false;
  for (char c : s.substr(1))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

std::string write_target(const std::string& path) {
  std::string p = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string link(buf, size_t(n));
    // A relative link is relative to the folder holding it.
    p = link[0] == '/' ? link : folder_of(p) + "/" + link;
  }
  return {};
}

bool may_replace(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

bool write_file_atomic(const std::string& path, std::string_view bytes, const WriteFault* fault) {
  auto stop = [&](WriteStep s) { return fault && fault->stop_at == int(s); };
  // A link is written through: its target is the file replaced, and the temporary file lies beside
  // it, since a rename only replaces within one file system.
  const std::string target = write_target(path);
  if (target.empty() || !may_replace(target)) return false;
  if (stop(WriteStep::kCreateTemp)) return false;
  std::string temp;
  int fd = create_temp(target, temp);
  if (fd < 0) return false;
  auto fail = [&] {
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  // A replaced file keeps the permissions the player gave it.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 0777) != 0) return fail();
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
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  if (stop(WriteStep::kSyncFolder)) return true;
  // The rename is only durable once the folder's entry is on the disk.
  int dfd = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int remove_stale_temporaries(const std::string& folder, bool (*is_own_file)(std::string_view name)) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* ent = ::readdir(dir)) {
    const std::string_view name = ent->d_name;
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) continue;
    if (!is_temp_suffix(name.substr(mark + kTempMark.size())) || !is_own_file(name.substr(0, mark))) continue;
    const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + std::string(name);
    struct stat st {};
    // Only plain files: a folder or link of that name is not something this writer made.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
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
