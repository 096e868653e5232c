#include "text/recording_run.h"

#include "platform/input_script.h"

namespace kv::test {
namespace {

class RecordingPlatform final : public platform::Platform {
 public:
  explicit RecordingPlatform(std::vector<Presented>* out) : out_(out) {}
  platform::Capabilities capabilities() const override { return {}; }
  uint32_t now_ms() override { return now_; }
  void sleep_ms(uint32_t ms) override { now_ += ms; }
  void create_window(int, int) override {}
  void resize_window(int, int) override {}
  void set_caption(const std::string&) override {}
  void set_fullscreen(bool) override {}
  bool fullscreen() const override { return false; }
  void present(const platform::FrameView&, int x, int y, int w, int h) override {
    out_->push_back({now_, x, y, w, h});
  }
  bool save_shot(const std::string&) override { return true; }
  platform::BoxAnswer message_box(const std::string& title, const std::string& text, platform::BoxButtons buttons,
                                  platform::BoxIcon) override {
    record_box(title, text);
    return buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::Yes : platform::BoxAnswer::Ok;
  }

 private:
  uint32_t now_ = 0;
  std::vector<Presented>* out_;
};

}  // namespace

RecordingRun run_recording(const std::string& body, const RunOptions& opts,
                           const std::function<void(Engine&)>& setup) {
  RecordingRun run;
  RunOptions o = opts;
  o.make_platform = [&run] { return std::make_unique<RecordingPlatform>(&run.presents); };
  o.before_run = [&run, &setup](Engine& e) {
    e.hooks.play_wait_voice = [&run](Engine&, std::string_view v) { run.voices.emplace_back(v); };
    if (setup) setup(e);
  };
  run.result = run_script(game_body("clickvoice \"c\",\"p\"\n" + body), o);
  return run;
}

}  // namespace kv::test
