// The input of a wait that owns it: selections, button waits, the right-click menu's screens, the
// lookback viewer, click and timed waits, the screen edit field and movies. A wait begins without the
// button releases and characters sent before it, then takes one event at a time: each call pumps one
// message and says what it meant for the wait. Arrow and page keys give steps: the first at once, then
// one every kModalKeyRepeatMs while a key is held (a quicker press gives none), on the engine's clock.
#pragma once
#include <cstdint>
#include <deque>

namespace kv {

struct Engine;

inline constexpr uint32_t kModalKeyRepeatMs = 125;

enum class ModalEventKind : uint8_t {
  None,    // nothing for the wait yet (an empty queue, a timer tick, a message the wait does not read)
  Move,    // the pointer moved to (x, y)
  Press,   // the left button went down at (x, y)
  Click,   // a left click: a button release at (x, y) (`at_pointer`), or Space / Enter
  Cancel,  // a right click, or Escape once it is released again, where the wait reads them
  Wheel,   // the wheel turned: `delta` > 0 away from the player
  Step,    // an arrow or page key the wait reads, pressed or repeating
};

enum class ModalStep : uint8_t { Up, Down, Left, Right, PageUp, PageDown };

// A bit per step for ModalSetup::steps.
constexpr uint8_t modal_step_bit(ModalStep s) { return uint8_t(1u << unsigned(s)); }
inline constexpr uint8_t kModalVertical = modal_step_bit(ModalStep::Up) | modal_step_bit(ModalStep::Down);
inline constexpr uint8_t kModalHorizontal = modal_step_bit(ModalStep::Left) | modal_step_bit(ModalStep::Right);
inline constexpr uint8_t kModalPages = modal_step_bit(ModalStep::PageUp) | modal_step_bit(ModalStep::PageDown);

struct ModalEvent {
  ModalEventKind kind = ModalEventKind::None;
  int32_t x = 0, y = 0;      // Move and Press: the pointer; Click: the last click position
  bool at_pointer = false;   // Click: made by a button release at (x, y), not by a key
  bool by_key = false;       // Cancel: Escape, not a right click
  int32_t delta = 0;         // Wheel
  ModalStep step = ModalStep::Up;
};

// How a wait begins. Every start forgets the record of the last message.
enum class ModalStart : uint8_t {
  KeepQueue,             // the queue is left as it is
  DropPending,           // button releases and characters waiting in the queue are dropped
  HandleQueuedThenDrop,  // what is queued is handled first (it belongs before the wait), then dropped
  DropThenHandleQueued,  // dropped first, then the rest of the queue is handled
};

// How one message is pumped: the pump's sleeps pace the wait on the engine's clock.
enum class ModalPace : uint8_t {
  Idle,   // sleeps 5 ms when the queue was empty
  Pause,  // sleeps 2 ms before each look at the queue
};

struct ModalSetup {
  ModalStart start = ModalStart::DropPending;
  ModalPace pace = ModalPace::Idle;
  // A wait that takes clicks consumes them; one that only watches (a timed wait) reports each left
  // button release and leaves the recorded clicks to the traps that look after it.
  bool takes_clicks = true;
  bool drop_right_releases = false;  // the start also drops pending right button releases
  bool drop_presses = false;         // and pending left button presses
  bool right_click_cancels = false;  // a right click is reported as Cancel (else left recorded)
  bool escape_cancels = false;       // Escape held is reported as Cancel once released
  uint8_t steps = 0;                 // the steps the wait reads (modal_step_bit)
};

class ModalInput {
 public:
  ModalInput(Engine& e, const ModalSetup& setup);

  // Pumps one message (unless an event of the last one is still to be given) and returns the next
  // event; ModalEventKind::None when there is nothing for the wait yet.
  ModalEvent next();
  // Whether the last call to next() handled a message (a timer tick counts).
  bool handled() const { return handled_; }

  // Drops the releases and characters queued meanwhile (after the wait redrew its screen).
  void drop_pending();
  // Asks for a Move at the pointer's present place, so what is under it is looked at afresh
  // (not in `lumiro` mode, where the pointer counts only once it moves).
  void look_at_pointer();

 private:
  void pump();
  void read_message();
  void read_step();
  void read_escape();

  Engine& e_;
  ModalSetup setup_;
  std::deque<ModalEvent> ready_;
  bool handled_ = false;
  bool stepped_ = false;  // the wait's first step comes at once; the next ones kModalKeyRepeatMs apart
  uint32_t last_step_ms_ = 0;
};

}  // namespace kv
