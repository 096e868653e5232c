// The screen edit field of `textfield`: a one-line field over the game picture that ends on Enter,
// Tab (the return value 1), Escape on an empty field, or a click anywhere in the window.
#pragma once
#include <cstdint>
#include <string>

namespace kv {

struct Engine;

struct TextFieldRequest {
  int32_t var = 0;  // the string variable edited and stored
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t font_w = 0, font_h = 0;
  bool full_width = false;
};

void run_text_field(Engine& e, const TextFieldRequest& req);
// A control character reaching the open field: Tab, carriage return, Escape.
void text_field_key(Engine& e, int32_t ch);

}  // namespace kv
