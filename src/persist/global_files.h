// The files that outlive a game: the global variables (gloval.sav), the player's settings
// (envdata), the read history (kidoku.dat) and the logs of pictures and labels reached
// (Kalvflog.dat, Kalvllog.dat). Every write is crash-safe (see atomic_file.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "persist/save_state.h"
#include "script/name_log.h"

namespace kv {

struct Engine;

// The key every log entry byte is combined with (XOR).
constexpr uint8_t kLogKey = 0x5A;
constexpr size_t kLogEntryBytes = 511;

// Global save: the read history (when kept), the global variables (after `globalon`), the settings
// and each log whose recording is on.
void save_global_files(Engine& e);

// gloval.sav: the variables from the border up; read at every initialisation pass.
std::string encode_global_variables(const Engine& e);
void decode_global_variables(Engine& e, std::string_view bytes);
void read_global_variables(Engine& e);

// envdata (the fields are in save_state.h).
std::string encode_env(const EnvData& env);
EnvData decode_env(std::string_view bytes);
// Reads envdata as a whole: false (and a note on stderr) when its fields hold values the engine never
// writes, as a damaged or foreign file does; nothing of such a file is used. A short file is fine:
// its missing fields read as 0 or empty.
bool read_env(const std::string& path, EnvData& env, bool report = true);
// Start of every initialisation pass: only the save folder is taken.
void env_preread(Engine& e);
// After the define block: the settings are applied.
void env_apply(Engine& e);

// The read history map from kidoku.dat (`kidokuskip`).
void start_read_history(Engine& e);

// The logs' file format: the count in decimal, a line feed, then each entry quoted and XOR-keyed.
std::string encode_log(const NameLog& log);
void decode_log(std::string_view bytes, NameLog& log);
// After the define block: the logs whose recording is on are read from their files.
void load_logs(Engine& e);

}  // namespace kv
