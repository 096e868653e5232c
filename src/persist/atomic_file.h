// Crash-safe file writes: the bytes go to a temporary file in the same folder, are flushed to the
// disk and then renamed over the old file (and the folder entry is flushed too), so that a crash at
// any moment leaves either the whole old file or the whole new one.
//
// What the player set up around a file is kept: a file whose write permission is off is left alone
// (the write fails), a symbolic link is written through (the link stays and its target gets the new
// bytes), and a replaced file keeps its permission bits.
#pragma once
#include <string>
#include <string_view>

namespace kv {

// The steps of a write, in order; a test can stop the writer at any of them as a crash would.
enum class WriteStep : int {
  kCreateTemp = 0,
  kWriteHalf,   // half of the bytes are in the temporary file
  kWriteAll,    // all of them
  kSyncFile,
  kClose,
  kRename,
  kSyncFolder,
  kCount,
};

struct WriteFault {
  int stop_at = -1;  // a WriteStep: the writer stops just before it, leaving what a crash leaves
};

// Writes `bytes` as `path`. Returns false when the file could not be written or is protected; the
// old file, if any, is then untouched. The folder must exist.
bool write_file_atomic(const std::string& path, std::string_view bytes, const WriteFault* fault = nullptr);

// The file a write of `path` replaces: `path` itself, or the end of its chain of symbolic links
// (which need not exist yet). Empty when the chain loops or is too long.
std::string write_target(const std::string& path);

// Whether an existing file may be replaced: the user can write it and it has a write permission bit
// at all. The second test is what protects a file whose write bits the player removed even from
// the superuser, who may write anything; for everybody else it follows from the first.
bool may_replace(const std::string& path);

// Removes what killed writes left in `folder`: temporary files named as this writer names them for
// the files `is_own_file` accepts. Returns how many were removed.
int remove_stale_temporaries(const std::string& folder, bool (*is_own_file)(std::string_view name));

// The whole file, or nothing when it cannot be read.
bool read_file_bytes(const std::string& path, std::string& out);

}  // namespace kv
