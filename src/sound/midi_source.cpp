#include "sound/midi_source.h"

#include <fluidsynth.h>

#include <cstdint>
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

// The synthesiser renders in blocks of this many frames; the end of the song is looked for after each.
constexpr size_t kRenderFrames = 64;
// After a song played once, its last notes ring out for this long before the stream ends.
constexpr size_t kRingOutFrames = 22050;

// The file player is made at the first read, on the side that fills the stream: the synthesiser is
// only ever touched by one thread at a time, so a song starting never races the one being rendered.
//
// The end of the song is found by its ticks (FluidSynth's player does not always report it), and
// looping is done here, not by FluidSynth's own loop: at the end of the song a fresh player starts it
// again. A song of no length ends its pass after one block, so it can never loop in place.
class MidiSource final : public Source {
 public:
  MidiSource(std::shared_ptr<MidiSynth> s, std::string bytes, bool loop)
      : synth_(std::move(s)), bytes_(std::move(bytes)), loop_(loop) {}
  ~MidiSource() override {
    if (player_) delete_fluid_player(player_);
    // Notes still sounding belong to this song: silence them before the synthesiser plays the next one.
    if (started_) fluid_synth_system_reset(synth_->synth);
  }
  size_t read(float* out, size_t count) override {
    size_t done = 0;
    while (done < count) {
      if (!player_ && !ringing_out_ && !start()) break;
      size_t n = std::min(kRenderFrames, count - done);
      if (ringing_out_) {
        if (ring_out_left_ == 0) break;
        n = std::min(n, ring_out_left_);
        ring_out_left_ -= n;
      }
      float* at = out + done * 2;
      fluid_synth_write_float(synth_->synth, int(n), at, 0, 2, at, 1, 2);
      done += n;
      if (player_ && song_over()) {
        delete_fluid_player(player_);
        player_ = nullptr;
        if (!loop_) {
          ringing_out_ = true;
          ring_out_left_ = kRingOutFrames;
        }
      }
    }
    return done;
  }
  bool restart() override { return false; }  // the source loops by itself

 private:
  bool song_over() {
    if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) return true;
    int total = fluid_player_get_total_ticks(player_);
    return fluid_player_get_current_tick(player_) >= total;
  }
  bool start() {
    if (failed_) return false;
    failed_ = true;
    started_ = true;
    player_ = new_fluid_player(synth_->synth);
    if (!player_) return false;
    if (fluid_player_add_mem(player_, bytes_.data(), bytes_.size()) != FLUID_OK ||
        fluid_player_play(player_) != FLUID_OK) {
      delete_fluid_player(player_);
      player_ = nullptr;
      return false;
    }
    failed_ = false;
    return true;
  }

  std::shared_ptr<MidiSynth> synth_;
  std::string bytes_;
  bool loop_;
  fluid_player_t* player_ = nullptr;
  bool failed_ = false, started_ = false, ringing_out_ = false;
  size_t ring_out_left_ = 0;
};

void quiet_log(int, const char*, void*) {}

uint32_t be(std::string_view b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

// Reads a variable-length number; false past the end or when longer than four bytes.
bool read_vlq(std::string_view t, size_t& at, uint32_t& v) {
  v = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= t.size()) return false;
    uint8_t c = uint8_t(t[at++]);
    v = v << 7 | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

bool track_has_notes(std::string_view t) {
  size_t at = 0;
  uint8_t status = 0;
  uint32_t v;
  while (at < t.size()) {
    if (!read_vlq(t, at, v) || at >= t.size()) return false;  // delta time
    uint8_t c = uint8_t(t[at]);
    if (c & 0x80) {
      status = c;
      ++at;
    } else if (status == 0 || status >= 0xF0) {
      return false;  // running status without a status byte before it
    }
    if (status == 0xFF) {
      if (at >= t.size()) return false;
      uint8_t type = uint8_t(t[at++]);
      if (!read_vlq(t, at, v) || v > t.size() - at) return false;
      at += v;
      if (type == 0x2F) return false;  // end of track
      status = 0;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      if (!read_vlq(t, at, v) || v > t.size() - at) return false;
      at += v;
      status = 0;
      continue;
    }
    if (status >= 0xF0) return false;  // system messages do not belong in a file
    size_t len = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    if (len > t.size() - at) return false;
    if ((status & 0xF0) == 0x90 && (uint8_t(t[at + 1]) & 0x7F) != 0) return true;
    at += len;
  }
  return false;
}

}  // namespace

bool midi_has_notes(std::string_view b) {
  if (b.size() < 14 || b.substr(0, 4) != "MThd") return false;
  size_t at = 8 + size_t(be(b, 4, 4));
  if (at < 14 || at > b.size()) return false;
  while (b.size() - at >= 8) {
    uint32_t len = be(b, at + 4, 4);
    bool track = b.substr(at, 4) == "MTrk";
    at += 8;
    std::string_view body = b.substr(at, std::min<size_t>(len, b.size() - at));
    if (track && track_has_notes(body)) return true;
    if (len > b.size() - at) break;
    at += len;
  }
  return false;
}

std::string midi_soundfont_path() {
  if (const char* env = std::getenv("KALVORET_SOUNDFONT"); env && *env) return env;
  for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return "";
}

std::shared_ptr<MidiSynth> make_midi_synth(int rate, const std::string& font) {
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, quiet_log, nullptr);
  auto m = std::make_shared<MidiSynth>();
  m->settings = new_fluid_settings();
  if (!m->settings) return nullptr;
  fluid_settings_setnum(m->settings, "synth.sample-rate", double(rate));
  // FluidSynth's own default gain: a General MIDI song at full velocity and channel volume, several
  // parts at once, stays below full scale.
  fluid_settings_setnum(m->settings, "synth.gain", 0.2);
  // The file player advances with the rendered samples, not with a timer thread of its own.
  fluid_settings_setstr(m->settings, "player.timing-source", "sample");
  fluid_settings_setint(m->settings, "synth.lock-memory", 0);
  m->synth = new_fluid_synth(m->settings);
  if (!m->synth) return nullptr;
  if (!font.empty() && fluid_synth_sfload(m->synth, font.c_str(), 1) == FLUID_FAILED) return nullptr;
  return m;
}

std::unique_ptr<Source> make_midi_source(std::shared_ptr<MidiSynth> synth, const std::string& bytes, bool loop) {
  if (!synth || !midi_has_notes(bytes)) return nullptr;
  return std::make_unique<MidiSource>(std::move(synth), bytes, loop);
}

}  // namespace kv::sound
