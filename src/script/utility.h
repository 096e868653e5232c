// Helpers shared by the utility commands and other subsystems.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// C `atoi` of script text, saturating at the 32-bit range instead of overflowing.
int32_t script_atoi(std::string_view s);
// The decimal text of a value in full-width Shift_JIS characters ("－", "０" … "９"); pass it
// through CodePage::engine_text for the game's code page.
std::string fullwidth_number(int32_t value);
// `mid`: at most `count` units of `text` from unit `start` (bytes; in UTF-8 half cells, whole
// characters only).
struct CodePage;
std::string mid_text(const CodePage& cp, std::string_view text, int32_t start, int32_t count);
// Seeds the generator of `rnd` and `rnd2`.
void seed_random(Engine& e, uint32_t seed);
// Looks a key up in INI text: section and key compared without case; the value trimmed, one pair of
// surrounding double quotes removed. Nothing when the section or key is missing.
bool ini_lookup(std::string_view text, std::string_view section, std::string_view key, std::string* value);
// The path of a file named by the script: on disk, else extracted from the archives (then
// `*extracted` is set and the caller deletes the file). Empty when neither has it.
std::string find_or_produce_file(Engine& e, std::string_view name, bool* extracted);

}  // namespace kv
