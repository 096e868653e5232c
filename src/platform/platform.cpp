#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <utility>

namespace kv::platform {

namespace {

volatile std::sig_atomic_t g_termination = 0;

extern "C" void on_termination(int sig) {
  g_termination = 1;
  // A second signal while the game is already ending ends the process at once.
  std::signal(sig, SIG_DFL);
}

}  // namespace

void catch_termination_signals() {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction sa {};
    sa.sa_handler = on_termination;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
  }
}

bool termination_requested() { return g_termination != 0; }

bool Platform::exit_due() {
  return termination_requested() || (exit_after_ != 0 && now_ms() >= exit_after_);
}

void Platform::poll() {
  for (Key k : release_next_poll_) set_key(k, false);
  release_next_poll_.clear();
  for (PadButton b : std::exchange(pad_release_next_poll_, {})) pad_button(b, false);
  poll_backend();
  if (pad_source_) pad_source_->poll(*this);
  advance_virtual_audio();
  uint32_t now = now_ms();
  deliver_due_events(now);
  if (autoclick_ms_ != 0 && now >= next_autoclick_) {
    post_mouse(MsgId::LButtonDown, mouse_x_, mouse_y_);
    post_mouse(MsgId::LButtonUp, mouse_x_, mouse_y_);
    next_autoclick_ = now + autoclick_ms_;
  }
  if (timer_period_ != 0 && now >= next_timer_) {
    // One timer message per period; a late pump does not queue a burst of them.
    if (!queue_.peek(MsgId::Timer)) queue_.post({MsgId::Timer, 1, 0, 0});
    next_timer_ = now + timer_period_;
  }
  if (poll_probe_) poll_probe_(now);
}

int Platform::open_audio(AudioRender render, int wanted_rate) {
  close_audio();
  if (int rate = open_audio_device(render, wanted_rate); rate > 0) {
    audio_on_device_ = true;
    return rate;
  }
  // The virtual device: a window without a sound card keeps its clock from now, headless runs from 0.
  virtual_render_ = std::move(render);
  virtual_rate_ = wanted_rate;
  virtual_start_ms_ = capabilities().window ? now_ms() : 0;
  virtual_frames_ = 0;
  return wanted_rate;
}

void Platform::close_audio() {
  if (audio_on_device_) close_audio_device();
  audio_on_device_ = false;
  virtual_render_ = nullptr;
  virtual_rate_ = 0;
}

void Platform::advance_virtual_audio() {
  if (!virtual_render_ || in_virtual_render_) return;
  in_virtual_render_ = true;
  uint64_t due = uint64_t(now_ms() - virtual_start_ms_) * uint64_t(virtual_rate_) / 1000;
  int16_t buf[2 * 1024];
  while (virtual_frames_ < due) {
    size_t n = size_t(std::min<uint64_t>(due - virtual_frames_, 1024));
    virtual_render_(buf, n);
    virtual_frames_ += n;
  }
  in_virtual_render_ = false;
}

void Platform::start_timer(uint32_t period_ms) {
  timer_period_ = period_ms;
  next_timer_ = now_ms() + period_ms;
}

bool Platform::key_down(Key k) const { return keys_[size_t(k)]; }

void Platform::post_mouse(MsgId id, int x, int y, int32_t wparam) {
  mouse_x_ = x;
  mouse_y_ = y;
  queue_.post({id, wparam, x, y});
}

std::optional<std::string> Platform::take_answer() {
  if (answers_.empty() && !pull_scripted_answer()) return std::nullopt;
  std::string a = answers_.front();
  answers_.erase(answers_.begin());
  return a;
}

const std::string* Platform::peek_answer() {
  if (answers_.empty() && !pull_scripted_answer()) return nullptr;
  return &answers_.front();
}

bool Platform::pull_scripted_answer() {
  // In a window the player answers what has no answer yet; without one, a box or dialog stands
  // still until the input script's next answer arrives, so that answer is its answer, whenever it
  // is due. Only the answer is taken: the events before it keep their times.
  if (capabilities().window) return false;
  for (size_t i = next_event_; i < script_.events.size(); ++i) {
    if (script_.events[i].kind != InputKind::Answer) continue;
    answers_.push_back(std::move(script_.events[i].text));
    script_.events.erase(script_.events.begin() + std::ptrdiff_t(i));
    return true;
  }
  return false;
}

void Platform::record_box(const std::string& title, const std::string& text) {
  boxes_.push_back("[" + title + "] " + text);
}

void Platform::deliver_due_events(uint32_t now) {
  while (next_event_ < script_.events.size() && script_.events[next_event_].at_ms <= now) {
    deliver(script_.events[next_event_]);
    ++next_event_;
  }
}

DialogEvent Platform::scripted_dialog_step(DialogView& view) {
  // Answers due by now count even when nothing has pumped since they fell due.
  deliver_due_events(now_ms());
  auto a = take_answer();
  if (!a) return DialogEvent::Abandon;
  if (*a == "cancel" || *a == "close") return DialogEvent::Cancel;
  if (*a == "ok") return DialogEvent::Ok;
  switch (view.kind) {
    case DialogKind::Sliders: {
      // Numbers separated by commas or spaces move the sliders in order; disabled ones stay.
      const char* p = a->c_str();
      for (auto& s : view.sliders) {
        while (*p == ' ' || *p == ',') ++p;
        if (!*p) break;
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        p = end;
        if (s.enabled) s.value = int32_t(std::clamp<long>(v, std::min(s.min, s.max), std::max(s.min, s.max)));
      }
      return DialogEvent::Changed;
    }
    case DialogKind::Choice: {
      for (size_t i = 0; i < view.choices.size(); ++i)
        if (view.choices[i] == *a) {
          view.choice = int32_t(i);
          return DialogEvent::Ok;
        }
      char* end = nullptr;
      long v = std::strtol(a->c_str(), &end, 10);
      if (end != a->c_str() && *end == 0 && v >= 0 && size_t(v) < view.choices.size()) view.choice = int32_t(v);
      return DialogEvent::Ok;
    }
    case DialogKind::Text:
      view.text = *a == "empty" ? std::string() : *a;
      return DialogEvent::Ok;
    case DialogKind::Message:
      // "yes" is the first button, "no" the second; "ok" and "cancel" were taken above.
      view.choice = *a == "no" ? 1 : 0;
      return DialogEvent::Ok;
  }
  return DialogEvent::Abandon;
}

void Platform::deliver(const InputEvent& e) {
  int x = e.has_pos ? e.x : mouse_x_;
  int y = e.has_pos ? e.y : mouse_y_;
  switch (e.kind) {
    case InputKind::Click:
      post_mouse(MsgId::LButtonDown, x, y);
      post_mouse(MsgId::LButtonUp, x, y);
      break;
    case InputKind::RClick:
      post_mouse(MsgId::RButtonDown, x, y);
      post_mouse(MsgId::RButtonUp, x, y);
      break;
    case InputKind::Move: post_mouse(MsgId::MouseMove, x, y); break;
    case InputKind::LDown: set_key(Key::MouseLeft, true); post_mouse(MsgId::LButtonDown, x, y); break;
    case InputKind::LUp: set_key(Key::MouseLeft, false); post_mouse(MsgId::LButtonUp, x, y); break;
    case InputKind::Wheel: queue_.post({MsgId::Wheel, e.value * 120, mouse_x_, mouse_y_}); break;
    case InputKind::Key:
    case InputKind::KeyDown:
    case InputKind::KeyUp: {
      Key k = Key(e.value);
      if (e.kind != InputKind::KeyUp) {
        set_key(k, true);
        queue_.post({MsgId::KeyDown, e.value, 0, 0});
        // Keys that produce a character also send it, as a keyboard does.
        int ch = k == Key::Enter ? '\r' : k == Key::Space ? ' ' : k == Key::Escape ? 27 : k == Key::Tab ? '\t'
                 : k == Key::Z ? 'z' : k == Key::X ? 'x' : k == Key::C ? 'c' : 0;
        if (ch) queue_.post({MsgId::Char, ch, 0, 0});
      }
      if (e.kind != InputKind::KeyDown) {
        // A press-and-release leaves the key down until the next poll so that key-state reads see it.
        if (e.kind == InputKind::KeyUp) set_key(k, false);
        else release_next_poll_.push_back(k);
        queue_.post({MsgId::KeyUp, e.value, 0, 0});
      }
      break;
    }
    case InputKind::Char:
      // Characters typed while the screen edit field is open go into it, as with a keyboard.
      if (field_open_ && e.value >= 0x20 && e.value != 0x7F) {
        std::string ch;
        if (e.value < 0x80) {
          ch = char(e.value);
        } else if (e.value < 0x800) {
          ch = {char(0xC0 | (e.value >> 6)), char(0x80 | (e.value & 0x3F))};
        } else {
          ch = {char(0xE0 | (e.value >> 12)), char(0x80 | ((e.value >> 6) & 0x3F)), char(0x80 | (e.value & 0x3F))};
        }
        field_text_ += ch;
        break;
      }
      queue_.post({MsgId::Char, e.value, 0, 0});
      break;
    case InputKind::Pad:
      // Released at the next poll, as a key press is, so that key-state reads see it held.
      pad_button(PadButton(e.value), true);
      pad_release_next_poll_.push_back(PadButton(e.value));
      break;
    case InputKind::PadDown: pad_button(PadButton(e.value), true); break;
    case InputKind::PadUp: pad_button(PadButton(e.value), false); break;
    case InputKind::Menu: queue_.post({MsgId::Command, e.value, 0, 0}); break;
    case InputKind::Answer: answers_.push_back(e.text); break;
    case InputKind::Shot:
      if (!save_shot(e.text)) std::fprintf(stderr, "kalvoret: cannot write %s\n", e.text.c_str());
      break;
    case InputKind::Quit:
      quit_requested_ = true;
      answers_.insert(answers_.begin(), "yes");
      queue_.post({MsgId::Close, 0, 0, 0});
      break;
  }
}

}  // namespace kv::platform
