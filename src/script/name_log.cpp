#include "script/name_log.h"

#include <cctype>

namespace kv {

std::string NameLog::normalise(std::string_view name) {
  std::string n(name);
  for (char& c : n) {
    if (c == '/') c = '\\';
    else c = char(std::toupper((unsigned char)c));
  }
  return n;
}

void NameLog::add(std::string_view name) {
  if (names.size() >= kMaxLoggedNames) return;
  std::string n = normalise(name);
  if (set.insert(n).second) names.push_back(std::move(n));
}

}  // namespace kv
