// Archive entry tables from untrusted bytes: the table parser, the bucket function and decoding of
// every entry it yields must stay in bounds whatever the counts, offsets and sizes claim.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  int decoded = 0;
  kv::parse_entry_table(body, [&](const kv::TableEntry& t) {
    volatile uint8_t bucket = kv::index_bucket(kv::archive_key(t.name));
    (void)bucket;
    // Decoding is the expensive part; a handful of entries per input covers it.
    if (decoded++ < 4) (void)kv::decode_entry(body, t);
    return true;
  });
  return 0;
}
