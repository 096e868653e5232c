// Operations shared by the sound subsystem's own files (commands, lifecycle); other subsystems use
// sound/sound.h.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "sound/mixer.h"

namespace kv {

struct Engine;

sound::Mixer& sound_mixer(Engine& e);

// Wave channels: start a file (`load_only`: load without playing), play what is loaded, stop.
void wave_channel_start(Engine& e, int32_t ch, std::string_view name, bool loop, bool load_only);
void wave_channel_play_loaded(Engine& e, int32_t ch, bool loop);
void wave_channel_stop(Engine& e, int32_t ch);
// The kind volume of a channel: voice attenuation on 0, effect attenuation on 1-49, -1 (keep) else.
int32_t kind_attenuation(Engine& e, int32_t ch);

// Music stream, two-part music, MIDI player, single wave player.
void music_play(Engine& e, std::string_view name, bool loop);
void music_stop(Engine& e, bool allow_fade);
void two_part_play(Engine& e, std::string_view intro, std::string_view loop);
void two_part_stop(Engine& e, bool allow_fade);
void midi_play(Engine& e, std::string_view name, bool loop);
void midi_stop(Engine& e);
void wave_player_play(Engine& e, std::string_view name, bool loop);
void wave_player_stop(Engine& e);
// Stops what the game start, a load, an error and the exit stop; `stop_effects` also stops looping
// effects. Without `fades` the fade-out and CD fade times count as 0.
void stop_all_sound(Engine& e, bool stop_effects, bool fades);
// Releases every wave channel that plays a loop.
void release_looping_channels(Engine& e);

// A volume fade on the engine clock: steps the attenuation from `from` to 100 (fade-out) or from 100
// to `to` (fade-in) over `ms`, pumping one window message per step.
void run_fade_out(Engine& e, int32_t from, int32_t ms, const std::function<void(int32_t)>& apply, bool two_part);
void run_fade_in(Engine& e, int32_t to, int32_t ms, const std::function<void(int32_t)>& apply);

// CD tracks.
void cd_start_track(Engine& e, int32_t n, bool loop);
void cd_stop(Engine& e, bool allow_fade);
void cd_set_volume(Engine& e, int32_t v);


}  // namespace kv
