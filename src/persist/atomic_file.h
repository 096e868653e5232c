// Crash-safe file writes: the bytes go to a temporary file in the same folder, are flushed to the
// disk and then renamed over the old file (and the folder entry is flushed too), so that a crash at
// any moment leaves either the whole old file or the whole new one.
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

// Writes `bytes` as `path`. Returns false when the file could not be written; the old file, if any,
// is then untouched. The folder must exist.
bool write_file_atomic(const std::string& path, std::string_view bytes, const WriteFault* fault = nullptr);

// The whole file, or nothing when it cannot be read.
bool read_file_bytes(const std::string& path, std::string& out);

}  // namespace kv
