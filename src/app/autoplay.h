// Unattended play for authors (`--autoplay[=SEED]`): text is clicked through, options and buttons are
// chosen at random from a seeded generator (the same seed takes the same route), and the labels the
// run reached are counted so that the end of the run can report coverage.
#pragma once
#include <cstdint>
#include <string>

namespace kv {

struct Engine;

// Whether this run is an autoplay run.
bool autoplay_on(const Engine& e);
// A random index below `count` (count > 0), counted as a choice taken.
int32_t autoplay_pick(Engine& e, int32_t count);
// Notes that the run reached a label (lower case, without '*').
void autoplay_reached(Engine& e, std::string_view label);
// The end-of-run summary (labels reached of all labels, choices taken), and the per-label coverage
// file when one was asked for.
void autoplay_report(Engine& e);

}  // namespace kv
