// Script errors: every subsystem reports through script_error(), which throws ScriptError carrying the
// title, the message and the report text (file, line, excerpt) built from the current script position.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

struct ScriptError : std::runtime_error {
  ScriptError(std::string title_, std::string message_, std::string location_, std::string excerpt_)
      : std::runtime_error(message_), title(std::move(title_)), message(std::move(message_)),
        location(std::move(location_)), excerpt(std::move(excerpt_)) {}
  std::string title;     // UTF-8
  std::string message;   // UTF-8
  std::string location;  // "2.txt line:3"
  std::string excerpt;   // the two lines before the error and the line up to it, marked with | and >
  // The text of the error box: message, blank line, location, excerpt.
  std::string report() const { return message + "\n\n" + location + "\n" + excerpt; }
};

// Reports a script error at the current script position. Title and message are UTF-8; script bytes
// embedded in the message should go through script_text() first.
[[noreturn]] void script_error(Engine& e, std::string_view title, std::string_view message);

// Script bytes (in the game's code page) as UTF-8, for messages.
std::string script_text(const Engine& e, std::string_view bytes);

struct ScriptLocation {
  int file = 0;
  int line = 1;
};
// The numbered file and line of a script position.
ScriptLocation locate(const Engine& e, int32_t pos);
// Moves a location inside the line feeds of absent files back to the last line of the last file
// that holds text (where a script that runs off its end stops).
void step_back_from_missing_files(const Engine& e, int32_t end, ScriptLocation& loc);

// Shows the report (message box and stderr) and runs the report's shutdown steps.
void show_error_report(Engine& e, const ScriptError& err);

}  // namespace kv
