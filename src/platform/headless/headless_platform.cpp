// Headless backend: a virtual clock that a sleep advances at once, no window (frames are kept in memory
// for screenshots), message boxes printed on stderr and answered from the scripted answers.
#include <cstdio>

#include "platform/frame_buffer.h"
#include "platform/platform.h"

namespace kv::platform {
namespace {

class HeadlessPlatform final : public Platform {
 public:
  Capabilities capabilities() const override { return {}; }
  uint32_t now_ms() override { return now_; }
  void sleep_ms(uint32_t ms) override {
    now_ += ms;
    busy_polls_ = 0;
    advance_virtual_audio();
  }

  void create_window(int w, int h) override { frame_.resize(w, h); }
  void resize_window(int w, int h) override { frame_.resize(w, h); }
  void set_fullscreen(bool on) override { fullscreen_ = on; }
  bool fullscreen() const override { return fullscreen_; }
  void present(const FrameView& frame, int x, int y, int w, int h) override { frame_.copy_from(frame, x, y, w, h); }
  // The pointer jumps there, as a real pointer warp reports a move.
  void warp_mouse(int x, int y) override { post_mouse(MsgId::MouseMove, x, y); }
  bool save_shot(const std::string& path) override {
    return write_png_bgr(path, frame_.bgr.data(), frame_.width, frame_.height);
  }

  BoxAnswer message_box(const std::string& title, const std::string& text, BoxButtons buttons,
                        BoxIcon) override {
    std::fprintf(stderr, "kalvoret: [%s] %s\n", title.c_str(), text.c_str());
    record_box(title, text);
    BoxAnswer first = buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
    if (buttons == BoxButtons::Ok) {
      // A plain OK box takes an "ok" answer if one is queued, but does not eat others.
      if (const std::string* next = peek_answer(); next && *next == "ok") take_answer();
      return BoxAnswer::Ok;
    }
    auto a = take_answer();
    if (!a) return first;
    if (*a == "no") return BoxAnswer::No;
    if (*a == "cancel") return BoxAnswer::Cancel;
    if (*a == "yes") return BoxAnswer::Yes;
    return first;
  }

 private:
  // Polls without a sleep between them stand for work that takes time on a real machine: a script busy
  // in a loop, or showing page after page in skip mode, never sleeps, and without this the virtual
  // clock would stand still, so scripted events and the exit deadline would never come.
  void poll_backend() override {
    if (++busy_polls_ < kBusyPollsPerMs) return;
    busy_polls_ = 0;
    ++now_;
  }
  static constexpr uint32_t kBusyPollsPerMs = 16;

  uint32_t now_ = 0;
  uint32_t busy_polls_ = 0;
  bool fullscreen_ = false;
  FrameBuffer frame_;
};

}  // namespace

std::unique_ptr<Platform> make_headless_platform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace kv::platform
