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
// In a `single_byte` line (one that began with a backquote) `$`, `%` and `?` expand only before a
// digit, so that English punctuation stays text, and blanks after an expansion are kept.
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

// Forgets the record of the last line (the run loop calls it once the line has been shown).
void end_display_line(Engine& e);

}  // namespace kv
