// Window messages as the engine's own enum, and the queue the pump and the waits share.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>

namespace kv::platform {

enum class MsgId : uint8_t {
  None,
  LButtonDown,
  LButtonUp,
  RButtonDown,
  RButtonUp,
  MouseMove,
  Wheel,    // wparam: signed wheel delta, 120 per notch, > 0 away from the user
  Char,     // wparam: character code
  KeyDown,  // wparam: Key
  KeyUp,    // wparam: Key
  Command,  // wparam: menu command id (low word) | notification (high word)
  Timer,
  Close,
  Paint,
  Destroy,
};

struct Message {
  MsgId id = MsgId::None;
  int32_t wparam = 0;
  int x = 0;  // pointer position in game pixels for mouse messages
  int y = 0;
};

using MessageFilter = std::function<bool(const Message&)>;

// FIFO of pending messages. Filtered peek and remove give the "is a left-button release waiting" and
// "remove pending left-button releases" operations that traps and waits need.
class MessageQueue {
 public:
  void post(const Message& m) { queue_.push_back(m); }
  bool empty() const { return queue_.empty(); }
  size_t size() const { return queue_.size(); }
  bool take(Message* out);
  bool peek(MsgId id, Message* out = nullptr) const;
  bool remove_first(MsgId id, Message* out = nullptr);
  int remove_all(MsgId id);
  bool peek_if(const MessageFilter& f, Message* out = nullptr) const;
  void clear() { queue_.clear(); }

 private:
  std::deque<Message> queue_;
};

}  // namespace kv::platform
