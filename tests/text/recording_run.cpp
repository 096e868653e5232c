/*
 * Runs a script on a platform that logs each presented rectangle with its time and answers message
 * boxes at once, with two silent WAV files named "c" and "p" as click voices. After the run, the
 * sounds started on channel 10 become the voice list, in start order.
 */
#include "text/recording_run.h"

#include "platform/input_script.h"
#include "support/test_platform.h"

namespace kv::test {
namespace {

// Appends every present to a vector owned by the RecordingRun, so that vector must outlive the
// platform.
class RecordingPlatform final : public TestPlatform {
 public:
  explicit RecordingPlatform(std::vector<Presented>* out) : out_(out) {}
  void present(const platform::FrameView&, int x, int y, int w, int h) override {
    out_->push_back({now_, x, y, w, h});
  }
  platform::BoxAnswer message_box(const std::string& title, const std::string& text, platform::BoxButtons buttons,
                                  platform::BoxIcon) override {
    record_box(title, text);
    // Yes/No boxes get Yes and all others Ok, so a box never stalls the run.
    return buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::Yes : platform::BoxAnswer::Ok;
  }

 private:
  std::vector<Presented>* out_;
};

// A short silent WAV file (8-bit mono): the click voices the waits start.
std::string tiny_wav() {
  const uint32_t samples = 80;
  std::string w = "RIFF";
  auto u32 = [&w](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xFF); };
  auto u16 = [&w](uint32_t v) { for (int i = 0; i < 2; ++i) w += char((v >> (8 * i)) & 0xFF); };
  // The RIFF size counts "WAVE" (4), the fmt chunk (24) and the data header (8) plus the samples:
  // 36 + 80 = 116.
  u32(36 + samples);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  w += "data";
  u32(samples);
  // 0x80 is the midpoint of unsigned 8-bit PCM, so every sample is silence.
  w.append(samples, char(0x80));
  return w;
}

}  // namespace

RecordingRun run_recording(const std::string& body, const RunOptions& opts,
                           const std::function<void(Engine&)>& setup) {
  RecordingRun run;
  RunOptions o = opts;
  o.make_platform = [&run] { return std::make_unique<RecordingPlatform>(&run.presents); };
  o.files["c"] = o.files["p"] = tiny_wav();
  o.before_run = [&setup](Engine& e) {
    if (setup) setup(e);
  };
  run.result = run_script(game_body("clickvoice \"c\",\"p\"\n" + body), o);
  // The waits' voices are the sounds started on the system-sound channel.
  for (const auto& [ch, name] : run.result.engine->sound.recent_starts)
    if (ch == 10) run.voices.push_back(name);
  return run;
}

}  // namespace kv::test
