// The input dialog ("文字列入力" / "数値入力") and the screen edit field: what the player typed is
// converted from UTF-8 to the game's code page and checked before the script gets it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "script/codepage.h"

namespace kv {

struct Engine;

// Longest answer the dialog and the field hand to the script, in bytes.
constexpr size_t kMaxAnswerBytes = 255;

struct InputRequest {
  std::string prompt;        // in the game's code page
  std::string default_text;  // in the game's code page
  int32_t max_len = 255;     // half-width cells (bytes in 932/936); -1 asks for a number
  bool full_width = false;   // every character must be a double-byte one
  bool has_sizes = false;
  int32_t sizes[4] = {0, 0, 0, 0};  // dialog width, height, edit width, height in points
  bool number() const { return max_len == -1; }
};

// The outcome of checking a typed answer: accepted (the code-page bytes) or refused with a message.
struct InputCheck {
  bool accepted = false;
  std::string bytes;
  std::string title, message;  // the refusal's box
};

// Converts UTF-8 to the code page without substitutes; false when a character has no code.
bool utf8_to_codepage_strict(int codepage, std::string_view utf8, std::string* out);
// Cuts code-page bytes to at most `limit` bytes without splitting a double-byte character.
std::string cut_to_bytes(const Engine& e, std::string_view bytes, size_t limit);
// The checks of the dialog's "決定" button.
InputCheck check_input_answer(const Engine& e, const InputRequest& req, std::string_view utf8);
// The full-width rule: every pair's first byte is a lead byte (0x81 … 0xFE).
bool all_full_width(std::string_view bytes, const CodePage& cp = default_codepage());

// Shows the input dialog until it gives an answer (code-page bytes). Cancel gives the default text,
// and is ignored while that is empty. Without anyone to answer, the default text.
std::string run_input_dialog(Engine& e, const InputRequest& req);

}  // namespace kv
