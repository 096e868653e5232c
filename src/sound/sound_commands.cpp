// Handlers of the sound commands: each reads its arguments and calls a sound operation.
#include <cctype>
#include <cstdlib>

#include "engine/engine.h"
#include "script/error_report.h"
#include "script/readers.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"

namespace kv {

namespace {

// Most entries soundpressplgin accepts before it reports an error.
constexpr size_t kMaxPressPlugins = 50;

// A script volume 0-100 as an attenuation. The value is stored before it is checked, so an
// out-of-range volume is kept when the error ends the game.
int32_t read_volume(Engine& e, const std::function<void(int32_t)>& store) {
  // Example: volume 70 stores attenuation 30. Volume 120 stores -20 and then raises the script
  // error.
  int32_t v = read_number(e);
  store(100 - v);
  if (v < 0 || v > 100) script_error(e, "エラー", "ボリュームは０～１００です。");
  return 100 - v;
}

void set_voice_volume(Engine& e) {
  sound::Mixer& m = sound_mixer(e);
  int32_t a = read_volume(e, [&m](int32_t x) { m.set_voice_attenuation(x); });
  // The voice channel takes the new attenuation at once, not only later sounds.
  m.channel_set_attenuation(sound::kVoiceChannel, a);
}

// sevol sets effect channels 1 to 49. defsevol passes 51, which also covers the two-part music
// channels 50 and 51.
void set_effect_volume(Engine& e, int last_channel) {
  sound::Mixer& m = sound_mixer(e);
  int32_t a = read_volume(e, [&m](int32_t x) { m.set_effect_attenuation(x); });
  for (int ch = 1; ch <= last_channel; ++ch) m.channel_set_attenuation(ch, a);
}

void set_music_volume(Engine& e) {
  sound::Mixer& m = sound_mixer(e);
  int32_t a = read_volume(e, [&m](int32_t x) { m.apply_music_volume(x); });
  // The nominal music attenuation follows the applied one; sound_volumes reports the nominal
  // value.
  m.set_nominal_music_attenuation(m.volumes().music);
  (void)a;
}

// Reads the target numeric variable, with a syntax error naming the command when it is not one. It
// then stores 100 minus the attenuation: attenuation 25 stores 75.
void get_volume(Engine& e, const char* name, int32_t attenuation) {
  std::string msg = std::string(name) + "の第一引数は数字変数です。";
  int32_t n = read_num_target(e, "構文エラー", msg);
  store_num(e, n, 100 - attenuation);
}

std::string read_file_name(Engine& e) { return read_string(e); }

void play_midi_or_cd(Engine& e, bool loop) {
  std::string name = read_file_name(e);
  // A leading '*' names a CD track: "*3" plays track 3. atoi gives 0 when no digits follow.
  if (!name.empty() && name[0] == '*') {
    cd_start_track(e, int32_t(std::atoi(name.c_str() + 1)), loop);
    return;
  }
  midi_play(e, name, loop);
}

void stream_command(Engine& e, bool loop, bool save) {
  std::string name = read_file_name(e);
  music_play(e, name, loop);
  // Set after music_play, which leaves it unchanged. mp3 and bgmonce play once without saving, the
  // save forms play once and save, and mp3loop and bgm loop and save.
  e.sound.music_save = save;
}

int32_t read_channel(Engine& e) { return read_number(e); }

void dwave_command(Engine& e, bool loop, bool load_only) {
  int32_t ch = read_channel(e);
  read_comma(e);
  std::string name = read_file_name(e);
  wave_channel_start(e, ch, name, loop, load_only);
}

}  // namespace

void cmd_voicevol(Engine& e) { set_voice_volume(e); }
void cmd_defvoicevol(Engine& e) { set_voice_volume(e); }
void cmd_sevol(Engine& e) { set_effect_volume(e, 49); }
void cmd_defsevol(Engine& e) { set_effect_volume(e, 51); }
void cmd_mp3vol(Engine& e) { set_music_volume(e); }
void cmd_bgmvol(Engine& e) { set_music_volume(e); }
void cmd_defmp3vol(Engine& e) { set_music_volume(e); }
void cmd_defbgmvol(Engine& e) { set_music_volume(e); }
void cmd_getvoicevol(Engine& e) { get_volume(e, "getvoicevol", sound_mixer(e).volumes().voice); }
void cmd_getsevol(Engine& e) { get_volume(e, "getsevol", sound_mixer(e).volumes().effect); }
void cmd_getmp3vol(Engine& e) { get_volume(e, "getbgmvol", sound_mixer(e).volumes().music); }
void cmd_getbgmvol(Engine& e) { get_volume(e, "getbgmvol", sound_mixer(e).volumes().music); }

void cmd_chvol(Engine& e) {
  int32_t ch = read_channel(e);
  read_comma(e);
  int32_t v = read_number(e);
  // -1 stops the channel. Otherwise the volume becomes 100 - v: 80 gives attenuation 20.
  if (v == -1) {
    wave_channel_stop(e, ch);
    return;
  }
  sound_mixer(e).channel_set_attenuation(ch, 100 - v);
}

void cmd_bgmdownmode(Engine& e) { sound_set_ducking_mode(e, read_number(e)); }
void cmd_delbgmvol(Engine& e) { e.sound.bgm_slider_disabled = true; }
void cmd_mode_wave_demo(Engine& e) { e.sound.effects_during_skip = true; }
void cmd_dsound(Engine&) {}  // the mixer exists from start-up
void cmd_voltest(Engine&) {}

void cmd_play(Engine& e) { play_midi_or_cd(e, true); }
void cmd_playonce(Engine& e) { play_midi_or_cd(e, false); }

void cmd_playstop(Engine& e) {
  // Stops only the CD track (with its fade) and MIDI.
  cd_stop(e, true);
  midi_stop(e);
}

void cmd_wave(Engine& e) {
  std::string name = read_file_name(e);
  // A plain wave is not stopped by a click. sound_voice_token sets the flag again for its `v`
  // voices.
  e.sound.click_stops_voice = false;
  wave_player_play(e, name, false);
}

void cmd_waveloop(Engine& e) {
  std::string name = read_file_name(e);
  e.sound.click_stops_voice = false;
  wave_player_play(e, name, true);
}

void cmd_wavestop(Engine& e) { wave_player_stop(e); }
void cmd_mp3(Engine& e) { stream_command(e, false, false); }
void cmd_bgmonce(Engine& e) { stream_command(e, false, false); }
void cmd_mp3save(Engine& e) { stream_command(e, false, true); }
void cmd_bgmsave(Engine& e) { stream_command(e, false, true); }
void cmd_mp3loop(Engine& e) { stream_command(e, true, true); }
void cmd_bgm(Engine& e) { stream_command(e, true, true); }
void cmd_mp3stop(Engine& e) { music_stop(e, true); }
void cmd_bgmstop(Engine& e) { music_stop(e, true); }

void cmd_loopbgm(Engine& e) {
  std::string intro = read_file_name(e);
  read_comma(e);
  std::string loop = read_file_name(e);
  // Set before playing, so the two-part names appear in save fields.
  e.sound.music_save = true;
  two_part_play(e, intro, loop);
}

void cmd_loopbgmstop(Engine& e) { two_part_stop(e, true); }

void cmd_stop(Engine& e) {
  // Stops the CD, MIDI, wave player and stream; two-part music and the wave channels keep playing.
  cd_stop(e, true);
  midi_stop(e);
  wave_player_stop(e);
  music_stop(e, true);
}

// Fade times take effect at the next music_play, music_stop or two_part_stop; 0 turns the fade
// off.
void cmd_mp3fadeout(Engine& e) { e.sound.fade_out_ms = read_number(e); }
void cmd_bgmfadeout(Engine& e) { e.sound.fade_out_ms = read_number(e); }
void cmd_mp3fadein(Engine& e) { e.sound.fade_in_ms = read_number(e); }
void cmd_bgmfadein(Engine& e) { e.sound.fade_in_ms = read_number(e); }

void cmd_soundpressplgin(Engine& e) {
  std::string entry = read_string(e);
  // The count is checked before appending.
  if (e.sound.press_plugins.size() >= kMaxPressPlugins)
    script_error(e, "エラー", "Sound press plug-in設定が多すぎます。");
  // Entries are lowered so they match the lower-case extensions that sound_converter_for compares.
  for (char& c : entry) c = char(std::tolower((unsigned char)c));
  e.sound.press_plugins.push_back(entry);
}

void cmd_swf(Engine&) {}

void cmd_dwave(Engine& e) { dwave_command(e, false, false); }

void cmd_dwaveloop(Engine& e) {
  // A looping dwave is not stopped by a click.
  e.sound.click_stops_voice = false;
  dwave_command(e, true, false);
}

void cmd_dwaveload(Engine& e) { dwave_command(e, false, true); }
void cmd_dwaveplay(Engine& e) { wave_channel_play_loaded(e, read_channel(e), false); }
void cmd_dwaveplayloop(Engine& e) { wave_channel_play_loaded(e, read_channel(e), true); }
void cmd_dwavestop(Engine& e) { wave_channel_stop(e, read_channel(e)); }

void cmd_cdfadeout(Engine& e) { e.sound.cd_fade_ms = read_number(e); }

void cmd_getcdvol(Engine& e) {
  int32_t n = read_num_target(e, "構文エラー", "getcdvolの第一引数は数字変数です。");
  store_num(e, n, e.sound.cd_volume);
}

void cmd_setcdvol(Engine& e) { cd_set_volume(e, read_number(e)); }
void cmd_setcdrestorevol(Engine& e) { e.sound.cd_restore_volume = read_number(e); }
// -1 means no restore volume is set, so restorecdvol does nothing.
void cmd_resetcdrestorevol(Engine& e) { e.sound.cd_restore_volume = -1; }

void cmd_restorecdvol(Engine& e) {
  if (e.sound.cd_restore_volume != -1) cd_set_volume(e, e.sound.cd_restore_volume);
}

}  // namespace kv
