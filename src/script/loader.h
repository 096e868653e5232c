// Loading the script into the script buffer, the first-line headers, and the label table.
#pragma once
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// One-byte XOR keys of the two scrambled containers.
constexpr unsigned char kZatKey = 0x84;
constexpr unsigned char kDatKey = 0x4B;

void load_script(Engine& e);
// Decides between the numbered `.txt` files and UTF-8 `.utf` files (used when no 0.txt / 00.txt
// exists and 0.utf or 00.utf does; they make the code page UTF-8). True when either kind is present.
bool choose_script_files(Engine& e);
// The name a `;gameid NAME` line among the script's first comment lines gives the game (bytes in the
// game's code page), or "". Read before the script itself, since the save folder depends on it.
std::string peek_game_id(Engine& e);
// Applies the ;mode / ;value headers at the start of the buffer.
void apply_script_headers(Engine& e);
void build_label_table(Engine& e);
// Sets the script position to a label (name without '*', any case) and logs it.
void jump_to_label(Engine& e, std::string_view name);
// The label's position, or -1.
int32_t find_label(const Engine& e, std::string_view name);

// Call stack.
void push_call_frame(Engine& e, int32_t return_pos);
bool stack_full(const Engine& e, int entries = 1);

}  // namespace kv
