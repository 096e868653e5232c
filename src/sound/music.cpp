// Music: the music stream (decoded while it plays), two-part music on channels 50 and 51, the MIDI
// player, the single wave player, their fades on the engine clock, the voice tokens and the
// stop-all-sound routine.
#include <algorithm>
#include <cctype>

#include "engine/engine.h"
#include "app/pump.h"
#include "sound/midi_source.h"
#include "sound/sound.h"
#include "sound/sound_convert.h"
#include "sound/sound_internal.h"
#include "sound/sound_open.h"

namespace kv {

namespace {

// A MIDI file larger than this is not a song but a damaged or hostile file.
constexpr size_t kMaxMidiBytes = 16u << 20;

// Keeps the mixer's fading flag set while a fade runs, also when a pumped message ends the run.
struct FadingGuard {
  // The fading flag is set on construction and cleared in the destructor, so the return on quit
  // inside the fade loop still clears it.
  explicit FadingGuard(sound::Mixer& m) : m_(m) { m_.set_fading(true); }
  ~FadingGuard() { m_.set_fading(false); }
  sound::Mixer& m_;
};

// Example: a 2000 ms fade in skip mode, or with the skip key held, runs 250 ms. The division
// truncates, so a time under 8 ms becomes 0, and the fade callers then use 10 ms steps.
int32_t fade_time(Engine& e, int32_t ms) {
  // Skipping shortens every fade to an eighth.
  if (e.app.input.skip_mode || skip_key(e)) ms /= 8;
  return ms;
}

// Walks the attenuation c one unit at a time toward end (dir +1 up, -1 down) and calls apply for
// each value. Messages are pumped between steps, and each step sleeps so it takes about step_ms.
// apply never receives end itself. The loop stops at the first value that reaches or passes end.
void fade_steps(Engine& e, int32_t c, int32_t end, int32_t step_ms, int dir,
                const std::function<void(int32_t)>& apply, bool two_part) {
  FadingGuard guard(sound_mixer(e));
  int32_t d = 1;
  while (dir > 0 ? c < end : c > end) {
    uint32_t t0 = e.platform.now_ms();
    apply(c);
    // The 2 ms wait falls inside the measured step, so it shortens the sleep that follows instead
    // of lengthening the fade.
    if (two_part) e.platform.sleep_ms(2);
    pump_once(e);
    if (e.app.quit) return;
    // The unsigned difference stays correct when the millisecond clock wraps. Widening to 64 bits
    // lets rest go negative instead of wrapping.
    int64_t rest = int64_t(step_ms) - int64_t(e.platform.now_ms() - t0);
    // Example: with step_ms 20, a step that took 25 ms leaves rest -5. Later steps then move 2
    // units every 40 ms, or 4 every 80 ms if still late. The doubling is never undone within one
    // fade.
    if (rest < 1) {
      // Late: catch up with bigger, rarer steps.
      e.platform.sleep_ms(1);
      d *= 2;
      step_ms *= 2;
    } else {
      e.platform.sleep_ms(uint32_t(rest));
    }
    c += dir * d;
  }
}

// Compares the text after the last dot with ext, lowering only the name's bytes, so ext must be
// given in lower case. Example: "song.MID" matches "mid", but "a.midi" and "song" do not.
bool has_extension(std::string_view name, std::string_view ext) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.size() - dot - 1 != ext.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i)
    if (std::tolower((unsigned char)name[dot + 1 + i]) != ext[i]) return false;
  return true;
}

}  // namespace

// Attenuation rises from `from` to 100 (silent), with the time spread over the units left.
// Example: from 40 over 1200 ms gives 1200 / 60 = 20 ms per unit. At 100 no step runs. A zero time
// still walks every unit at 10 ms each.
void run_fade_out(Engine& e, int32_t from, int32_t ms, const std::function<void(int32_t)>& apply, bool two_part) {
  ms = fade_time(e, ms);
  int32_t step = (from >= 100 || ms == 0) ? 10 : ms / (100 - from);
  fade_steps(e, from, 100, step, +1, apply, two_part);
}

// Attenuation falls from 100 to `to`. Example: to 0 over 1000 ms gives 10 ms per unit. The final
// apply sets the exact target, because fade_steps never applies its end value.
void run_fade_in(Engine& e, int32_t to, int32_t ms, const std::function<void(int32_t)>& apply) {
  ms = fade_time(e, ms);
  int32_t step = (to >= 100 || ms == 0) ? 10 : ms / (100 - to);
  fade_steps(e, 100, to, step, -1, apply, false);
  apply(to);
}

// ---- music stream ----

void music_play(Engine& e, std::string_view name, bool loop) {
  SoundState& s = e.sound;
  sound::Mixer& m = sound_mixer(e);
  // Stops the current stream first, fading it when a fade-out time is set. music_stop clears
  // stream_name and stream_loop, so both are set only after it.
  music_stop(e, true);
  s.stream_loop = false;
  if (name.empty()) return;
  s.stream_name = std::string(name);
  OpenedSound f = open_sound(e, name);
  // A missing file clears the name so the save fields do not record it. With noloaderror set it
  // returns silently. Otherwise the error is reported and the null-file check below still decides.
  if (f.missing) {
    s.stream_name.clear();
    if (e.script.modes.noloaderror) return;
    sound_load_error(e, name);
  }
  if (!f.file) return;  // a file nothing renders: the music stays silent
  auto src = sound::make_stream_source(std::move(f.file), m.rate());
  auto apply = [&m](int32_t a) { m.apply_music_volume(a); };
  // Without a fade-in, mp3-voice mode (set by an `mv` voice token) plays the stream at the voice
  // attenuation, and otherwise at the music attenuation.
  if (s.fade_in_ms == 0) {
    auto v = m.volumes();
    int32_t a = m.mp3_voice_mode() ? v.voice : v.music;
    m.apply_music_volume(a);
    m.stream_start(sound::Stream::Music, std::move(src), loop, sound::attenuation_gain(a));
  } else {
    // With a fade-in, the stream starts at gain 0 and run_fade_in lowers the music attenuation
    // from 100 to the music volume. Pumping messages meanwhile, this call blocks until the fade
    // ends.
    int32_t target = m.volumes().music;
    m.stream_start(sound::Stream::Music, std::move(src), loop, 0.0f);
    run_fade_in(e, target, s.fade_in_ms, apply);
  }
  // Reached only after the stream has started, so every early return leaves the loop flag false.
  s.stream_loop = loop;
}

void music_stop(Engine& e, bool allow_fade) {
  SoundState& s = e.sound;
  sound::Mixer& m = sound_mixer(e);
  // A fade needs a fade-out time, a caller that allows it, music actually playing and no mp3-voice
  // mode.
  if (allow_fade && s.fade_out_ms != 0 && !m.mp3_voice_mode() && m.stream_playing(sound::Stream::Music)) {
    // The fade drives the shared music attenuation to 100. The earlier value is put back after the
    // stream stops, so the next music plays at the set volume.
    int32_t before = m.volumes().music;
    run_fade_out(e, before, s.fade_out_ms, [&m](int32_t a) { m.apply_music_volume(a); }, false);
    m.stream_stop(sound::Stream::Music);
    m.apply_music_volume(before);
  } else {
    m.stream_stop(sound::Stream::Music);
  }
  s.stream_loop = false;
  s.stream_name.clear();
}

// ---- two-part music ----

void two_part_play(Engine& e, std::string_view intro, std::string_view loop) {
  SoundState& s = e.sound;
  sound::Mixer& m = sound_mixer(e);
  two_part_stop(e, true);
  if (intro.empty()) return;
  std::shared_ptr<sound::PcmSound> parts[2];
  std::string_view names[2] = {intro, loop};
  // Both parts are decoded whole. A part that fails to decode leaves its slot null and is loaded
  // as such. With noloaderror, a missing part returns before anything is loaded or named.
  for (int i = 0; i < 2; ++i) {
    OpenedSound f = open_sound(e, names[i]);
    if (f.missing) {
      if (e.script.modes.noloaderror) return;
      sound_load_error(e, names[i]);
    }
    if (f.file) parts[i] = sound::decode_whole(*f.file, m.rate());
  }
  // The names are kept even when a part failed, so two_part_stop and the save fields still see the
  // music.
  s.intro_name = std::string(intro);
  s.loop_name = std::string(loop);
  int32_t a = m.volumes().music;
  m.channel_load(sound::kIntroChannel, parts[0]);
  m.channel_load(sound::kLoopChannel, parts[1]);
  m.channel_set_attenuation(sound::kIntroChannel, a);
  m.channel_set_attenuation(sound::kLoopChannel, a);
  m.two_part_start();
}

void two_part_stop(Engine& e, bool allow_fade) {
  SoundState& s = e.sound;
  sound::Mixer& m = sound_mixer(e);
  // An empty intro name means no two-part music is playing.
  if (s.intro_name.empty()) return;
  if (allow_fade && s.fade_out_ms != 0) {
    // Fades whichever part sounds: state 2 selects the loop channel, any other state the intro.
    // The attenuation is put back before the channels are cleared.
    int ch = m.two_part_state() == 2 ? sound::kLoopChannel : sound::kIntroChannel;
    int32_t before = m.channel_attenuation(ch);
    run_fade_out(e, before, s.fade_out_ms, [&m, ch](int32_t a) { m.channel_set_attenuation(ch, a); }, true);
    m.channel_set_attenuation(ch, before);
  }
  m.two_part_clear();
  s.intro_name.clear();
  s.loop_name.clear();
}

// ---- MIDI player ----

void midi_play(Engine& e, std::string_view name, bool loop) {
  SoundState& s = e.sound;
  midi_stop(e);
  s.midi_loop = false;
  // Stored before the empty check, so an empty name leaves midi_name empty after midi_stop.
  s.midi_name = std::string(name);
  if (name.empty()) return;
  auto bytes = read_sound_bytes(e, name, kMaxMidiBytes, SoundUser::Midi);
  // Counts as MIDI by its first four bytes or by a .mid extension. The read is capped at
  // kMaxMidiBytes.
  bool is_midi = bytes && (bytes->compare(0, 4, "MThd") == 0 || has_extension(name, "mid"));
  if (!bytes || !is_midi) {
    // Another format would need a sound plug-in to convert it; without a matching entry the file
    // counts as missing.
    // A registered converter that could not convert it (no usable library, no `expand`, nothing
    // written): the music stays silent.
    if (bytes && sound_converter_registered(e, name)) return;
    s.midi_name.clear();
    if (e.script.modes.noloaderror) return;
    sound_load_error(e, name);
  }
  // The soundfont is looked up once: midi_synth_tried stops retries. With no soundfont path the
  // synth stays null.
  if (!s.midi_synth && !s.midi_synth_tried) {
    s.midi_synth_tried = true;
    if (std::string font = sound::midi_soundfont_path(); !font.empty())
      s.midi_synth = sound::make_midi_synth(sound_mixer(e).rate(), font);
  }
  auto src = sound::make_midi_source(s.midi_synth, *bytes, loop);
  if (!src) return;
  // The stream loop flag is false because looping is passed to the MIDI source itself, and the
  // gain is fixed at 1.
  sound_mixer(e).stream_start(sound::Stream::Midi, std::move(src), false, 1.0f);
  s.midi_loop = loop;
}

void midi_stop(Engine& e) {
  sound_mixer(e).stream_stop(sound::Stream::Midi);
  e.sound.midi_name.clear();
  e.sound.midi_loop = false;
}

// ---- the single wave player ----

void wave_player_play(Engine& e, std::string_view name, bool loop) {
  SoundState& s = e.sound;
  wave_player_stop(e);
  // Nothing plays with an empty name or with sound off in the menu. In skip mode it plays only
  // after mode_wave_demo.
  if (name.empty() || !e.app.menu.sound_on) return;
  if (e.app.input.skip_mode && !s.effects_during_skip) return;
  OpenedSound f = open_sound(e, name, SoundUser::WavePlayer);
  if (f.missing) {
    if (e.script.modes.noloaderror) return;
    sound_load_error(e, name);
  }
  if (!f.file) return;
  auto pcm = sound::decode_whole(*f.file, sound_mixer(e).rate());
  if (!pcm) return;
  // Set only after a successful decode, so a failed file is neither saved nor restarted after a
  // load.
  s.wave_name = std::string(name);
  s.wave_loop = loop;
  sound_mixer(e).stream_start(sound::Stream::WavePlayer, sound::make_pcm_source(std::move(pcm)), loop, 1.0f);
}

void wave_player_stop(Engine& e) {
  sound_mixer(e).stream_stop(sound::Stream::WavePlayer);
  e.sound.wave_loop = false;
  e.sound.wave_name.clear();
}

// ---- voice tokens ----

bool sound_voice_token(Engine& e, std::string_view t) {
  // ASCII test that ignores case: lower - 32 is the upper-case letter. Examples: "DV12" plays
  // voice\12.wav on the voice channel, "mv3" plays voice\3.mp3 once as the stream, and "v7" plays
  // voice\7.wav on the wave player.
  auto is = [](char c, char lower) { return c == lower || c == lower - 32; };
  if (t.size() > 2 && is(t[0], 'd') && is(t[1], 'v')) {
    wave_channel_start(e, sound::kVoiceChannel, "voice\\" + std::string(t.substr(2)) + ".wav", false, false);
    return true;
  }
  if (t.size() > 2 && is(t[0], 'm') && is(t[1], 'v')) {
    sound::Mixer& m = sound_mixer(e);
    // The mode makes music_play use the voice attenuation and keeps music_stop from fading the
    // voice line.
    m.set_mp3_voice_mode();
    m.apply_music_volume(m.volumes().voice);
    music_play(e, "voice\\" + std::string(t.substr(2)) + ".mp3", false);
    return true;
  }
  if (t.size() > 1 && is(t[0], 'v')) {
    wave_player_play(e, "voice\\" + std::string(t.substr(1)) + ".wav", false);
    // Set after the play call; cmd_wave and cmd_waveloop clear it. A left-button release then
    // stops this voice.
    e.sound.click_stops_voice = true;
    return true;
  }
  return false;
}

// ---- stop-all-sound ----

void release_looping_channels(Engine& e) {
  sound::Mixer& m = sound_mixer(e);
  // Only looping channels are released; one-shot sounds play out.
  for (int ch = 0; ch < sound::kWaveChannels; ++ch)
    if (m.channel_looping(ch)) m.channel_release(ch);
}

void stop_all_sound(Engine& e, bool stop_effects, bool fades) {
  SoundState& s = e.sound;
  sound::Mixer& m = sound_mixer(e);
  two_part_stop(e, fades);
  // Read before all loop flags are cleared, because it decides below whether the wave player
  // stops.
  bool wave_was_looping = s.wave_loop;
  s.cd_loop = s.midi_loop = s.wave_loop = s.stream_loop = false;
  cd_stop(e, fades);
  midi_stop(e);
  // With stop_effects, a looping wave stops and looping channels are released. Otherwise the wave
  // player only stops looping and plays to its end.
  if (stop_effects) {
    if (wave_was_looping) wave_player_stop(e);
  } else {
    m.stream_set_loop(sound::Stream::WavePlayer, false);
  }
  if (stop_effects) release_looping_channels(e);
  music_stop(e, fades);
  sound_movie_voice_stop(e);
}

}  // namespace kv
