// Silent stand-ins for the sound calls until the mixer is built; removed when it lands.
#include "sound/sound.h"

namespace kv {

void sound_play_wave(Engine&, int32_t, std::string_view, bool) {}
void sound_stop_wave(Engine&, int32_t) {}
bool sound_wave_playing(Engine&, int32_t) { return false; }
void sound_play_system_sound(Engine&, std::string_view) {}
SoundVolumes sound_volumes(const Engine&) { return {}; }
void sound_set_volumes(Engine&, const SoundVolumes&) {}
bool sound_music_slider_disabled(const Engine&) { return false; }
void sound_movie_voice_push(Engine&, const int16_t*, size_t, int32_t) {}
void sound_movie_voice_stop(Engine&) {}
SoundSaveFields sound_save_fields(const Engine&) { return {}; }
void sound_stop_for_load(Engine&) {}
void sound_restart_after_load(Engine&, const SoundSaveFields&) {}

}  // namespace kv
