// State of an autoplay session: what every route learnt about the game's choice points (shared by
// the routes of one `--runs N` session), and the state of the route being played.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kv {

// The kinds of places where an unattended run chooses.
enum class ChoiceKind : uint8_t {
  Selection,  // a selection's options
  Buttons,    // a button wait: a button, or a click beside them
  Menu,       // the right-click menu: an item, or leaving it
  Slots,      // the save/load screen: a slot, or leaving it
  YesNo,      // the yes/no box: yes, no, or leaving it
};

// One option of a choice point, as the routes so far found it.
struct ChoiceOption {
  uint32_t tries = 0;
  uint32_t new_labels = 0;  // labels first reached after taking it, before the next choice
  bool ended = false;       // the last time it was taken, the game ended before any other choice
  int32_t next = -1;        // the choice point met next after taking it (index into the points)
};

struct ChoicePoint {
  std::vector<ChoiceOption> options;
};

// What the routes of one session share: the labels reached and the choice points met.
struct AutoplayMemory {
  std::unordered_map<std::string, uint32_t> reached;  // label (lower case) -> times reached
  uint64_t discoveries = 0;                            // labels reached for the first time so far
  // A choice point is a place in the script, the kind of choice and the number of options.
  std::map<std::tuple<int32_t, ChoiceKind, int32_t>, int32_t> index;
  std::vector<ChoicePoint> points;
  uint32_t routes = 0;
};

struct AutoplayState {
  std::mt19937 rng;
  uint32_t choices = 0;
  std::unordered_map<std::string, uint32_t> reached;  // this route: label (lower case) -> times reached
  std::shared_ptr<AutoplayMemory> memory = std::make_shared<AutoplayMemory>();
  // The route's last choice, which the labels reached after it are credited to.
  int32_t last_point = -1;
  int32_t last_option = -1;
  // Per choice point met on this route: the discoveries count at its last visit and the options
  // taken there, to notice a loop that comes round without reaching anything new.
  std::unordered_map<int32_t, uint64_t> visited_at;
  std::unordered_map<int32_t, std::vector<bool>> taken;
};

}  // namespace kv
