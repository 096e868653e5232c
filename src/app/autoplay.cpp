#include "app/autoplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "engine/engine.h"

namespace kv {

namespace {

// How many of the script's labels a record of reached labels holds.
size_t labels_reached(const Engine& e, const std::unordered_map<std::string, uint32_t>& reached) {
  size_t n = 0;
  for (const Label& l : e.script.labels) n += reached.count(l.name);
  return n;
}

int32_t point_of(AutoplayMemory& m, int32_t pos, ChoiceKind kind, int32_t count) {
  auto [it, fresh] = m.index.try_emplace({pos, kind, count}, int32_t(m.points.size()));
  if (fresh) m.points.push_back({std::vector<ChoiceOption>(size_t(count))});
  return it->second;
}

// Whether something is left to try from choice point p on, not passing through `from` (the point
// being decided, so that a loop back to it does not count): an option never taken there, or at a
// choice point met later on the way an option leads.
bool open_from(const AutoplayMemory& m, int32_t p, int32_t from) {
  if (p < 0 || p == from) return false;
  std::vector<uint8_t> seen(m.points.size());
  std::vector<int32_t> todo{p};
  seen[size_t(p)] = 1;
  seen[size_t(from)] = 1;
  while (!todo.empty()) {
    const ChoicePoint& cp = m.points[size_t(todo.back())];
    todo.pop_back();
    for (const ChoiceOption& o : cp.options) {
      if (o.tries == 0) return true;
      if (o.next >= 0 && !seen[size_t(o.next)]) {
        seen[size_t(o.next)] = 1;
        todo.push_back(o.next);
      }
    }
  }
  return false;
}

// Keeps the candidates for which `keep` holds, unless that leaves none.
template <class Keep>
void narrow(std::vector<int32_t>& candidates, Keep keep) {
  std::vector<int32_t> kept;
  for (int32_t k : candidates)
    if (keep(k)) kept.push_back(k);
  if (!kept.empty()) candidates.swap(kept);
}

// The option to take at choice point p: what was never taken first, then what leads to something
// not yet tried, avoiding the option that ended the game last time and, in a loop that came round
// without reaching a new label, the options this route already took there.
int32_t choose(AutoplayState& a, int32_t p) {
  AutoplayMemory& m = *a.memory;
  const std::vector<ChoiceOption>& opts = m.points[size_t(p)].options;
  std::vector<int32_t> candidates;
  for (int32_t k = 0; k < int32_t(opts.size()); ++k) candidates.push_back(k);
  narrow(candidates, [&](int32_t k) { return !opts[size_t(k)].ended; });
  auto seen = a.visited_at.find(p);
  if (seen != a.visited_at.end() && seen->second == m.discoveries) {
    const std::vector<bool>& taken = a.taken[p];
    narrow(candidates, [&](int32_t k) { return !taken[size_t(k)]; });
  }
  narrow(candidates, [&](int32_t k) { return opts[size_t(k)].tries == 0; });
  narrow(candidates, [&](int32_t k) { return open_from(m, opts[size_t(k)].next, p); });
  uint32_t fewest = UINT32_MAX;
  for (int32_t k : candidates) fewest = std::min(fewest, opts[size_t(k)].tries);
  narrow(candidates, [&](int32_t k) { return opts[size_t(k)].tries == fewest; });
  // Modulo keeps the route the same on every standard library; the bias is far below what matters
  // for picking among a few options.
  return candidates[a.rng() % uint32_t(candidates.size())];
}

// Share of the labels reached, in percent (an empty script counts as fully reached).
double percent(size_t reached, size_t all) { return all ? 100.0 * double(reached) / double(all) : 100.0; }

}  // namespace

bool autoplay_on(const Engine& e) { return e.options.autoplay; }

int32_t autoplay_pick(Engine& e, int32_t count, ChoiceKind kind) {
  if (count <= 0) return 0;
  AutoplayState& a = e.app.autoplay;
  ++a.choices;
  if (count == 1) return 0;  // nothing to learn where there is nothing to choose
  AutoplayMemory& m = *a.memory;
  const int32_t p = point_of(m, e.script.pos, kind, count);
  if (a.last_point >= 0) {
    ChoiceOption& before = m.points[size_t(a.last_point)].options[size_t(a.last_option)];
    before.next = p;
    before.ended = false;  // the game went on after it this time
  }
  const int32_t k = choose(a, p);
  ++m.points[size_t(p)].options[size_t(k)].tries;
  a.visited_at[p] = m.discoveries;
  std::vector<bool>& taken = a.taken[p];
  taken.resize(size_t(count));
  taken[size_t(k)] = true;
  a.last_point = p;
  a.last_option = k;
  return k;
}

void autoplay_reached(Engine& e, std::string_view label) {
  if (!e.options.autoplay) return;
  AutoplayState& a = e.app.autoplay;
  ++a.reached[std::string(label)];
  AutoplayMemory& m = *a.memory;
  if (++m.reached[std::string(label)] != 1) return;
  ++m.discoveries;
  if (a.last_point >= 0) ++m.points[size_t(a.last_point)].options[size_t(a.last_option)].new_labels;
}

void autoplay_begin_route(Engine& e, std::shared_ptr<AutoplayMemory> memory, uint32_t route) {
  AutoplayState& a = e.app.autoplay;
  a.memory = std::move(memory);
  a.rng.seed(e.options.autoplay_seed + route);
}

void autoplay_end_route(Engine& e) {
  AutoplayState& a = e.app.autoplay;
  AutoplayMemory& m = *a.memory;
  ++m.routes;
  if (a.last_point >= 0 && !e.platform.exit_due())
    m.points[size_t(a.last_point)].options[size_t(a.last_option)].ended = true;
  const size_t reached = labels_reached(e, a.reached);
  const size_t all = e.script.labels.size();
  std::fprintf(stderr, "kalvoret: autoplay seed %u: labels reached %zu/%zu (%.1f%%), choices taken %u\n",
               uint32_t(e.options.autoplay_seed + m.routes - 1), reached, all, percent(reached, all), a.choices);
}

bool autoplay_every_label_reached(const Engine& e) {
  return labels_reached(e, e.app.autoplay.memory->reached) == e.script.labels.size();
}

void autoplay_report(const Engine& e, const AutoplayMemory& m) {
  const std::vector<Label>& labels = e.script.labels;
  size_t reached = 0;
  const Label* furthest = nullptr;
  std::vector<const Label*> missed;
  for (const Label& l : labels) {
    if (!m.reached.count(l.name)) {
      missed.push_back(&l);
    } else {
      ++reached;
      if (!furthest || l.pos > furthest->pos) furthest = &l;
    }
  }
  const size_t all = labels.size();
  if (m.routes > 1)
    std::fprintf(stderr, "kalvoret: autoplay, %u routes together: labels reached %zu/%zu (%.1f%%)\n", m.routes,
                 reached, all, percent(reached, all));
  if (furthest) std::fprintf(stderr, "kalvoret: autoplay: furthest label reached *%s\n", furthest->name.c_str());
  if (!missed.empty()) {
    // A long list is cut short; the coverage file names every label.
    constexpr size_t kListed = 40;
    std::string list;
    for (size_t i = 0; i < missed.size() && i < kListed; ++i) list += " *" + missed[i]->name;
    if (missed.size() > kListed) list += " …";
    std::fprintf(stderr, "kalvoret: autoplay: labels never reached (%zu):%s\n", missed.size(), list.c_str());
  }
  if (e.options.coverage_file.empty()) return;
  std::ofstream out(e.options.coverage_file);
  if (!out) {
    std::fprintf(stderr, "kalvoret: cannot write %s\n", e.options.coverage_file.c_str());
    return;
  }
  // One line per label in script order: the times the routes reached it, then the label.
  for (const Label& l : labels) {
    auto it = m.reached.find(l.name);
    out << (it == m.reached.end() ? 0 : it->second) << " *" << l.name << "\n";
  }
}

}  // namespace kv
