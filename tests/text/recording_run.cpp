#include "text/recording_run.h"

#include "app/startup.h"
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
  auto dir = std::make_unique<TempDir>();
  dir->write("0.txt", game_body("clickvoice \"c\",\"p\"\n" + body));
  Options o;
  o.headless = true;
  o.single_instance = false;
  o.exit_after_ms = opts.exit_after_ms;
  o.codepage = opts.codepage;
  o.autoclick_ms = opts.autoclick_ms;
  o.game_dir = dir->path();
  auto platform = std::make_unique<RecordingPlatform>(&run.presents);
  platform->set_input_script(platform::parse_input_script(opts.input));
  run.result.engine = std::make_unique<Engine>(std::move(platform), o);
  Engine& e = *run.result.engine;
  e.hooks.play_wait_voice = [&run](Engine&, std::string_view v) { run.voices.emplace_back(v); };
  if (setup) setup(e);
  prepare_folders(e, dir->path());
  run.result.status = run_engine(e, &run.result.error);
  run.result.dir = std::move(dir);
  return run;
}

}  // namespace kv::test
