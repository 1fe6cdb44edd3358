/*
 * Keeps one process-wide MT19937 state and turns its tempered words into floats in [0, 1). Seed
 * fills the 624 words and sets the position to 624, so the first draw runs Twist, which renews
 * every word in place and resets the position to 0. Each draw tempers the word at the position and
 * advances it. RndFill converts runs of consecutive words in bulk and gives the same sequence as
 * repeated Rnd calls. SaveRandom and RestoreRandom copy the whole state, position included.
 */
#include "platform/random.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tv {

namespace {

// MT19937 as std::mt19937 defines it, with the regeneration of the words
// and their tempering four at a time, so that many numbers cost little more
// than the arithmetic.
constexpr int kN = RandomState::kWords;
// Word k of a new block is mixed with the word kM places after it; past kN - kM that index wraps
// to words already renewed in this pass.
constexpr int kM = 397;
constexpr std::uint32_t kMatrix = 0x9908b0dfu;
constexpr std::uint32_t kUpper = 0x80000000u;
constexpr std::uint32_t kLower = 0x7fffffffu;

// Joins the top bit of a with the low 31 bits of its successor b, shifts right by one and XORs in
// far, plus kMatrix when the joined value is odd.
inline std::uint32_t Next(std::uint32_t a, std::uint32_t b, std::uint32_t far) {
    const std::uint32_t y = (a & kUpper) | (b & kLower);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

inline std::uint32_t Temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// 24 random bits give every single-precision value step in [0, 1).
inline float Unit(std::uint32_t bits) { return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f); }

#if defined(__SSE2__)
// Four lanes of Next. Loading from a and from a + 1 gives each lane its word and its successor.
// Negating y & 1 gives all ones in odd lanes and zero in even ones, which selects kMatrix without
// a branch.
inline __m128i NextFour(const std::uint32_t* a, const std::uint32_t* far) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 1));
    const __m128i y = _mm_or_si128(_mm_and_si128(x0, _mm_set1_epi32(static_cast<int>(kUpper))),
                                   _mm_and_si128(x1, _mm_set1_epi32(static_cast<int>(kLower))));
    const __m128i odd = _mm_sub_epi32(_mm_setzero_si128(), _mm_and_si128(y, _mm_set1_epi32(1)));
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(far));
    return _mm_xor_si128(_mm_xor_si128(f, _mm_srli_epi32(y, 1)),
                         _mm_and_si128(odd, _mm_set1_epi32(static_cast<int>(kMatrix))));
}
#endif

// The next 624 words.
void Twist(RandomState& s) {
    std::uint32_t* x = s.x;
    int k = 0;
#if defined(__SSE2__)
    // Word k needs k + 1 and k + M before they change, and from N - M on the
    // new word k + M - N, written at least 227 words earlier.
    for (; k + 4 <= kN - kM; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(x + k), NextFour(x + k, x + k + kM));
#endif
    // With SSE2 the loop above stops at k = 224, so this finishes words 224 to 226 (227 mod 4 =
    // 3). Without SSE2 it does all 227.
    for (; k < kN - kM; ++k) x[k] = Next(x[k], x[k + 1], x[k + kM]);
#if defined(__SSE2__)
    // Starts at k = 227 and takes 99 steps of four, covering words 227 to 622 exactly. Each lane
    // reads far words k - 227 onward, which were all written in the first stretch.
    for (; k + 4 <= kN - 1; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x + k), NextFour(x + k, x + k + kM - kN));
#endif
    for (; k < kN - 1; ++k) x[k] = Next(x[k], x[k + 1], x[k + kM - kN]);
    // The last word's successor is x[0] and its far word is x[396]; both are already renewed.
    x[kN - 1] = Next(x[kN - 1], x[0], x[kM - 1]);
    s.p = 0;
}

// Example: seed 5 gives x[0] = 5 and x[1] = 1812433253 * 5 + 1 mod 2^32 = 472231674. Setting p =
// kN defers the first Twist to the first draw.
void Seed(RandomState& s, std::uint32_t seed) {
    s.x[0] = seed;
    for (int i = 1; i < kN; ++i)
        s.x[i] = 1812433253u * (s.x[i - 1] ^ (s.x[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    s.p = kN;
}

// The tempered words from[0..n) as numbers of Rnd().
void Units(const std::uint32_t* from, float* out, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(1.0f / 16777216.0f);
    for (; i + 4 <= n; i += 4) {
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        y = _mm_xor_si128(y, _mm_srli_epi32(y, 11));
        y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 7), _mm_set1_epi32(static_cast<int>(0x9d2c5680u))));
        y = _mm_xor_si128(y, _mm_and_si128(_mm_slli_epi32(y, 15), _mm_set1_epi32(static_cast<int>(0xefc60000u))));
        y = _mm_xor_si128(y, _mm_srli_epi32(y, 18));
        // 24 bits: exact as a signed integer and as a float.
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(y, 8)), scale));
    }
#endif
    // The n mod 4 leftover words, or all of them without SSE2; the lane code above tempers exactly
    // as Temper does, so both paths agree.
    for (; i < n; ++i) out[i] = Unit(Temper(from[i]));
}

// fixed is set by SeedRandom and makes Randomize return at once.
struct Generator {
    RandomState state;
    bool fixed = false;
    Generator() { Seed(state, 0x7A5EED5u); }
};

// A function-local static, built and seeded on first use, so a call from another static
// initializer never finds it unseeded.
Generator& gen() {
    static Generator g;
    return g;
}

}  // namespace

float Rnd() {
    RandomState& s = gen().state;
    // p reaches kN after 624 draws, and right after Seed, so the block is renewed before it is
    // read.
    if (s.p >= kN) Twist(s);
    return Unit(Temper(s.x[s.p++]));
}

void RndFill(float* out, std::size_t n) {
    RandomState& s = gen().state;
    while (n > 0) {
        if (s.p >= kN) Twist(s);
        // Takes at most the words left in the block, so Units never reads past x[kN - 1]. Example:
        // p = 600 and n = 50 takes 24 words, twists, then takes 26.
        const std::size_t k = std::min(n, static_cast<std::size_t>(kN - s.p));
        Units(s.x + s.p, out, k);
        s.p += static_cast<int>(k);
        out += k;
        n -= k;
    }
}

void Randomize() {
    if (gen().fixed) return;
    // The two clocks' tick counts are XORed, and the high half is folded into the low half before
    // the 32-bit cast, so bits above 31 still affect the seed.
    auto t = std::chrono::steady_clock::now().time_since_epoch().count() ^
             std::chrono::system_clock::now().time_since_epoch().count();
    Seed(gen().state, static_cast<std::uint32_t>(t ^ (t >> 32)));
}

void SeedRandom(std::uint64_t seed, bool fixed) {
    // The same fold as in Randomize. Example: seed 1 << 32 gives (2^32 ^ 1) truncated, which is 1.
    Seed(gen().state, static_cast<std::uint32_t>(seed ^ (seed >> 32)));
    // SeedRandom itself always reseeds; only Randomize checks this flag.
    gen().fixed = fixed;
}

// The copy includes the position, so a later restore resumes at exactly the same draw.
RandomState SaveRandom() { return gen().state; }

void RestoreRandom(const RandomState& state) { gen().state = state; }

}  // namespace tv
