// The base of the platforms tests make for themselves: a virtual clock that sleeps advance, no
// window, message boxes recorded and answered OK. A test overrides what it watches (`present`, the
// backend's events, the window calls).
#pragma once
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace kv::test {

class TestPlatform : public platform::Platform {
 public:
  platform::Capabilities capabilities() const override { return {}; }
  uint32_t now_ms() override { return now_; }
  void sleep_ms(uint32_t ms) override { now_ += ms; }
  void create_window(int, int) override {}
  void resize_window(int, int) override {}
  void set_caption(const std::string&) override {}
  void set_fullscreen(bool) override {}
  bool fullscreen() const override { return false; }
  void present(const platform::FrameView&, int, int, int, int) override {}
  bool save_shot(const std::string&) override { return true; }
  platform::BoxAnswer message_box(const std::string& title, const std::string& text, platform::BoxButtons,
                                  platform::BoxIcon) override {
    record_box(title, text);
    return platform::BoxAnswer::Ok;
  }

 protected:
  uint32_t now_ = 0;
};

}  // namespace kv::test
