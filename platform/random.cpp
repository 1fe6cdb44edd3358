#include "platform/random.h"

#include <chrono>
#include <random>

namespace tv {

namespace {
struct Generator {
    std::mt19937 engine{0x7A5EED5u};
    bool fixed = false;
};
Generator& gen() {
    static Generator g;
    return g;
}
// 24 random bits give every single-precision value step in [0, 1).
inline float Unit(std::uint32_t bits) { return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f); }
}  // namespace

float Rnd() { return Unit(gen().engine()); }

void RndFill(float* out, std::size_t n) {
    std::mt19937& e = gen().engine;
    for (std::size_t i = 0; i < n; ++i) out[i] = Unit(static_cast<std::uint32_t>(e()));
}

void Randomize() {
    if (gen().fixed) return;
    auto t = std::chrono::steady_clock::now().time_since_epoch().count() ^
             std::chrono::system_clock::now().time_since_epoch().count();
    gen().engine.seed(static_cast<std::mt19937::result_type>(t ^ (t >> 32)));
}

void SeedRandom(std::uint64_t seed, bool fixed) {
    gen().engine.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    gen().fixed = fixed;
}

RandomState SaveRandom() { return gen().engine; }

void RestoreRandom(const RandomState& state) { gen().engine = state; }

}  // namespace tv
