/*
 * Normalises a name one code-page character at a time, so that differently cased or slashed
 * spellings of one name compare equal; add keeps each distinct normalised name once, in first-seen
 * order.
 */
#include "script/name_log.h"

#include "script/codepage.h"

namespace kv {

std::string NameLog::normalise(std::string_view name, const CodePage& cp) {
  std::string n;
  n.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t len = cp.char_length(name, i);
    if (len == 1) {
      char c = name[i];
      if (c == '/') c = '\\';
      else if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
      n += c;
    } else {
      n.append(name.substr(i, len));
    }
    i += len;
  }
  return n;
}

void NameLog::add(std::string_view name, const CodePage& cp) {
  if (names.size() >= kMaxLoggedNames) return;
  std::string n = normalise(name, cp);
  // insert returns false for a name already in the set, so a duplicate never reaches names and
  // both containers stay in step.
  if (set.insert(n).second) names.push_back(std::move(n));
}

}  // namespace kv
