// The platform seam: every service the engine gets from the operating system (clock, window, input,
// message boxes, dialogs, audio device) goes through this interface. Two backends fill it in: sdl/
// (a real window) and headless/ (virtual clock, scripted input, captured frames). Both share the
// message queue, the 30 ms timer, the scripted input and the exit deadline kept here.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/keys.h"
#include "platform/message.h"
#include "platform/ui_types.h"

namespace kv::platform {

// A 24-bit BGR bottom-up picture with rows padded to 4 bytes: the layout of the engine's surfaces.
struct FrameView {
  const uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
};

// Fills `count` interleaved stereo signed 16-bit frames: the audio device's pull.
using AudioRender = std::function<void(int16_t* frames, size_t count)>;

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { None, Info, Warning, Error, Question };
enum class BoxAnswer { Ok, Cancel, Yes, No };

struct Capabilities {
  bool window = false;   // a real window the player sees
  bool dialogs = false;  // modal dialogs drawn in the window
  bool audio = false;    // an audio output device
};

class Platform;

// A source of gamepad events polled with the backend's own events (the SDL game controllers).
class PadSource {
 public:
  virtual ~PadSource() = default;
  virtual void poll(Platform& p) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Capabilities capabilities() const = 0;

  // Clock. A headless sleep advances the virtual clock at once.
  virtual uint32_t now_ms() = 0;
  virtual void sleep_ms(uint32_t ms) = 0;

  // Window.
  virtual void create_window(int width, int height) = 0;
  virtual void resize_window(int width, int height) = 0;
  // The caption is kept here as well, for tests.
  virtual void set_caption(const std::string& utf8) { caption_ = utf8; }
  const std::string& caption() const { return caption_; }
  virtual void show_window() {}
  virtual void minimize_window() {}
  virtual void set_fullscreen(bool on) = 0;
  virtual bool fullscreen() const = 0;
  // Copies a rectangle of the display surface to what the window shows.
  virtual void present(const FrameView& frame, int x, int y, int w, int h) = 0;
  // How many frames the window has shown so far (presents reach the display at most once per
  // refresh); 0 without a window. For measurements.
  virtual uint64_t frames_shown() const { return 0; }
  // When the window shows its next frame (now_ms() clock): a picture drawn for that moment is the
  // one the player sees. Without a window every present is seen at once: now.
  virtual uint32_t next_frame_ms() { return now_ms(); }
  // Writes what the window shows now to a PNG file.
  virtual bool save_shot(const std::string& path) = 0;
  virtual void warp_mouse(int /*x*/, int /*y*/) {}
  // Sets a colour cursor (32-bit BGRA top-down pixels); empty pixels restore the arrow.
  virtual void set_cursor(const std::vector<uint8_t>& /*bgra*/, int /*w*/, int /*h*/, int /*hot_x*/,
                          int /*hot_y*/) {}

  // Input: move pending events of the backend and due scripted events into the queue, and post the
  // timer message when its period has passed.
  void poll();
  // Moves the events still waiting in the backend's own queue (SDL's) into the engine's queue, and
  // nothing else: operations that remove pending messages call it first, so that an event the player
  // made just before is removed too instead of arriving a moment later.
  void take_backend_events() { poll_backend(); }
  MessageQueue& queue() { return queue_; }
  bool key_down(Key k) const;
  // Keys the game reads itself, which the window's menu bar must leave alone: F10 while `getfunction`
  // is on (button waits return it), Alt while it is part of the skip key (`ctrlalt`).
  void set_game_keys(bool f10, bool alt) {
    game_f10_ = f10;
    game_alt_ = alt;
  }
  // Last known pointer position in game pixels.
  int mouse_x() const { return mouse_x_; }
  int mouse_y() const { return mouse_y_; }

  // Gamepad: a button pressed or released becomes the messages and key states of its action in the
  // player's mapping (a click, an arrow key, the skip key held ...).
  void pad_button(PadButton b, bool down);
  void set_pad_map(const std::array<PadAction, size_t(PadButton::Count)>& map) { pad_map_ = map; }
  void set_pad_source(std::unique_ptr<PadSource> source) { pad_source_ = std::move(source); }

  // The 30 ms window timer.
  void start_timer(uint32_t period_ms);
  void stop_timer() { timer_period_ = 0; }

  // Message boxes; the headless backend prints them and answers from the scripted answers.
  virtual BoxAnswer message_box(const std::string& title, const std::string& text, BoxButtons buttons,
                                BoxIcon icon) = 0;
  // The menu bar above the game picture; while it is shown in a window the window is taller by its
  // height and the picture keeps its size. Backends without a window only keep it.
  virtual void set_menu_bar(const MenuBar& bar) { menu_bar_ = bar; }
  const MenuBar& menu_bar() const { return menu_bar_; }
  // One step of a modal dialog: backends with dialogs draw it for a frame and report what the player
  // did (editing `view`); the others answer from the scripted answers.
  virtual DialogEvent dialog_step(DialogView& view) { return scripted_dialog_step(view); }
  // The screen edit field over the game picture; its text (UTF-8) is edited by the player, by
  // scripted characters, or set by the program.
  virtual void open_text_field(const TextFieldView& view, const std::string& utf8) {
    field_ = view;
    field_open_ = true;
    field_text_ = utf8;
  }
  virtual void close_text_field() { field_open_ = false; }
  bool text_field_open() const { return field_open_; }
  std::string& text_field_text() { return field_text_; }
  // The debug window: shown while `view` is set; the backend draws its trace and lets the player
  // tick its step box (`*step`) or close it (`*open` cleared).
  virtual void set_debug_window(DebugView* view) { debug_view_ = view; }

  // Audio output. The device pulls frames from `render` at the returned rate (`wanted_rate` when the
  // device takes it). Without a device (headless, or none free) a virtual device mixes in step with
  // now_ms(): headless from virtual time 0, so frame n of the output is heard at n / rate seconds.
  int open_audio(AudioRender render, int wanted_rate);
  void close_audio();
  // True while a real device plays; false for the virtual device.
  bool audio_on_device() const { return audio_on_device_; }
  // Mixes what the virtual device owes up to now; sleeps and polls call it.
  void advance_virtual_audio();

  // Scripted input (the headless input file; the SDL backend accepts it too for smoke tests).
  void set_input_script(InputScript script) {
    script_ = std::move(script);
    next_event_ = 0;
  }
  // Whether scripted events or automatic clicks are still to come.
  bool has_pending_input() const { return next_event_ < script_.events.size() || autoclick_ms_ != 0; }
  // Virtual time at which the run ends as by `end`; 0 = never.
  void set_exit_after(uint32_t ms) { exit_after_ = ms; }
  // Also true once a terminating signal arrived (catch_termination_signals): the game ends as
  // after a confirmed close, without asking.
  bool exit_due();
  // A left click every `ms` (0 = off).
  void set_autoclick(uint32_t ms) { autoclick_ms_ = ms; next_autoclick_ = ms; }
  // Answers queued by scripted `answer` events, consumed by message boxes and dialogs in order.
  // Without a window the next answer of the input script is taken even when it is due later.
  std::optional<std::string> take_answer();
  // The answer take_answer would give, left in place; nullptr when none.
  const std::string* peek_answer();
  // Tests: called at every poll with the virtual time, after the due scripted events were queued, to
  // look at the engine in the middle of a wait.
  void set_poll_probe(std::function<void(uint32_t now)> probe) { poll_probe_ = std::move(probe); }
  // Messages shown in boxes so far ("[TITLE] TEXT"), for tests.
  const std::vector<std::string>& shown_boxes() const { return boxes_; }

 protected:
  // Backend events into the queue (SDL); the headless backend has none.
  virtual void poll_backend() {}
  // A real audio device pulling from `render`: its rate, or 0 when none could be opened.
  virtual int open_audio_device(const AudioRender& /*render*/, int /*wanted_rate*/) { return 0; }
  virtual void close_audio_device() {}
  void post_mouse(MsgId id, int x, int y, int32_t wparam = 0);
  void set_key(Key k, bool down) { keys_[size_t(k)] = down; }
  void record_box(const std::string& title, const std::string& text);

  // Answers a dialog step from the scripted answers: "ok", "cancel"/"close", numbers for sliders
  // ("30,40,50"), an index or an entry's text for a choice, any text for a text field; none queued
  // abandons the dialog.
  DialogEvent scripted_dialog_step(DialogView& view);

  MessageQueue queue_;
  std::function<void(uint32_t)> poll_probe_;
  MenuBar menu_bar_;
  std::string caption_;
  TextFieldView field_;
  bool field_open_ = false;
  std::string field_text_;
  DebugView* debug_view_ = nullptr;
  std::array<bool, size_t(Key::Count)> keys_{};
  int mouse_x_ = 0, mouse_y_ = 0;
  bool game_f10_ = false, game_alt_ = false;  // set_game_keys
  std::vector<std::string> answers_;
  std::vector<std::string> boxes_;
  bool quit_requested_ = false;  // a scripted `quit`: the close confirmation is answered yes

 private:
  bool pull_scripted_answer();
  void deliver(const InputEvent& e);
  void deliver_due_events(uint32_t now);
  InputScript script_;
  size_t next_event_ = 0;
  std::array<PadAction, size_t(PadButton::Count)> pad_map_{};
  std::unique_ptr<PadSource> pad_source_;
  std::vector<PadButton> pad_release_next_poll_;
  std::vector<Key> release_next_poll_;
  uint32_t timer_period_ = 0, next_timer_ = 0;
  uint32_t exit_after_ = 0;
  uint32_t autoclick_ms_ = 0, next_autoclick_ = 0;
  bool audio_on_device_ = false;
  AudioRender virtual_render_;
  int virtual_rate_ = 0;
  uint32_t virtual_start_ms_ = 0;
  uint64_t virtual_frames_ = 0;
  bool in_virtual_render_ = false;
};

// SIGTERM, SIGINT and SIGHUP set the termination flag that exit_due reports, instead of killing the
// process: a desktop logout or a service manager ends the game through its exit sequence (global
// variables, read history and settings written, temporary folder removed). A second signal kills.
void catch_termination_signals();
bool termination_requested();

// The SDL backend when a display is available and not headless; nullptr when SDL cannot start.
std::unique_ptr<Platform> make_sdl_platform();
std::unique_ptr<Platform> make_headless_platform();

}  // namespace kv::platform
