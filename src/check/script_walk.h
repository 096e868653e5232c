// Splits a script buffer into its labels and command statements the way the run loop meets them,
// without running anything: for the script check and the autoplay coverage.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct CodePage;

struct ArgSpan {
  int32_t begin = 0, end = 0;  // bytes of the buffer, blanks trimmed
};

struct Statement {
  int32_t pos = 0;        // position of the command token
  std::string name;       // lower case, as written (a leading '_' kept)
  std::vector<ArgSpan> args;  // comma-separated arguments at the top level
  int32_t condition_end = -1;  // `if`/`notif`: where the condition ended (its command follows)
  int32_t end = 0;             // where the statement's text ends
};

struct LabelDef {
  int32_t pos = 0;  // position of the '*'
  std::string name;  // lower case
};

struct ScriptOutline {
  std::vector<LabelDef> labels;
  std::vector<Statement> statements;  // in script order; an `if`'s command follows the `if`
  std::vector<ArgSpan> text_lines;    // display text, from its first byte to the line end
  std::vector<int32_t> open_strings;  // quotes whose string runs into the line end
};

ScriptOutline outline_script(const std::string& buffer, const CodePage& codepage);

// The text of an argument that is one string literal ("..." or `...`), without its quotes; false
// when the argument is an expression, a variable or anything else.
bool literal_string(std::string_view buffer, ArgSpan arg, std::string* out);

}  // namespace kv
