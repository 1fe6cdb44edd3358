// The one process-wide uniform generator of the tools.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv {

// Next value, single precision, in [0, 1).
float Rnd();
// The next n values into out, as n calls of Rnd() give them, without a call
// per value.
void RndFill(float* out, std::size_t n);
// Seeds the generator from the clock (the tools that start afresh each run).
void Randomize();
// Seeds it with a fixed value (tests, the driver's --seed). A seeded generator
// ignores later Randomize() calls so that scripted runs stay repeatable.
void SeedRandom(std::uint64_t seed, bool fixed = true);

// The generator's state, for a caller that draws ahead of what it uses and
// then puts back the state its use would have left: the 624 words of the
// Mersenne twister MT19937 (the numbers of std::mt19937) and the position of
// the next one.
struct RandomState {
    static constexpr int kWords = 624;
    std::uint32_t x[kWords];
    int p = kWords;
    bool operator==(const RandomState&) const = default;
};
RandomState SaveRandom();
void RestoreRandom(const RandomState& state);

}  // namespace tv
