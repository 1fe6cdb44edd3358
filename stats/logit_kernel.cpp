/*
 * Computes the logistic negative log-likelihood of a LogitData and its gradient. A scalar path
 * always works; a four-lane AVX2 path is used on x86-64 when the processor has AVX2 and the model
 * has at most 64 variables. Both use the exponential and logarithm defined here, built from range
 * reduction and fixed polynomials evaluated in a fixed order. Each of eight lanes keeps its own
 * sums, and the AVX2 path reproduces them with two streams of four and the same final adding tree.
 */
#include "stats/logit_kernel.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/cpu_features.h"
#include "stats/logi_reg.h"

namespace tv {

namespace {

// Range reduction of the exponential: x = k ln 2 + r, k from rounding
// x log2(e) through the magic number 1.5 x 2^52 (halves to even), ln 2 in two
// parts so that k ln2Hi is exact.
constexpr double kLog2e = 1.4426950408889634;
constexpr double kLn2Hi = 6.93145751953125e-1;
constexpr double kLn2Lo = 1.42860682030941723212e-6;
constexpr double kMagic = 6755399441055744.0;
constexpr std::uint64_t kMagicBits = 0x4338000000000000ULL;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr std::uint64_t kMantissa = 0x000fffffffffffffULL;
// OR-ed with a mantissa, it gives a double in [1, 2).
constexpr std::uint64_t kOneBits = 0x3ff0000000000000ULL;

// e^r for |r| <= ln 2 / 2: the Taylor terms to r^13, in Estrin's scheme.
constexpr double kE[14] = {
    1.0,        1.0,         1.0 / 2,      1.0 / 6,       1.0 / 24,       1.0 / 120,       1.0 / 720,
    1.0 / 5040, 1.0 / 40320, 1.0 / 362880, 1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800};
// atanh(s) / s - 1 = t / 3 + t^2 / 5 + ... with t = s^2 <= .0295.
constexpr double kA[10] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11,
                           1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21};

// The clamp of the objective: |z| > 700 becomes 700 with the sign of z.
inline double Clamp(double z) {
    // Clamping to ±700 keeps e^z, e + 1 and both shares finite, normal and positive (about 1e-304
    // at the extremes), as KernelLog needs.
    if (std::fabs(z) > 700) return z > 0 ? 700 : -700;
    return z;
}

}  // namespace

double KernelExp(double x) {
    // Adding kMagic moves x log2(e) to where doubles are one apart, so the addition itself rounds
    // to the integer k; subtracting it again gives k as a double.
    const double t = x * kLog2e + kMagic;
    const double kf = t - kMagic;
    // r is x - k ln 2, taken in two steps so the reduction loses little; |r| stays within ln 2 /
    // 2.
    const double r = (x - kf * kLn2Hi) - kf * kLn2Lo;
    // Estrin's scheme joins pairs of terms with r, r^2, r^4 and r^8, giving shorter dependency
    // chains than Horner's rule.
    const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const double q0 = kE[0] + kE[1] * r, q1 = kE[2] + kE[3] * r, q2 = kE[4] + kE[5] * r, q3 = kE[6] + kE[7] * r;
    const double q4 = kE[8] + kE[9] * r, q5 = kE[10] + kE[11] * r, q6 = kE[12] + kE[13] * r;
    const double s0 = q0 + q1 * r2, s1 = q2 + q3 * r2, s2 = q4 + q5 * r2;
    const double u0 = s0 + s1 * r4, u1 = s2 + q6 * r4;
    const double p = u0 + u1 * r8;
    // The low bits of t hold k in two's complement, so subtracting kMagicBits gives k for negative
    // x too, and (k + 1023) << 52 is the double 2^k. Example: x = 1 gives k 1, r about 0.3069, p
    // about 1.3591, and the result about 2.7183.
    const std::uint64_t k = std::bit_cast<std::uint64_t>(t) - kMagicBits;
    return p * std::bit_cast<double>((k + 1023) << 52);
}

double KernelLog(double x) {
    const std::uint64_t b = std::bit_cast<std::uint64_t>(x);
    // Keeping the mantissa with a zero exponent puts m in [1, 2); e is the biased exponent of x.
    double m = std::bit_cast<double>((b & kMantissa) | kOneBits);
    std::uint64_t e = (b >> 52) & 0x7ff;
    // Halving m above sqrt 2 and adding 1 to e puts m in (0.707, 1.414], where s stays under about
    // 0.172 and t under .0295.
    const bool big = m > kSqrt2;
    m = big ? m * 0.5 : m;
    e = e + (big ? 1 : 0);
    // The unbiased exponent is placed in the low bits of the magic pattern, and subtracting kMagic
    // turns it into a double without an integer conversion.
    const double k = std::bit_cast<double>(e - 1023 + kMagicBits) - kMagic;
    // ln m = 2 atanh(s) = 2s + 2s t q, with q the series in t from kA.
    const double s = (m - 1) / (m + 1);
    const double t = s * s, t2 = t * t, t4 = t2 * t2, t8 = t4 * t4;
    const double a0 = kA[0] + kA[1] * t, a1 = kA[2] + kA[3] * t, a2 = kA[4] + kA[5] * t, a3 = kA[6] + kA[7] * t;
    const double a4 = kA[8] + kA[9] * t;
    const double b0 = a0 + a1 * t2, b1 = a2 + a3 * t2;
    const double q = (b0 + b1 * t4) + a4 * t8;
    const double R = t * q;
    const double s2 = s + s;
    // The small terms are added first and k ln2Hi last. Example: x = 4 has m 1, k 2 and s 0, and
    // gives 2 ln 2, about 1.3863.
    return ((k * kLn2Lo + s2 * R) + s2) + k * kLn2Hi;
}

namespace {

// Room for the lane sums of a model of up to 64 variables on the stack (the
// four-lane path); larger models take the plain path.
constexpr int kLocalVariables = 64;

// Lanes of the sums: two streams of four rows.
constexpr int kLanes = 8;

// The sums of the lanes, in the order of the two streams of four.
inline double LanesSum(const double* a) { return ((a[0] + a[1]) + (a[2] + a[3])) + ((a[4] + a[5]) + (a[6] + a[7])); }

void SumsPlain(const LogitData& d, const double* beta, double& f, double* g) {
    const int n = d.n, P = d.padded;
    // Variable-major lane sums: lane l of variable i sits at kLanes * i + l.
    std::vector<double> accG(static_cast<std::size_t>(kLanes * n), 0.0);
    double accS[kLanes] = {}, accG0[kLanes] = {};
    const double* X = d.X.data();
    // P is a multiple of eight, so every block is whole, and lane l sums rows l, l + 8, l + 16,
    // and so on.
    for (int j0 = 0; j0 < P; j0 += kLanes) {
        for (int l = 0; l < kLanes; ++l) {
            const int j = j0 + l;
            double z = beta[n];
            // The constant comes first and then each variable in index order, one addition at a
            // time, the same order FourRows uses.
            for (int i = 0; i < n; ++i) z = z + X[static_cast<std::ptrdiff_t>(i) * P + j] * beta[i];
            z = Clamp(z);
            const double e = KernelExp(z);
            // p = 1 / (e + 1) is the absence probability and ep = e / (e + 1) the presence
            // probability.
            const double p = 1 / (e + 1);
            const double ep = e * p;
            const bool presence = d.presence[static_cast<std::size_t>(j)] != 0;
            const bool live = d.live[static_cast<std::size_t>(j)] != 0;
            double share = presence ? ep : p;
            share = live ? share : 1;
            // w is the derivative of the row's log-likelihood by z: 1 - ep = p for a presence and
            // -ep for an absence; padding takes share 1 (log 0) and w 0.
            double w = presence ? p : -ep;
            w = live ? w : 0;
            accS[l] = accS[l] + KernelLog(share);
            for (int i = 0; i < n; ++i) {
                double& a = accG[static_cast<std::size_t>(kLanes * i + l)];
                // Subtracting makes g the gradient of f, the negated log-likelihood.
                a = a - X[static_cast<std::ptrdiff_t>(i) * P + j] * w;
            }
            accG0[l] = accG0[l] - w;
        }
    }
    f = -LanesSum(accS);
    for (int i = 0; i < n; ++i) g[i] = LanesSum(accG.data() + static_cast<std::ptrdiff_t>(kLanes) * i);
    g[n] = LanesSum(accG0);
}

#if defined(__x86_64__)

// Only functions marked with this attribute are compiled for AVX2, and they run only after HasAvx2
// has returned true.
#define TV_AVX2 __attribute__((target("avx2")))

TV_AVX2 inline __m256d Add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
TV_AVX2 inline __m256d Mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
TV_AVX2 inline __m256d Set(double v) { return _mm256_set1_pd(v); }
// a + b x, as the plain path writes it.
TV_AVX2 inline __m256d AddMul(double a, double b, __m256d x) { return Add(Set(a), Mul(Set(b), x)); }
TV_AVX2 inline __m256d AddMul(__m256d a, __m256d b, __m256d x) { return Add(a, Mul(b, x)); }

// The steps of KernelExp, one lane per row.
TV_AVX2 __m256d ExpFour(__m256d x) {
    const __m256d t = Add(Mul(x, Set(kLog2e)), Set(kMagic));
    const __m256d kf = _mm256_sub_pd(t, Set(kMagic));
    const __m256d r = _mm256_sub_pd(_mm256_sub_pd(x, Mul(kf, Set(kLn2Hi))), Mul(kf, Set(kLn2Lo)));
    const __m256d r2 = Mul(r, r), r4 = Mul(r2, r2), r8 = Mul(r4, r4);
    const __m256d q0 = AddMul(kE[0], kE[1], r), q1 = AddMul(kE[2], kE[3], r), q2 = AddMul(kE[4], kE[5], r);
    const __m256d q3 = AddMul(kE[6], kE[7], r), q4 = AddMul(kE[8], kE[9], r), q5 = AddMul(kE[10], kE[11], r);
    const __m256d q6 = AddMul(kE[12], kE[13], r);
    const __m256d s0 = AddMul(q0, q1, r2), s1 = AddMul(q2, q3, r2), s2 = AddMul(q4, q5, r2);
    const __m256d u0 = AddMul(s0, s1, r4), u1 = AddMul(s2, q6, r4);
    const __m256d p = AddMul(u0, u1, r8);
    // 64-bit integer lanes take k and build 2^k exactly as the scalar code does.
    const __m256i k = _mm256_sub_epi64(_mm256_castpd_si256(t), _mm256_set1_epi64x(static_cast<long long>(kMagicBits)));
    const __m256i scale = _mm256_slli_epi64(_mm256_add_epi64(k, _mm256_set1_epi64x(1023)), 52);
    return Mul(p, _mm256_castsi256_pd(scale));
}

TV_AVX2 __m256d LogFour(__m256d x) {
    const __m256i b = _mm256_castpd_si256(x);
    __m256d m =
        _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(b, _mm256_set1_epi64x(static_cast<long long>(kMantissa))),
                                            _mm256_set1_epi64x(static_cast<long long>(kOneBits))));
    __m256i e = _mm256_and_si256(_mm256_srli_epi64(b, 52), _mm256_set1_epi64x(0x7ff));
    // big is an all-ones mask where m > sqrt 2; ANDed with 1, it becomes the 0 or 1 added to e.
    const __m256d big = _mm256_cmp_pd(m, Set(kSqrt2), _CMP_GT_OQ);
    m = _mm256_blendv_pd(m, Mul(m, Set(0.5)), big);
    e = _mm256_add_epi64(e, _mm256_and_si256(_mm256_castpd_si256(big), _mm256_set1_epi64x(1)));
    const __m256i kb = _mm256_add_epi64(_mm256_sub_epi64(e, _mm256_set1_epi64x(1023)),
                                        _mm256_set1_epi64x(static_cast<long long>(kMagicBits)));
    const __m256d k = _mm256_sub_pd(_mm256_castsi256_pd(kb), Set(kMagic));
    const __m256d s = _mm256_div_pd(_mm256_sub_pd(m, Set(1)), Add(m, Set(1)));
    const __m256d t = Mul(s, s), t2 = Mul(t, t), t4 = Mul(t2, t2), t8 = Mul(t4, t4);
    const __m256d a0 = AddMul(kA[0], kA[1], t), a1 = AddMul(kA[2], kA[3], t), a2 = AddMul(kA[4], kA[5], t);
    const __m256d a3 = AddMul(kA[6], kA[7], t), a4 = AddMul(kA[8], kA[9], t);
    const __m256d b0 = AddMul(a0, a1, t2), b1 = AddMul(a2, a3, t2);
    const __m256d q = AddMul(AddMul(b0, b1, t4), a4, t8);
    const __m256d R = Mul(t, q);
    const __m256d s2 = Add(s, s);
    return Add(Add(Add(Mul(k, Set(kLn2Lo)), Mul(s2, R)), s2), Mul(k, Set(kLn2Hi)));
}

TV_AVX2 double LaneSum(__m256d v) {
    alignas(32) double a[4];
    _mm256_store_pd(a, v);
    // The pairing of one half of LanesSum.
    return (a[0] + a[1]) + (a[2] + a[3]);
}

// The rows j..j+3 of one stream into its sums.
TV_AVX2 inline void FourRows(const LogitData& d, const double* beta, int j, __m256d& accS, __m256d* accG,
                             __m256d& accG0) {
    const int n = d.n;
    const std::ptrdiff_t P = d.padded;
    const __m256d zero = _mm256_setzero_pd(), limit = Set(700), sign = Set(-0.0), one = Set(1);
    const double* X = d.X.data();
    __m256d z = Set(beta[n]);
    // The loads are unaligned because the vectors in LogitData carry no 32-byte alignment.
    for (int i = 0; i < n; ++i) z = Add(z, Mul(_mm256_loadu_pd(X + i * P + j), Set(beta[i])));
    // |z| > 700 takes 700 with the sign of z; a NaN stays.
    const __m256d over = _mm256_cmp_pd(_mm256_andnot_pd(sign, z), limit, _CMP_GT_OQ);
    z = _mm256_blendv_pd(z, _mm256_or_pd(_mm256_and_pd(sign, z), limit), over);
    const __m256d e = ExpFour(z);
    const __m256d p = _mm256_div_pd(one, Add(e, one));
    const __m256d ep = Mul(e, p);
    // NEQ_UQ counts a NaN as nonzero, as != 0 does in the plain path.
    const __m256d presence = _mm256_cmp_pd(_mm256_loadu_pd(d.presence.data() + j), zero, _CMP_NEQ_UQ);
    const __m256d live = _mm256_cmp_pd(_mm256_loadu_pd(d.live.data() + j), zero, _CMP_NEQ_UQ);
    __m256d share = _mm256_blendv_pd(p, ep, presence);
    share = _mm256_blendv_pd(one, share, live);
    // XOR with -0.0 flips the sign bit, giving -ep for an absence.
    __m256d w = _mm256_blendv_pd(_mm256_xor_pd(ep, sign), p, presence);
    w = _mm256_blendv_pd(zero, w, live);
    accS = Add(accS, LogFour(share));
    // accG interleaves the two streams, so this stream's sum for variable i is at 2 * i; the
    // second stream is handed accG + 1.
    for (int i = 0; i < n; ++i) accG[2 * i] = _mm256_sub_pd(accG[2 * i], Mul(_mm256_loadu_pd(X + i * P + j), w));
    accG0 = _mm256_sub_pd(accG0, w);
}

// Two independent streams of four rows, so that the long chains of the
// exponential and the logarithm of one overlap those of the other.
TV_AVX2 void SumsFour(const LogitData& d, const double* beta, double& f, double* g) {
    const int n = d.n, P = d.padded;
    // 128 vectors of 32 bytes, 4 KiB, on the stack; LogitObjectiveSums sends only models of 64 or
    // fewer variables here.
    __m256d accG[2 * kLocalVariables];
    const __m256d zero = _mm256_setzero_pd();
    for (int i = 0; i < 2 * n; ++i) accG[i] = zero;
    __m256d accS[2] = {zero, zero}, accG0[2] = {zero, zero};
    for (int j = 0; j < P; j += kLanes) {
        FourRows(d, beta, j, accS[0], accG, accG0[0]);
        // Rows j..j+3 are lanes 1 to 4 and rows j+4..j+7 lanes 5 to 8 of the plain path.
        FourRows(d, beta, j + 4, accS[1], accG + 1, accG0[1]);
    }
    // Summing each stream and then the two streams gives the same tree as LanesSum.
    f = -(LaneSum(accS[0]) + LaneSum(accS[1]));
    for (int i = 0; i < n; ++i) g[i] = LaneSum(accG[2 * i]) + LaneSum(accG[2 * i + 1]);
    g[n] = LaneSum(accG0[0]) + LaneSum(accG0[1]);
}

#endif

}  // namespace

void LogitObjectiveSumsPlain(const LogitData& d, const double* beta, double& f, double* g) { SumsPlain(d, beta, f, g); }

void LogitObjectiveSums(const LogitData& d, const double* beta, double& f, double* g) {
#if defined(__x86_64__)
    // Models of more variables than the lane sums hold take the plain path,
    // which gives the same doubles.
    if (HasAvx2() && d.n <= kLocalVariables) {
        // HasAvx2 is tested at run time on every call, so one build serves processors with and
        // without AVX2.
        SumsFour(d, beta, f, g);
        return;
    }
#endif
    SumsPlain(d, beta, f, g);
}

}  // namespace tv
