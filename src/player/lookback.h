// The lookback: the viewer that pages back through the text the player has read, the name tags the
// pages carried, and the button pictures. The page log itself is fed by the display-text processor
// (text/text_window.h: lookback_append, lookback_commit, lookback_flush, lookback_page).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

struct Engine;

// The name tag of the page being shown (a `[name]` line or an empty tag), kept to 255 bytes.
void lookback_set_tag(Engine& e, std::string_view tag);
// n = 0: the current tag; n >= 1: the tag of the n-th newest commit (the oldest when n is larger).
std::string lookback_tag(const Engine& e, int32_t n);

// Opens the viewer on the newest page. Returns 1 after the player closed it, 0 when there was no
// page to show or the run is quitting.
int32_t run_lookback(Engine& e);

// Loads the four default button pictures once per process (a missing file gives a blank picture).
void lookback_load_default_buttons(Engine& e);

}  // namespace kv
