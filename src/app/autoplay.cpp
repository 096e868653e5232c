#include "app/autoplay.h"

#include <cstdio>
#include <fstream>

#include "app/engine.h"

namespace kv {

bool autoplay_on(const Engine& e) { return e.options.autoplay; }

int32_t autoplay_pick(Engine& e, int32_t count) {
  if (count <= 0) return 0;
  ++e.app.autoplay.choices;
  // Modulo keeps the route the same on every standard library; the bias is far below what matters
  // for picking among a few options.
  return int32_t(e.app.autoplay.rng() % uint32_t(count));
}

void autoplay_reached(Engine& e, std::string_view label) {
  if (!e.options.autoplay) return;
  ++e.app.autoplay.reached[std::string(label)];
}

void autoplay_report(Engine& e) {
  const AutoplayState& a = e.app.autoplay;
  size_t reached = 0;
  for (const Label& l : e.script.labels)
    if (a.reached.count(l.name)) ++reached;
  size_t all = e.script.labels.size();
  std::fprintf(stderr, "kalvoret: autoplay seed %u: labels reached %zu/%zu (%.1f%%), choices taken %u\n",
               e.options.autoplay_seed, reached, all, all ? 100.0 * double(reached) / double(all) : 100.0,
               a.choices);
  if (e.options.coverage_file.empty()) return;
  std::ofstream out(e.options.coverage_file);
  if (!out) {
    std::fprintf(stderr, "kalvoret: cannot write %s\n", e.options.coverage_file.c_str());
    return;
  }
  // One line per label in script order: the times the run reached it, then the label.
  for (const Label& l : e.script.labels) {
    auto it = a.reached.find(l.name);
    out << (it == a.reached.end() ? 0 : it->second) << " *" << l.name << "\n";
  }
}

}  // namespace kv
