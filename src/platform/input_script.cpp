/*
 * Turns a headless input file's text into time-sorted events. From each line, everything after '#'
 * is dropped and the rest is split on whitespace. The line must read "at TIME VERB ..."; the verb
 * chooses the event kind and the words it still needs. Any malformed part throws through bad with
 * the line number. Events are gathered in file order and then stably sorted by time, so lines with
 * equal times keep their file order.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "platform/keys.h"

namespace kv::platform {
namespace {

[[noreturn]] void bad(int line_no, const std::string& why) {
  throw std::runtime_error("input line " + std::to_string(line_no) + ": " + why);
}

int to_int(const std::string& s, int line_no) {
  try {
    size_t used = 0;
    // The whole word must be used: "12x" is rejected. stol's invalid_argument and out_of_range
    // both derive from logic_error and become the same message. The runtime_error that bad throws
    // is not a logic_error, so it passes through this catch.
    long v = std::stol(s, &used, 10);
    if (used != s.size()) bad(line_no, "not a number: " + s);
    return int(v);
  } catch (const std::logic_error&) {
    bad(line_no, "not a number: " + s);
  }
}

int key_value(const std::string& name, int line_no) {
  Key k = key_from_name(name);
  if (k == Key::None) bad(line_no, "unknown key: " + name);
  return int(k);
}

}  // namespace

InputScript parse_input_script(std::string_view text) {
  InputScript script;
  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    // Because '#' always starts a comment, answers and file names cannot contain it.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    // Blank and comment-only lines were already skipped, so every line that reaches here must be
    // an event.
    if (w.size() < 3 || w[0] != "at") bad(line_no, "expected 'at TIME EVENT'");
    InputEvent e;
    int at = to_int(w[1], line_no);
    if (at < 0) bad(line_no, "negative time");
    e.at_ms = uint32_t(at);
    const std::string& verb = w[2];
    auto pos = [&](size_t first, bool required) {
      // A position counts only when both X and Y are present. A single extra word is ignored for
      // verbs whose position is optional: "at 100 click 5" uses the current pointer.
      if (w.size() >= first + 2) {
        e.has_pos = true;
        e.x = to_int(w[first], line_no);
        e.y = to_int(w[first + 1], line_no);
      } else if (required) {
        bad(line_no, verb + " needs X Y");
      }
    };
    auto rest = [&]() {
      // The words after the verb, joined by single spaces (answers and file names may hold spaces).
      std::string r;
      // Whitespace runs between words collapse, so "a   b" becomes "a b".
      for (size_t i = 3; i < w.size(); ++i) r += (i > 3 ? " " : "") + w[i];
      return r;
    };
    if (verb == "click") { e.kind = InputKind::Click; pos(3, false); }
    else if (verb == "rclick") { e.kind = InputKind::RClick; pos(3, false); }
    else if (verb == "move") { e.kind = InputKind::Move; pos(3, true); }
    else if (verb == "ldown") { e.kind = InputKind::LDown; pos(3, false); }
    else if (verb == "lup") { e.kind = InputKind::LUp; pos(3, false); }
    else if (verb == "wheel") {
      if (w.size() < 4) bad(line_no, "wheel needs N");
      e.kind = InputKind::Wheel; e.value = to_int(w[3], line_no);
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      if (w.size() < 4) bad(line_no, verb + " needs a key name");
      e.kind = verb == "key" ? InputKind::Key : verb == "keydown" ? InputKind::KeyDown : InputKind::KeyUp;
      const std::string& name = w[3];
      // A one-letter name that is not in the key table becomes a Char event, even for keydown or
      // keyup. So "q" sends the character 'q', while "z", "x" and "c" stay keys.
      if (name.size() == 1 && key_from_name(name) == Key::None) {
        // A plain character key: delivered as a character message.
        e.kind = InputKind::Char;
        e.value = (unsigned char)name[0];
      } else {
        e.value = key_value(name, line_no);
      }
    } else if (verb == "pad" || verb == "paddown" || verb == "padup") {
      if (w.size() < 4) bad(line_no, verb + " needs a button name");
      e.kind = verb == "pad" ? InputKind::Pad : verb == "paddown" ? InputKind::PadDown : InputKind::PadUp;
      e.value = int(pad_button_from_name(w[3]));
      // An unknown pad name comes back as PadButton::Count, which is the signal checked here.
      if (e.value == int(PadButton::Count)) bad(line_no, "unknown pad button: " + w[3]);
    } else if (verb == "char") {
      if (w.size() < 4 || w[3].size() != 1) bad(line_no, "char needs one character");
      e.kind = InputKind::Char; e.value = (unsigned char)w[3][0];
    } else if (verb == "menu") {
      if (w.size() < 4) bad(line_no, "menu needs an id");
      e.kind = InputKind::Menu; e.value = to_int(w[3], line_no);
    } else if (verb == "answer") {
      e.kind = InputKind::Answer; e.text = rest();
    } else if (verb == "shot") {
      if (w.size() < 4) bad(line_no, "shot needs a file name");
      e.kind = InputKind::Shot; e.text = rest();
    } else if (verb == "quit") {
      e.kind = InputKind::Quit;
    } else {
      bad(line_no, "unknown event: " + verb);
    }
    script.events.push_back(std::move(e));
  }
  // Stable, so events with the same time keep their order from the file.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at_ms < b.at_ms; });
  return script;
}

}  // namespace kv::platform
