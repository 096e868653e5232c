#include "engine/modal_input.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/harness.h"

namespace kv::test {
namespace {

using platform::MsgId;

// An engine after its define block, with the clock on a multiple of 5 ms so that the idle pump
// (5 ms steps) meets every scripted time exactly.
RunResult idle_engine() {
  auto r = run_script(game_body(""));
  while (r.engine->platform.now_ms() % 5) r.engine->platform.sleep_ms(1);
  return r;
}

std::string describe(const ModalEvent& ev) {
  std::ostringstream o;
  switch (ev.kind) {
    case ModalEventKind::None: o << "none"; break;
    case ModalEventKind::Move: o << "move " << ev.x << "," << ev.y; break;
    case ModalEventKind::Press: o << "press " << ev.x << "," << ev.y; break;
    case ModalEventKind::Click: o << (ev.at_pointer ? "click " : "keyclick ") << ev.x << "," << ev.y; break;
    case ModalEventKind::Cancel: o << (ev.by_key ? "escape" : "rclick"); break;
    case ModalEventKind::Wheel: o << "wheel " << ev.delta; break;
    case ModalEventKind::Step: o << "step " << int(ev.step); break;
  }
  return o.str();
}

struct Case {
  const char* name;
  ModalSetup setup;
  std::vector<platform::Message> queued;  // already in the queue when the wait begins
  const char* input;                      // "at T EVENT" lines, T in ms after the wait began
  std::vector<std::string> expected;      // "T: event" for every event other than none
};

ModalSetup setup_of(ModalStart start, bool right_cancels, bool escape, uint8_t steps, bool takes = true) {
  ModalSetup s;
  s.start = start;
  s.right_click_cancels = right_cancels;
  s.escape_cancels = escape;
  s.steps = steps;
  s.takes_clicks = takes;
  return s;
}

// Events in, events out: what a wait sees of releases sent before it, clicks, keys, the wheel and the
// key repeat, on the virtual clock.
TEST(ModalInput, TurnsMessagesIntoEvents) {
  const auto drop = ModalStart::DropPending;
  const auto keep = ModalStart::KeepQueue;
  const Case cases[] = {
      {"a release sent before the wait is dropped", setup_of(drop, true, true, 0),
       {{MsgId::LButtonUp, 0, 1, 2}, {MsgId::Char, ' ', 0, 0}, {MsgId::MouseMove, 0, 7, 8}}, "",
       {"0: move 7,8"}},
      {"kept when the wait keeps the queue", setup_of(keep, true, true, 0), {{MsgId::LButtonUp, 0, 1, 2}}, "",
       {"0: click 1,2"}},
      {"a click: press, then release at the pointer", setup_of(drop, true, true, 0), {},
       "at 20 click 30 40\n", {"20: press 30,40", "20: click 30,40"}},
      {"Space and Enter click by key", setup_of(drop, false, false, 0), {},
       "at 10 click 5 6\nat 20 key space\nat 40 key enter\n",
       {"10: press 5,6", "10: click 5,6", "20: keyclick 5,6", "40: keyclick 5,6"}},
      {"right click and Escape cancel once", setup_of(drop, true, true, 0), {},
       "at 10 rclick 1 1\nat 30 key escape\n", {"10: rclick", "30: escape"}},
      {"a right click the wait does not read is left alone", setup_of(drop, false, false, 0), {},
       "at 10 rclick 1 1\nat 30 key escape\n", {}},
      {"the wheel", setup_of(drop, true, true, 0), {}, "at 15 wheel 1\nat 25 wheel -2\n",
       {"15: wheel 120", "25: wheel -240"}},
      {"a held arrow repeats every 125 ms; a quicker press gives no step", setup_of(drop, false, false, kModalVertical),
       {}, "at 100 keydown down\nat 400 keyup down\nat 410 key up\nat 500 key up\n",
       {"100: step 1", "225: step 1", "350: step 1", "500: step 0"}},
      {"keys the wait does not read give no step", setup_of(drop, false, false, kModalVertical), {},
       "at 10 key left\nat 20 key pageup\n", {}},
      {"a watching wait reports releases, also one that only stops skipping",
       setup_of(drop, false, false, 0, false), {}, "at 10 click 3 4\nat 20 key space\n",
       {"10: press 3,4", "10: click 3,4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = idle_engine();
    Engine& e = *r.engine;
    const uint32_t t0 = e.platform.now_ms();
    std::string input;
    std::istringstream lines(c.input);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string at, rest;
      uint32_t t = 0;
      words >> at >> t;
      std::getline(words, rest);
      input += "at " + std::to_string(t0 + t) + rest + "\n";
    }
    e.platform.set_input_script(platform::parse_input_script(input));
    for (const platform::Message& m : c.queued) e.platform.queue().post(m);
    ModalInput in(e, c.setup);
    std::vector<std::string> got;
    while (e.platform.now_ms() - t0 < 600) {
      const ModalEvent ev = in.next();
      if (ev.kind != ModalEventKind::None) got.push_back(std::to_string(e.platform.now_ms() - t0) + ": " + describe(ev));
    }
    EXPECT_EQ(got, c.expected);
  }
}

// A wait that takes clicks consumes them; one that only watches leaves them for the traps after it.
TEST(ModalInput, OnlyAWaitThatTakesClicksConsumesThem) {
  for (bool takes : {true, false}) {
    auto r = idle_engine();
    Engine& e = *r.engine;
    e.platform.queue().post({MsgId::LButtonUp, 0, 1, 2});
    ModalSetup s;
    s.start = ModalStart::KeepQueue;
    s.takes_clicks = takes;
    ModalInput in(e, s);
    EXPECT_EQ(in.next().kind, ModalEventKind::Click);
    EXPECT_EQ(e.app.input.left_click, !takes);
  }
}

// A release while skipping only stops skipping: no click for a wait that takes clicks.
TEST(ModalInput, ReleaseWhileSkippingIsNoClick) {
  auto r = idle_engine();
  Engine& e = *r.engine;
  input_start_skip(e.app.input);
  e.platform.queue().post({MsgId::LButtonUp, 0, 1, 2});
  ModalSetup s;
  s.start = ModalStart::KeepQueue;
  ModalInput in(e, s);
  EXPECT_EQ(in.next().kind, ModalEventKind::None);
  EXPECT_FALSE(e.app.input.skip_mode);
}

}  // namespace
}  // namespace kv::test
