// Unattended play for authors (`--autoplay[=SEED]`): text is clicked through, and options, buttons,
// menu items and save/load slots are chosen so as to reach labels not reached yet. A seeded generator
// decides between equally good options, so the same seed takes the same route. Several routes
// (`--runs N`) share what they learnt: which option of a choice point led where, which one ended the
// game, and the labels already reached.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/autoplay_state.h"

namespace kv {

struct Engine;

// Whether this run is an autoplay run.
bool autoplay_on(const Engine& e);
// Chooses one of `count` options (count > 0) at the current script position, counted as a choice
// taken.
int32_t autoplay_pick(Engine& e, int32_t count, ChoiceKind kind);
// Notes that the run reached a label (lower case, without '*').
void autoplay_reached(Engine& e, std::string_view label);

// Prepares a fresh engine for route `route` (0 for the first) of a session sharing `memory`: its
// seed is the session's seed plus the route number.
void autoplay_begin_route(Engine& e, std::shared_ptr<AutoplayMemory> memory, uint32_t route);
// After the route: remembers whether its last choice ended the game (a run cut off by the time
// limit ended nothing), and prints the route's line: labels reached of all labels, choices taken.
void autoplay_end_route(Engine& e);
// Whether the routes so far together reached every label of the script: further routes would find
// nothing new, so the session stops there.
bool autoplay_every_label_reached(const Engine& e);
// The session's summary on stderr (with several routes the union of the labels they reached, the
// furthest label and the labels never reached), and the per-label coverage file when one was asked
// for. `e` is the engine of the last route (for the label list).
void autoplay_report(const Engine& e, const AutoplayMemory& memory);

}  // namespace kv
