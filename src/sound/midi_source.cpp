#include "sound/midi_source.h"

#include <fluidsynth.h>

#include <cstdlib>
#include <filesystem>

namespace kv::sound {

class MidiSynth {
 public:
  ~MidiSynth() {
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

namespace {

class MidiSource final : public Source {
 public:
  MidiSource(std::shared_ptr<MidiSynth> s, fluid_player_t* p) : synth_(std::move(s)), player_(p) {}
  ~MidiSource() override {
    delete_fluid_player(player_);
    // Notes still sounding belong to this song: silence them before the synthesiser plays the next one.
    fluid_synth_system_reset(synth_->synth);
  }
  size_t read(float* out, size_t count) override {
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) return 0;
    fluid_synth_write_float(synth_->synth, int(count), out, 0, 2, out, 1, 2);
    return count;
  }
  bool restart() override { return false; }  // the player loops by itself

 private:
  std::shared_ptr<MidiSynth> synth_;
  fluid_player_t* player_;
};

void quiet_log(int, const char*, void*) {}

}  // namespace

std::string midi_soundfont_path() {
  if (const char* env = std::getenv("KALVORET_SOUNDFONT"); env && *env) return env;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return "";
}

std::shared_ptr<MidiSynth> make_midi_synth(int rate) {
  std::string font = midi_soundfont_path();
  if (font.empty()) return nullptr;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, quiet_log, nullptr);
  auto m = std::make_shared<MidiSynth>();
  m->settings = new_fluid_settings();
  if (!m->settings) return nullptr;
  fluid_settings_setnum(m->settings, "synth.sample-rate", double(rate));
  fluid_settings_setnum(m->settings, "synth.gain", 0.5);
  // The file player advances with the rendered samples, not with a timer thread of its own.
  fluid_settings_setstr(m->settings, "player.timing-source", "sample");
  fluid_settings_setint(m->settings, "synth.lock-memory", 0);
  m->synth = new_fluid_synth(m->settings);
  if (!m->synth || fluid_synth_sfload(m->synth, font.c_str(), 1) == FLUID_FAILED) return nullptr;
  return m;
}

std::unique_ptr<Source> make_midi_source(std::shared_ptr<MidiSynth> synth, const std::string& bytes, bool loop) {
  if (!synth || bytes.empty()) return nullptr;
  fluid_player_t* p = new_fluid_player(synth->synth);
  if (!p) return nullptr;
  if (fluid_player_add_mem(p, bytes.data(), bytes.size()) != FLUID_OK) {
    delete_fluid_player(p);
    return nullptr;
  }
  fluid_player_set_loop(p, loop ? -1 : 1);
  if (fluid_player_play(p) != FLUID_OK) {
    delete_fluid_player(p);
    return nullptr;
  }
  return std::make_unique<MidiSource>(std::move(synth), p);
}

}  // namespace kv::sound
