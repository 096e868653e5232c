// Collecting a line of display text for the display-text processor, and mapping its bytes back to the
// script positions they were read from.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// Collects the display-text line at the script position (variables expanded), leaving the line feed.
// Records where each part of the line came from, for display_line_resume().
// In single-byte text (a line that began with a backquote, or a segment between backquotes inside a
// line) `$`, `%` and `?` expand only before a digit, so that English punctuation stays text, and
// blanks after an expansion are kept. The backquotes inside the line are kept for the text side.
std::string collect_display_line(Engine& e, bool single_byte = false);

// The script position from which reading again produces `line` from byte `index` on, where `line` is
// the line the run loop collected last (with any end marks it appended). The text side moves the
// script position there when a wait it inserted inside the line hands over to a subroutine.
//
// A byte inside the text of a `$n` or `%n` expansion cannot be reached by reading the script again:
// the position is then the one after the expansion, and the rest of the expansion's text is kept: the
// run loop takes that position as display text (whatever byte is there, even the line feed) and puts
// the kept text in front of the line it collects, so nothing is lost or shown twice.
//
// For a line the run loop did not collect (`puttext`, a repeated wait), the position moves back by
// the number of bytes after `index`.
int32_t display_line_resume(Engine& e, std::string_view line, size_t index);

// English mode (`english` in the define block): whether a display line that is single-byte text
// begins at `pos`: one that begins with `>` (which is not shown), with `"`, or with a word that is no
// command, user command or alias. Always false without the declaration.
bool english_display_line(const Engine& e, int32_t pos);

// Whether script position `pos` lies inside a backquote segment of its script line (single-byte
// text): the backquotes before it on the line, outside `{}`, open and close segments.
bool in_backquote_segment(const Engine& e, int32_t pos);

// Forgets the record of the last line (the run loop calls it once the line has been shown).
void end_display_line(Engine& e);

}  // namespace kv
