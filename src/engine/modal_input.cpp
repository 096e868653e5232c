#include "engine/modal_input.h"

#include "app/pump.h"
#include "engine/engine.h"

namespace kv {

namespace {

using platform::Key;
using platform::MsgId;

// The step keys in the order they are looked at: when two are held, the first one counts.
constexpr struct {
  ModalStep step;
  Key key;
} kStepKeys[] = {
    {ModalStep::Up, Key::Up},         {ModalStep::PageUp, Key::PageUp}, {ModalStep::Down, Key::Down},
    {ModalStep::PageDown, Key::PageDown}, {ModalStep::Left, Key::Left}, {ModalStep::Right, Key::Right},
};

void handle_all_queued(Engine& e) {
  while (pump_once(e)) {
  }
}

}  // namespace

ModalInput::ModalInput(Engine& e, const ModalSetup& setup) : e_(e), setup_(setup) {
  switch (setup_.start) {
    case ModalStart::KeepQueue: input_forget_message(e_.app.input); break;
    case ModalStart::DropPending: drop_pending(); break;
    case ModalStart::HandleQueuedThenDrop:
      handle_all_queued(e_);
      drop_pending();
      break;
    case ModalStart::DropThenHandleQueued:
      drop_pending();
      handle_all_queued(e_);
      break;
  }
  if (setup_.takes_clicks) input_clear_clicks(e_.app.input);
}

void ModalInput::drop_pending() {
  // Clicks still in the backend's own queue are moved over first, so they are dropped with the rest;
  // the record of the last message is cleared, so a release handled just before the wait cannot
  // pass for one handled during it.
  e_.platform.take_backend_events();
  platform::MessageQueue& q = e_.platform.queue();
  q.remove_all(MsgId::LButtonUp);
  q.remove_all(MsgId::Char);
  if (setup_.drop_right_releases) q.remove_all(MsgId::RButtonUp);
  if (setup_.drop_presses) q.remove_all(MsgId::LButtonDown);
  input_forget_message(e_.app.input);
}

void ModalInput::look_at_pointer() {
  if (e_.script.modes.lumiro) return;
  e_.platform.queue().post({MsgId::MouseMove, 0, e_.platform.mouse_x(), e_.platform.mouse_y()});
}

ModalEvent ModalInput::next() {
  if (ready_.empty()) {
    // What the message meant comes before a step: a step moves the pointer, and must not be
    // undone by a pointer position the message brought from before it.
    pump();
    read_message();
    read_step();
    read_escape();
  }
  if (ready_.empty()) return {};
  ModalEvent ev = ready_.front();
  ready_.pop_front();
  return ev;
}

void ModalInput::pump() {
  // Timer ticks leave the record alone: cleared here, it names only a message of this pump.
  input_forget_message(e_.app.input);
  handled_ = setup_.pace == ModalPace::Pause ? pump_with_pause(e_) : pump_or_idle(e_);
}

void ModalInput::read_step() {
  if (!setup_.steps) return;
  for (const auto& k : kStepKeys) {
    if (!(setup_.steps & modal_step_bit(k.step)) || !key_held(e_, k.key)) continue;
    const uint32_t now = e_.platform.now_ms();
    if (!stepped_ || now - last_step_ms_ >= kModalKeyRepeatMs) {
      stepped_ = true;
      last_step_ms_ = now;
      ModalEvent ev;
      ev.kind = ModalEventKind::Step;
      ev.step = k.step;
      ready_.push_back(ev);
    }
    return;
  }
}

void ModalInput::read_message() {
  InputState& in = e_.app.input;
  const auto id = MsgId(in.last_msg_id);
  ModalEvent ev;
  ev.x = in.click_x;
  ev.y = in.click_y;
  if (setup_.takes_clicks && input_take_left_click(in)) {
    ev.kind = ModalEventKind::Click;
    ev.at_pointer = id == MsgId::LButtonUp;
  } else if (setup_.takes_clicks && setup_.right_click_cancels && input_take_right_click(in)) {
    ev.kind = ModalEventKind::Cancel;
  } else if (!setup_.takes_clicks && id == MsgId::LButtonUp) {
    ev.kind = ModalEventKind::Click;
    ev.at_pointer = true;
  } else if (id == MsgId::MouseMove || id == MsgId::LButtonDown) {
    ev.kind = id == MsgId::MouseMove ? ModalEventKind::Move : ModalEventKind::Press;
    ev.x = in.last_param;
    ev.y = in.pointer_y;
  } else if (id == MsgId::Wheel) {
    ev.kind = ModalEventKind::Wheel;
    ev.delta = in.last_param;
  } else {
    return;
  }
  ready_.push_back(ev);
}

void ModalInput::read_escape() {
  if (!setup_.escape_cancels || !key_held(e_, Key::Escape)) return;
  // The key is waited out, so that whatever the wait opens next does not see it held.
  while (key_held(e_, Key::Escape) && !e_.app.quit) pump_or_idle(e_);
  input_take_right_click(e_.app.input);
  if (!ready_.empty() && ready_.back().kind == ModalEventKind::Cancel) return;
  ModalEvent ev;
  ev.kind = ModalEventKind::Cancel;
  ev.by_key = true;
  ready_.push_back(ev);
}

}  // namespace kv
