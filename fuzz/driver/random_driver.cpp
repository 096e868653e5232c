// Runs a libFuzzer-style target without libFuzzer: feeds it seeded pseudo-random inputs (and any files
// named on the command line). Used where clang's libFuzzer is not available, and by ctest as a smoke run.
// usage: fuzz_smoke TARGET [ITERATIONS] [FILE...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "driver/random_driver.h"

int main(int argc, char** argv) {
  const kv::fuzz::Target* target = nullptr;
  if (argc > 1)
    for (const kv::fuzz::Target& t : kv::fuzz::targets())
      if (std::string(argv[1]) == t.name) target = &t;
  if (!target) {
    std::fprintf(stderr, "usage: fuzz_smoke TARGET [ITERATIONS] [FILE...]; targets:");
    for (const kv::fuzz::Target& t : kv::fuzz::targets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  const auto run = target->run;
  long iterations = 1000;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    char* end = nullptr;
    long n = std::strtol(argv[i], &end, 10);
    if (end && *end == 0) iterations = n;
    else files.push_back(argv[i]);
  }
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    run(bytes.data(), bytes.size());
  }
  std::mt19937 rng(12345);
  std::vector<uint8_t> buf;
  for (long i = 0; i < iterations; ++i) {
    size_t len = rng() % (i % 10 == 0 ? 4096 : 256);
    buf.resize(len);
    // Mostly printable bytes so text parsers get past their first checks.
    for (auto& b : buf) b = (rng() % 4 == 0) ? uint8_t(rng()) : uint8_t(32 + rng() % 95);
    run(buf.data(), buf.size());
  }
  std::printf("ran %ld inputs\n", iterations + long(files.size()));
  return 0;
}
