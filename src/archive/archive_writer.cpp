/*
 * Builds an archive body in the layout that parse_table reads, and decodes single entries from
 * such a body. build_archive first encodes every entry so that the table size is known. It then
 * writes the zero prefix, the header, the records and the stored data, in that order. Each
 * record's offset counts from the start of the data.
 */
#include "archive/archive_writer.h"

#include <algorithm>

#include "archive/lzss.h"
#include "archive/spb.h"
#include "graphics/bmp_file.h"
#include "graphics/image_filters.h"

namespace kv {

namespace {

void put_be(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::optional<std::string> build_archive(const std::vector<ArchiveInput>& entries, size_t prefix) {
  // The entry count goes into a two-byte field.
  if (entries.size() > 0xFFFF) return std::nullopt;
  std::vector<std::string> stored;
  stored.reserve(entries.size());
  // The header is two bytes of count and four of data start. Each record adds its name, a zero
  // byte and 13 bytes of fields, so one entry named "a.bmp" gives 6 + 5 + 1 + 13 = 25.
  size_t table = 6;
  for (const ArchiveInput& in : entries) {
    if (in.type == 1) {
      Surface s;
      if (!load_bmp_bytes(s, in.data)) return std::nullopt;
      stored.push_back(spb_encode(s.bits == 24 ? s : to_24bit(s)));
    } else if (in.type == 2) {
      stored.push_back(lzss_encode(in.data));
    } else {
      stored.push_back(in.data);
    }
    table += in.name.size() + 1 + 13;
  }
  std::string out(prefix, '\0');
  put_be(out, uint32_t(entries.size()), 2);
  put_be(out, uint32_t(table), 4);
  uint64_t offset = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    out += entries[i].name;
    out += '\0';
    out += char(entries[i].type);
    put_be(out, uint32_t(offset), 4);
    put_be(out, uint32_t(stored[i].size()), 4);
    put_be(out, uint32_t(entries[i].data.size()), 4);
    offset += stored[i].size();
    // Readers add data start to the offset in 32 bits, so that sum must fit.
    if (table + offset > 0xFFFFFFFFu) return std::nullopt;
  }
  for (const std::string& s : stored) out += s;
  return out;
}

std::optional<std::string> decode_entry(std::string_view body, const TableEntry& entry) {
  // substr clamps a stored size that runs past the body.
  if (entry.data_offset > body.size()) return std::nullopt;
  std::string_view stored = body.substr(entry.data_offset, entry.stored_size);
  const auto* in = reinterpret_cast<const uint8_t*>(stored.data());
  if (entry.type == 0) return std::string(stored.substr(0, entry.original_size));
  if (entry.type == 1) {
    Surface s;
    if (!spb_decode(in, stored.size(), s)) return std::nullopt;
    return encode_bmp(s);
  }
  // Any type other than 0 and 1 is decoded as LZSS. The output is capped by what the stored bytes
  // can yield, so a huge original size cannot force a huge allocation.
  std::string out(size_t(std::min<uint64_t>(entry.original_size, lzss_max_output(stored.size()))), '\0');
  size_t n = lzss_decode(in, stored.size(), reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(n);
  return out;
}

}  // namespace kv
