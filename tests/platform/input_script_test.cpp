/*
 * Tests the input-script parser, the message queue and the headless platform that replays a parsed
 * script. A script is made of `at <ms> <kind> ...` lines, with `#` comments and blank lines
 * allowed; the parser returns the events sorted by time and throws with the line number on a bad
 * line. The headless platform hands out those events, plus its timer, on `poll` once virtual time
 * reaches them. Virtual time moves forward with `sleep_ms` and with runs of busy polls.
 */
#include <gtest/gtest.h>

#include "platform/input_script.h"
#include "platform/message.h"
#include "platform/platform.h"

namespace kv::platform {
namespace {

// The lines are out of time order (30 before 10), so index 0 being the key shows the sort. The
// comment line and the blank line drop out, which leaves 8 events from 10 lines. `key a` becomes a
// Char event, and `answer` and `shot` keep the rest of the line, spaces included.
TEST(InputScript, ParsesEveryEventKind) {
  auto s = parse_input_script(
      "# comment\n"
      "at 30 click 10 20\n"
      "\n"
      "at 10 key enter   # trailing comment\n"
      "at 40 wheel -2\n"
      "at 50 answer some text\n"
      "at 60 shot out dir/a.png\n"
      "at 70 key a\n"
      "at 80 menu 40006\n"
      "at 90 quit\n");
  ASSERT_EQ(s.events.size(), 8u);
  EXPECT_EQ(s.events[0].kind, InputKind::Key);  // sorted by time
  EXPECT_EQ(s.events[0].value, int(Key::Enter));
  EXPECT_EQ(s.events[1].kind, InputKind::Click);
  EXPECT_TRUE(s.events[1].has_pos);
  EXPECT_EQ(s.events[1].x, 10);
  EXPECT_EQ(s.events[2].value, -2);
  EXPECT_EQ(s.events[3].text, "some text");
  EXPECT_EQ(s.events[4].text, "out dir/a.png");
  EXPECT_EQ(s.events[5].kind, InputKind::Char);
  EXPECT_EQ(s.events[5].value, 'a');
  EXPECT_EQ(s.events[6].value, 40006);
  EXPECT_EQ(s.events[7].kind, InputKind::Quit);
}

TEST(InputScript, RejectsMalformedLinesWithTheirNumber) {
  const char* bad[] = {"at x click", "click 1 2", "at 5 move 1", "at 5 key nosuchkey", "at 5 fly",
                       "at -3 click", "at 5 wheel", "at 5 char ab", "at 5 key f13"};
  for (const char* line : bad) {
    try {
      parse_input_script(std::string("\n") + line);
      ADD_FAILURE() << "accepted: " << line;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

// `peek` leaves the queue at 4 messages. `remove_first` takes the earliest match (x 2), and
// `remove_all` then finds only the one left. `take` returns the rest in the order they were
// posted.
TEST(MessageQueue, FilteredPeekAndRemoveKeepOrder) {
  MessageQueue q;
  q.post({MsgId::MouseMove, 0, 1, 1});
  q.post({MsgId::LButtonUp, 0, 2, 2});
  q.post({MsgId::Char, 'a', 0, 0});
  q.post({MsgId::LButtonUp, 0, 3, 3});
  Message m;
  EXPECT_TRUE(q.peek(MsgId::LButtonUp, &m));
  EXPECT_EQ(m.x, 2);
  EXPECT_EQ(q.size(), 4u);
  EXPECT_TRUE(q.remove_first(MsgId::LButtonUp, &m));
  EXPECT_EQ(m.x, 2);
  EXPECT_EQ(q.remove_all(MsgId::LButtonUp), 1);
  EXPECT_FALSE(q.peek(MsgId::LButtonUp));
  ASSERT_TRUE(q.take(&m));
  EXPECT_EQ(m.id, MsgId::MouseMove);
  ASSERT_TRUE(q.take(&m));
  EXPECT_EQ(m.id, MsgId::Char);
  EXPECT_FALSE(q.take(&m));
}

// The first poll at time 0 gives nothing. At 30 ms the timer fires, and at 110 ms the click at 100
// arrives as a button down and up at (5, 6), which also moves the mouse.
TEST(HeadlessPlatform, DeliversEventsAtTheirTimeAndGeneratesTheTimer) {
  auto p = make_headless_platform();
  p->set_input_script(parse_input_script("at 100 click 5 6\n"));
  p->start_timer(30);
  p->poll();
  EXPECT_TRUE(p->queue().empty());
  p->sleep_ms(30);
  p->poll();
  Message m;
  ASSERT_TRUE(p->queue().take(&m));
  EXPECT_EQ(m.id, MsgId::Timer);
  p->sleep_ms(80);
  p->poll();
  EXPECT_TRUE(p->queue().peek(MsgId::LButtonDown));
  EXPECT_TRUE(p->queue().peek(MsgId::LButtonUp, &m));
  EXPECT_EQ(m.x, 5);
  EXPECT_EQ(p->mouse_y(), 6);
}

// `key ctrl` is a single press: it shows as down for one poll only. `keydown z` holds until its
// `keyup` at 10 ms.
TEST(HeadlessPlatform, KeyPressIsHeldUntilTheNextPoll) {
  auto p = make_headless_platform();
  p->set_input_script(parse_input_script("at 0 key ctrl\nat 0 keydown z\nat 10 keyup z\n"));
  p->poll();
  EXPECT_TRUE(p->key_down(Key::Ctrl));
  EXPECT_TRUE(p->key_down(Key::Z));
  p->poll();
  EXPECT_FALSE(p->key_down(Key::Ctrl));
  EXPECT_TRUE(p->key_down(Key::Z));
  p->sleep_ms(10);
  p->poll();
  EXPECT_FALSE(p->key_down(Key::Z));
}

// The Ok-only box leaves the queued answers alone, so "no" and "cancel" go to the next two boxes.
// With the queue empty, the last question returns Yes.
TEST(HeadlessPlatform, MessageBoxesTakeQueuedAnswers) {
  auto p = make_headless_platform();
  p->set_input_script(parse_input_script("at 0 answer no\nat 0 answer cancel\n"));
  p->poll();
  EXPECT_EQ(p->message_box("T", "plain", BoxButtons::Ok, BoxIcon::None), BoxAnswer::Ok);
  EXPECT_EQ(p->message_box("T", "q", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::No);
  EXPECT_EQ(p->message_box("T", "q", BoxButtons::OkCancel, BoxIcon::None), BoxAnswer::Cancel);
  EXPECT_EQ(p->message_box("T", "q", BoxButtons::YesNo, BoxIcon::Question), BoxAnswer::Yes);
  ASSERT_EQ(p->shown_boxes().size(), 4u);
  EXPECT_EQ(p->shown_boxes()[0], "[T] plain");
}

// Every 16th busy poll adds 1 ms, and a sleep restarts that count. After the 5 ms sleep (time 6)
// there are 15 + 1600 polls, and 1615 / 16 = 100 more, giving 106.
TEST(HeadlessPlatform, BusyPollsLetTimePassSleepsStartTheCountAgain) {
  auto p = make_headless_platform();
  for (int i = 0; i < 15; ++i) p->poll();
  EXPECT_EQ(p->now_ms(), 0u);
  p->poll();
  EXPECT_EQ(p->now_ms(), 1u);
  for (int i = 0; i < 10; ++i) p->poll();
  p->sleep_ms(5);
  for (int i = 0; i < 15; ++i) p->poll();
  EXPECT_EQ(p->now_ms(), 6u);  // the sleep began a new count
  for (int i = 0; i < 16 * 100; ++i) p->poll();
  EXPECT_EQ(p->now_ms(), 106u);
}

}  // namespace
}  // namespace kv::platform
