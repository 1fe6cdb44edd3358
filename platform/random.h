// The one process-wide uniform generator of the tools.
#pragma once

#include <cstdint>

namespace tv {

// Next value, single precision, in [0, 1).
float Rnd();
// Seeds the generator from the clock (the tools that start afresh each run).
void Randomize();
// Seeds it with a fixed value (tests, the driver's --seed). A seeded generator
// ignores later Randomize() calls so that scripted runs stay repeatable.
void SeedRandom(std::uint64_t seed, bool fixed = true);

}  // namespace tv
