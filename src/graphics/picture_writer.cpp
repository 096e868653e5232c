#include "graphics/picture_writer.h"

#include <fstream>

#include "graphics/bmp_file.h"

namespace kv {
bool write_bmp_file(const std::string& path, const Surface& s) {
  // A surface without a picture (released, never created) has nothing to write: no file is made.
  if (s.empty()) return false;
  const std::string bytes = encode_bmp(s);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(f);
}

}  // namespace kv
