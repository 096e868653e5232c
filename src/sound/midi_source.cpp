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

// The file player is made at the first read, on the mixing side: the synthesiser is only ever touched
// with the mixer's lock held, so a song starting never races the one being rendered.
class MidiSource final : public Source {
 public:
  MidiSource(std::shared_ptr<MidiSynth> s, std::string bytes, bool loop)
      : synth_(std::move(s)), bytes_(std::move(bytes)), loop_(loop) {}
  ~MidiSource() override {
    if (!player_) return;
    delete_fluid_player(player_);
    // Notes still sounding belong to this song: silence them before the synthesiser plays the next one.
    fluid_synth_system_reset(synth_->synth);
  }
  size_t read(float* out, size_t count) override {
    if (!player_ && !start()) return 0;
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) return 0;
    fluid_synth_write_float(synth_->synth, int(count), out, 0, 2, out, 1, 2);
    return count;
  }
  bool restart() override { return false; }  // the player loops by itself

 private:
  bool start() {
    if (failed_) return false;
    failed_ = true;
    player_ = new_fluid_player(synth_->synth);
    if (!player_) return false;
    if (fluid_player_add_mem(player_, bytes_.data(), bytes_.size()) != FLUID_OK) return false;
    fluid_player_set_loop(player_, loop_ ? -1 : 1);
    if (fluid_player_play(player_) != FLUID_OK) return false;
    failed_ = false;
    return true;
  }

  std::shared_ptr<MidiSynth> synth_;
  std::string bytes_;
  bool loop_;
  fluid_player_t* player_ = nullptr;
  bool failed_ = false;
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
  return std::make_unique<MidiSource>(std::move(synth), bytes, loop);
}

}  // namespace kv::sound
