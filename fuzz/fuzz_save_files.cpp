// The readers of the player's files on arbitrary bytes: a saved game (with a border and array sizes
// taken from the input), the global variables, the environment and the logs. None may crash, hang or
// read outside its input; a saved game read back and written again must read back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/global_files.h"
#include "persist/save_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t border = int32_t(data[0]) * 16;
  const std::vector<size_t> arrays{size_t(data[1] % 64), 3};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const kv::SaveData d = kv::decode_save(bytes, border, arrays);
  if (d.num.size() != size_t(border) || d.str.size() != size_t(border)) __builtin_trap();
  if (d.stack.size() > 1001) __builtin_trap();
  std::string again;
  kv::encode_snapshot(d, again);
  kv::encode_snapshot_tail(d, again);
  const kv::SaveData e = kv::decode_save(again, border, arrays);
  if (e.num != d.num || e.str != d.str || e.pages != d.pages || e.lines != d.lines || e.colons != d.colons ||
      e.array_data != d.array_data)
    __builtin_trap();

  const kv::EnvData env = kv::decode_env(bytes);
  if (kv::decode_env(kv::encode_env(env)).save_dir != env.save_dir) __builtin_trap();

  kv::NameLog log;
  kv::decode_log(bytes, log);
  if (log.names.size() > kv::kMaxLoggedNames) __builtin_trap();
  kv::NameLog back;
  kv::decode_log(kv::encode_log(log), back);
  if (back.names != log.names) __builtin_trap();
  std::string user;
  kv::find_user_string(bytes, user);
  return 0;
}
