/*
 * Queue operations for pending messages. The filtered lookups scan from the front, so the oldest
 * matching message is the one peeked at or removed.
 */
#include "platform/message.h"

#include <algorithm>

namespace kv::platform {

bool MessageQueue::take(Message* out) {
  // On an empty queue, *out is left untouched.
  if (queue_.empty()) return false;
  *out = queue_.front();
  queue_.pop_front();
  return true;
}

bool MessageQueue::peek(MsgId id, Message* out) const {
  return peek_if([id](const Message& m) { return m.id == id; }, out);
}

bool MessageQueue::peek_if(const MessageFilter& f, Message* out) const {
  auto it = std::find_if(queue_.begin(), queue_.end(), f);
  if (it == queue_.end()) return false;
  if (out) *out = *it;
  return true;
}

bool MessageQueue::remove_first(MsgId id, Message* out) {
  auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Message& m) { return m.id == id; });
  if (it == queue_.end()) return false;
  if (out) *out = *it;
  queue_.erase(it);
  return true;
}

// Removes every message with this id and returns how many were dropped; the remaining messages
// keep their order.
int MessageQueue::remove_all(MsgId id) {
  auto before = queue_.size();
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [id](const Message& m) { return m.id == id; }),
               queue_.end());
  return int(before - queue_.size());
}

}  // namespace kv::platform
