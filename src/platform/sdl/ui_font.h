// The interface's font (menu bar, dialogs, message boxes): faces fontconfig finds, merged into one
// Dear ImGui font so that every character the engine's own texts use is drawn, whichever face has it.
#pragma once
#include <imgui.h>

#include <string>
#include <vector>

namespace kv::platform {

struct FontFace {
  std::string file;
  int index = 0;
};

// The faces for the interface, in order of preference: a Japanese face, a simplified Chinese face,
// and a face with the half-width katakana (the first two may lack them). Each is taken only when it
// holds a character of its kind; a face found twice is listed once.
std::vector<FontFace> interface_font_faces();

// Adds the interface font to `atlas` at `size` pixels: the faces merged in order, each giving the
// characters the ones before it lack. Falls back to the toolkit's built-in face (ASCII only) when
// fontconfig finds nothing. Returns the font.
ImFont* add_interface_font(ImFontAtlas& atlas, float size);

// The characters of the engine's own texts (menus, dialogs, boxes, error reports), beyond ASCII.
extern const char* const kEngineTextCharacters;

}  // namespace kv::platform
