// The display-text processor: puts one prepared line of display text into the text window.
#pragma once
#include <cstdint>
#include <string_view>

namespace kv {

struct Engine;
struct CodePage;

// `single_byte`: a backquote line - single bytes take half a cell each and the line wraps between
// words; double-byte characters still take a whole cell.
void display_text(Engine& e, std::string_view line, bool single_byte = false);
// Line break of `br` and of the line end: new-line mark in the lookback, next line, overflow check.
void text_line_break(Engine& e);
// The mark `linepage2` appends to a line: '@' while the page has room, else '\\'.
char linepage2_mark(Engine& e);
// Milliseconds per character now in force (the menu's speed when the text speed is -1).
int32_t effective_text_speed(const Engine& e);
// Whether a character (its bytes) is in a list of characters in the code page `cp`.
bool char_in_list(std::string_view list, std::string_view ch, const CodePage& cp);
// Completes the wait a textgosub routine was entered from (`texec`).
void text_exec(Engine& e);

}  // namespace kv
