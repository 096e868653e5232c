#include "persist/global_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/engine.h"
#include "app/pump.h"
#include "app/window_proc.h"
#include "persist/atomic_file.h"
#include "persist/byte_io.h"
#include "persist/save_paths.h"
#include "sound/sound.h"

namespace kv {
namespace {

constexpr const char* kGlobalFile = "gloval.sav";
constexpr const char* kReadHistoryFile = "kidoku.dat";
constexpr const char* kFileLogFile = "Kalvflog.dat";
constexpr const char* kLabelLogFile = "Kalvllog.dat";
// A chosen automatic-mode wait of 0 is stored as this, since 0 means "keep the script's value".
constexpr int32_t kAutoTimeZero = 99999;

bool write_in_save_folder(Engine& e, const char* file, std::string_view bytes) {
  const std::string path = save_path(e, file);
  return make_folders_for(path) && write_file_atomic(path, bytes, &e.persist.saves.write_fault);
}

void write_read_history(Engine& e) {
  const auto& flags = e.script.read_flags;
  if (!flags.empty())
    write_in_save_folder(e, kReadHistoryFile, std::string_view(reinterpret_cast<const char*>(flags.data()), flags.size()));
}

void write_logs(Engine& e) {
  if (e.persist.saves.file_log_on) write_in_save_folder(e, kFileLogFile, encode_log(e.script.file_log));
  if (e.persist.saves.label_log_on) write_in_save_folder(e, kLabelLogFile, encode_log(e.script.label_log));
}

EnvData current_env(Engine& e) {
  EnvData env = e.persist.env;  // what this engine does not hold itself comes back as it was read
  env.fullscreen = e.platform.fullscreen();
  env.sound_on = e.app.menu.sound_on;
  env.text_speed = e.app.menu.text_speed_choice;
  env.click_page = e.app.menu.page_display;
  env.font_face = e.text.selected_face;
  env.cd_on = e.app.menu.cd_on;
  env.cd_drive = sound_cd_drive(e);
  env.ducking = sound_ducking_mode(e);
  const SoundVolumes v = sound_volumes(e);
  env.voice_att = 100 - v.voice;
  env.effect_att = 100 - v.effect;
  env.music_att = 100 - v.music;
  env.read_skip = e.app.menu.read_skip;
  env.save_dir = e.persist.saves.save_dir;
  env.auto_time = e.text.auto_time == 0 ? kAutoTimeZero : e.text.auto_time;
  return env;
}

}  // namespace

// ---- global variables ---------------------------------------------------------------------------

std::string encode_global_variables(const Engine& e) {
  std::string out;
  ByteWriter w(out);
  for (int i = std::clamp(e.vars.border, 0, kFileVarCount); i < kFileVarCount; ++i) {
    w.i32(e.vars.num[size_t(i)]);
    w.str(e.vars.str[size_t(i)]);
  }
  // The variables from 4096 up follow, as far as the last one in use, so a game that never uses
  // them writes the file it always did.
  int last = kVarCount - 1;
  while (last >= kFileVarCount && e.vars.num[size_t(last)] == 0 && e.vars.str[size_t(last)].empty()) --last;
  for (int i = kFileVarCount; i <= last; ++i) {
    w.i32(e.vars.num[size_t(i)]);
    w.str(e.vars.str[size_t(i)]);
  }
  return out;
}

void decode_global_variables(Engine& e, std::string_view bytes) {
  ByteReader r(bytes);
  for (int i = std::clamp(e.vars.border, 0, kFileVarCount); i < kVarCount; ++i) {
    const bool have = r.remaining() > 0;
    e.vars.num[size_t(i)] = have ? r.i32() : 0;
    e.vars.str[size_t(i)] = have ? r.str() : std::string();
  }
}

void read_global_variables(Engine& e) {
  std::string bytes;
  if (!read_file_bytes(save_path(e, kGlobalFile), bytes)) bytes.clear();
  decode_global_variables(e, bytes);
}

// ---- envdata ------------------------------------------------------------------------------------

std::string encode_env(const EnvData& env) {
  std::string out;
  ByteWriter w(out);
  w.i32(env.fullscreen);
  w.i32(env.sound_on);
  w.i32(env.text_speed);
  w.i32(env.click_page);
  w.str(env.font_face);
  w.i32(env.cd_on);
  w.str(env.cd_drive);
  w.i32(env.voice_att);
  w.i32(env.effect_att);
  w.i32(env.music_att);
  w.i32(env.read_skip);
  w.i32(env.ducking);
  w.str(env.save_dir);
  w.i32(env.auto_time);
  return out;
}

EnvData decode_env(std::string_view bytes) {
  ByteReader r(bytes);
  EnvData env;
  env.fullscreen = r.i32();
  env.sound_on = r.i32();
  env.text_speed = r.i32();
  env.click_page = r.i32();
  env.font_face = r.str();
  env.cd_on = r.i32();
  env.cd_drive = r.str();
  env.voice_att = r.i32();
  env.effect_att = r.i32();
  env.music_att = r.i32();
  env.read_skip = r.i32();
  env.ducking = r.i32();
  env.save_dir = r.str();
  env.auto_time = r.i32();
  return env;
}

namespace {

// Names the engine stores (a font face, a CD drive, a save folder) are short and printable.
bool plausible_name(const std::string& s) {
  if (s.size() > 255) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool plausible_env(const EnvData& env) {
  const auto flag = [](int32_t v) { return v == 0 || v == 1; };
  const auto att = [](int32_t v) { return v >= 0 && v <= 100; };
  return flag(env.fullscreen) && flag(env.sound_on) && env.text_speed >= 0 && env.text_speed <= 2 &&
         flag(env.click_page) && flag(env.cd_on) && att(env.voice_att) && att(env.effect_att) &&
         att(env.music_att) && flag(env.read_skip) && plausible_name(env.font_face) &&
         plausible_name(env.cd_drive) && plausible_name(env.save_dir);
}

}  // namespace

bool read_env(const std::string& path, EnvData& env, bool report) {
  std::string bytes;
  if (!read_file_bytes(path, bytes)) return false;
  env = decode_env(bytes);
  if (plausible_env(env)) return true;
  if (report) std::fprintf(stderr, "kalvoret: %s is damaged; the default settings are used\n", path.c_str());
  env = EnvData();
  return false;
}

void env_preread(Engine& e) {
  // `definereset` rereads the global variables, the read history and the logs: what changed since
  // they were last written is written first, so that restarting the definitions loses none of it
  // (a player who skipped through the game and went back to the title kept nothing of it read).
  write_read_history(e);
  write_logs(e);
  if (e.persist.saves.global_on) write_in_save_folder(e, kGlobalFile, encode_global_variables(e));
  EnvData env;
  if (read_env(env_path(e), env)) e.persist.saves.save_dir = env.save_dir;
  // Nothing of the engine's is being written at the start of a pass: temporaries are leftovers.
  clear_stale_temporaries(e);
}

void env_apply(Engine& e) {
  EnvData env;
  // The pre-read of this pass already reported a damaged file.
  if (!read_env(env_path(e), env, false)) return;
  e.persist.env = env;
  const auto clamp_att = [](int32_t a) { return 100 - std::clamp(a, 0, 100); };
  sound_set_volumes(e, SoundVolumes{clamp_att(env.music_att), clamp_att(env.effect_att), clamp_att(env.voice_att)});
  if (!env.cd_drive.empty()) sound_set_cd_drive(e, env.cd_drive);
  sound_set_ducking_mode(e, env.ducking);
  e.persist.saves.save_dir = env.save_dir;
  if (env.auto_time == kAutoTimeZero) e.text.auto_time = 0;
  else if (env.auto_time != 0) e.text.auto_time = env.auto_time;
  if (!env.font_face.empty()) {
    e.text.selected_face = env.font_face;
    e.text.page_face = env.font_face;
  }
  // The menus and their check marks follow through their own commands.
  auto post = [&](int id) { e.platform.queue().post({platform::MsgId::Command, id, 0, 0}); };
  if (env.fullscreen) post(kCmdFullScreen);
  if (env.sound_on == 0) post(kCmdSoundOff);
  if (env.cd_on == 0) post(kCmdCdOff);
  if (env.read_skip == 0) post(kCmdReadSkipOff);
  if (env.click_page) post(kCmdPageDisplayOn);
  if (env.text_speed >= 0 && env.text_speed <= 2) post(kCmdSpeedSlow + env.text_speed);
  for (int k = 0; k < 100; ++k) {
    e.platform.sleep_ms(2);
    pump_once(e);
  }
}

// ---- read history -------------------------------------------------------------------------------

void start_read_history(Engine& e) {
  auto& flags = e.script.read_flags;
  flags.assign(e.script.buffer.size() / 8, 0);
  std::string bytes;
  if (read_file_bytes(save_path(e, kReadHistoryFile), bytes))
    std::copy_n(bytes.begin(), std::min(bytes.size(), flags.size()), flags.begin());
}

// ---- logs ---------------------------------------------------------------------------------------

std::string encode_log(const NameLog& log) {
  std::string out = std::to_string(log.names.size());
  out += '\n';
  for (const std::string& n : log.names) {
    out += '"';
    for (char c : n) out += char(uint8_t(c) ^ kLogKey);
    out += '"';
  }
  return out;
}

void decode_log(std::string_view bytes, NameLog& log) {
  log.clear();
  size_t p = 0;
  long count = 0;
  while (p < bytes.size() && bytes[p] >= '0' && bytes[p] <= '9' && count <= long(kMaxLoggedNames))
    count = count * 10 + (bytes[p++] - '0');
  count = std::min(count, long(kMaxLoggedNames));
  for (long k = 0; k < count; ++k) {
    size_t open = bytes.find('"', p);
    if (open == std::string_view::npos) break;
    size_t close = bytes.find('"', open + 1);
    if (close == std::string_view::npos) break;
    std::string name(bytes.substr(open + 1, std::min(close - open - 1, kLogEntryBytes)));
    for (char& c : name) c = char(uint8_t(c) ^ kLogKey);
    // Entries are stored normalised; adding keeps the order and drops repeats.
    if (log.set.insert(name).second) log.names.push_back(std::move(name));
    p = close + 1;
  }
}

void load_logs(Engine& e) {
  std::string bytes;
  if (e.persist.saves.file_log_on && read_file_bytes(save_path(e, kFileLogFile), bytes))
    decode_log(bytes, e.script.file_log);
  if (e.persist.saves.label_log_on && read_file_bytes(save_path(e, kLabelLogFile), bytes))
    decode_log(bytes, e.script.label_log);
}

// ---- global save --------------------------------------------------------------------------------

void save_global_files(Engine& e) {
  write_read_history(e);
  if (e.persist.saves.global_on) write_in_save_folder(e, kGlobalFile, encode_global_variables(e));
  const std::string env = env_path(e);
  if (make_folders_for(env)) write_file_atomic(env, encode_env(current_env(e)), &e.persist.saves.write_fault);
  write_logs(e);
}

}  // namespace kv
