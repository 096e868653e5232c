// Self-voicing: the page's text as it is shown, options and menu items as they are highlighted, read
// aloud by espeak-ng into the engine's own mixer (a voice of its own), so it is heard wherever the
// game's sound goes, --audio-out included. Skip mode and a click cut it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct Engine;

// The voice for a text: English for plain ASCII (backquote lines), else the code page's language
// (932 Japanese, 936 Chinese); UTF-8 text chooses by its characters (kana: Japanese).
std::string speech_language(int codepage, std::string_view utf8);

// Synthesises UTF-8 text: mono 16-bit samples at `*rate`; empty when espeak-ng is missing or fails.
std::vector<int16_t> synthesise(std::string_view utf8, const std::string& language, int* rate);

// The menu bar's "Self-voicing (V)" item: the same as key V.
constexpr int32_t kSpeechCommand = 48010;

// Key V and the menu item: speech on or off (kept in the player's settings).
void speech_toggle(Engine& e);
// Speaks text in the game's code page, cutting what was being said.
void speak(Engine& e, std::string_view bytes);
// The same for UTF-8 text (the engine's own texts).
void speak_utf8(Engine& e, std::string_view utf8);
// A click wait begins: the page's text not yet spoken is spoken.
void speak_page(Engine& e);
void speech_stop(Engine& e);
// Every pump: skip mode cuts the speech.
void speech_tick(Engine& e);

}  // namespace kv
