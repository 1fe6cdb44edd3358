#include "platform/random.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tv {
namespace {

// The numbers std::mt19937 gives for the seed, as Rnd() forms them.
std::vector<float> Reference(std::uint32_t seed, std::size_t n) {
    std::mt19937 e(seed);
    std::vector<float> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(static_cast<float>(e() >> 8) * (1.0f / 16777216.0f));
    return v;
}

// Single numbers and blocks of every size mixed, across many regenerations
// of the state, give the numbers of std::mt19937.
TEST(Random, SequenceOfTheMersenneTwister) {
    for (std::uint64_t seed : {0ULL, 1ULL, 42ULL, 0x7A5EED5ULL, 0xFFFFFFFFULL, 0x123456789ABCDEFULL}) {
        const std::vector<float> want = Reference(static_cast<std::uint32_t>(seed ^ (seed >> 32)), 20000);
        SeedRandom(seed);
        std::vector<float> got;
        std::size_t block = 0;
        while (got.size() < want.size()) {
            if (block % 3 == 0) {
                got.push_back(Rnd());
            } else {
                std::vector<float> b(std::min(block * 37 % 1500, want.size() - got.size()));
                RndFill(b.data(), b.size());
                got.insert(got.end(), b.begin(), b.end());
            }
            ++block;
        }
        EXPECT_EQ(got, want) << seed;
    }
    SeedRandom(0, false);
}

TEST(Random, SavedStateRepeatsTheNumbers) {
    SeedRandom(9);
    for (int i = 0; i < 700; ++i) Rnd();
    const RandomState saved = SaveRandom();
    std::vector<float> a(1000), b(1000);
    RndFill(a.data(), a.size());
    RestoreRandom(saved);
    for (float& v : b) v = Rnd();
    EXPECT_EQ(a, b);
    EXPECT_FALSE(SaveRandom() == saved);
    SeedRandom(0, false);
}

}  // namespace
}  // namespace tv
