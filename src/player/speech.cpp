/*
 * Turns text into speech heard through the engine's mixer. speak and speak_page take game text and
 * speak_utf8 flattens line breaks and picks a voice. It then calls synthesise, which works under
 * one lock, initialises espeak-ng once and gathers its samples into a vector through a callback.
 * The samples play as a SpeechSource on the Speech stream, and speech_tick and speech_toggle stop
 * that stream when skipping or when speech is turned off.
 */
#include "player/speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <mutex>

#include "engine/engine.h"
#include "app/pump.h"
#include "player/player_settings.h"
#include "sound/mixer.h"
#include "text/text_window.h"

namespace kv {
namespace {

// espeak-ng keeps one synthesiser per process.
std::mutex& espeak_lock() {
  static std::mutex m;
  return m;
}

int espeak_rate() {
  // A function-local static runs espeak_Initialize once, on the first call, and keeps its sample
  // rate; synthesise treats a rate of zero or less as no synthesiser.
  static int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  return rate;
}

int collect(short* wav, int count, espeak_EVENT* events) {
  if (wav && count > 0 && events) {
    // The output vector arrives as user_data, the last argument that synthesise passes to
    // espeak_Synth.
    auto* out = static_cast<std::vector<int16_t>*>(events->user_data);
    out->insert(out->end(), wav, wav + count);
  }
  return 0;
}

// Mono samples at their own rate, played as stereo at the mixer's rate (linear interpolation).
class SpeechSource final : public sound::Source {
 public:
  SpeechSource(std::vector<int16_t> pcm, int from_rate, int to_rate)
      : pcm_(std::move(pcm)), step_(double(from_rate) / double(std::max(1, to_rate))) {}
  size_t read(float* out, size_t count) override {
    size_t n = 0;
    for (; n < count; ++n, pos_ += step_) {
      size_t i = size_t(pos_);
      // Stops one sample early because interpolation also reads pcm_[i + 1], so fewer than count
      // frames can come back.
      if (i + 1 >= pcm_.size()) break;
      double f = pos_ - double(i);
      // Both interleaved stereo channels get the same value, scaled from 16-bit into roughly -1 to
      // 1.
      float v = float((pcm_[i] * (1.0 - f) + pcm_[i + 1] * f) / 32768.0);
      out[2 * n] = out[2 * n + 1] = v;
    }
    return n;
  }
  bool restart() override { return false; }

 private:
  std::vector<int16_t> pcm_;
  double step_;
  double pos_ = 0;
};

}  // namespace

std::string speech_language(int codepage, std::string_view utf8) {
  bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (unsigned char)c < 0x80; });
  if (ascii) return "en";
  if (codepage == 932) return "ja";
  if (codepage == 936) return "cmn";
  // UTF-8 games: kana make it Japanese, other wide characters Chinese.
  if (utf8_holds_kana(utf8)) return "ja";
  return "cmn";
}

std::vector<int16_t> synthesise(std::string_view utf8, const std::string& language, int* rate) {
  std::vector<int16_t> out;
  std::lock_guard g(espeak_lock());
  *rate = espeak_rate();
  if (*rate <= 0 || utf8.empty()) return out;
  espeak_SetSynthCallback(collect);
  // A voice espeak-ng does not know falls back to English.
  if (espeak_SetVoiceByName(language.c_str()) != EE_OK) espeak_SetVoiceByName("en");
  const std::string text(utf8);
  // The length passed counts the terminating NUL.
  if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &out) != EE_OK)
    out.clear();
  espeak_Synchronize();
  return out;
}

void speech_toggle(Engine& e) {
  PlayerSettings& s = e.player.settings;
  s.speech = !s.speech;
  if (!s.speech) speech_stop(e);
  if (e.platform.capabilities().window) save_player_settings(s, player_settings_path());
}

void speak(Engine& e, std::string_view bytes) {
  if (e.player.settings.speech) speak_utf8(e, e.codepage.to_utf8(bytes));
}

void speak_utf8(Engine& e, std::string_view text) {
  if (!e.player.settings.speech || !e.sound.mixer) return;
  // Line breaks (the page as the lookback keeps it, a box's lines) become pauses.
  std::string utf8(text);
  std::replace(utf8.begin(), utf8.end(), '\n', ' ');
  // Text that is only spaces once newlines are replaced is not synthesised.
  if (utf8.find_first_not_of(' ') == std::string::npos) return;
  int rate = 0;
  std::vector<int16_t> pcm = synthesise(utf8, speech_language(e.options.codepage, utf8), &rate);
  if (pcm.empty()) return;
  sound::Mixer& m = *e.sound.mixer;
  m.stream_start(sound::Stream::Speech, std::make_unique<SpeechSource>(std::move(pcm), rate, m.rate()), false, 1.0f);
}

void speak_page(Engine& e) {
  if (!e.player.settings.speech) return;
  std::string page = lookback_page(e, 0);
  std::string& said = e.player.spoken_page;
  // The page goes on: only what was added since; a new page: all of it.
  // Pages passed over in skip mode are not read out.
  if (e.app.input.skip_mode || skip_key(e)) {
    said = page;
    return;
  }
  std::string_view fresh = page;
  // When the last spoken text is a prefix of the page, only the rest is new: said "Hello." and
  // page "Hello. Bye." speak " Bye.".
  if (!said.empty() && page.compare(0, said.size(), said) == 0) fresh.remove_prefix(said.size());
  said = page;
  speak(e, fresh);
}

void speech_stop(Engine& e) {
  if (e.sound.mixer) e.sound.mixer->stream_stop(sound::Stream::Speech);
}

void speech_tick(Engine& e) {
  if (!e.player.settings.speech) return;
  // The skip key cuts speech only while the player is waiting; skip mode cuts it at any time.
  if (e.app.input.skip_mode || (e.player.wait != PlayerWait::None && skip_key(e))) speech_stop(e);
}

}  // namespace kv
