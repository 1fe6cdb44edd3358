#include "core/eigenvector.h"

#include <cmath>
#include <cstddef>

#include "platform/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tv {

namespace {

constexpr int kMaxPasses = 1000000;
constexpr double kConverged = 1E-7;

// Adds the products of four columns k..k+3 (c0 = column k) to rows
// [from, to) of w, in column order.
void AddFourColumns(std::size_t n, const double* c0, const double* a, std::size_t from, std::size_t to, double* w) {
    const double* c1 = c0 + n;
    const double* c2 = c1 + n;
    const double* c3 = c2 + n;
    for (std::size_t j = from; j < to; ++j) {
        double t = w[j];
        t += c0[j] * a[0];
        t += c1[j] * a[1];
        t += c2[j] * a[2];
        t += c3[j] * a[3];
        w[j] = t;
    }
}

// Adds the products of the columns from k on, one at a time.
void AddLastColumns(std::size_t n, const double* c, const double* v, std::size_t k, double* w) {
    for (; k < n; ++k) {
        const double* ck = c + k * n;
        const double a = v[k];
        for (std::size_t j = 0; j < n; ++j) w[j] += ck[j] * a;
    }
}

// w = M v with M by columns: w(j) = M(j, 1) v(1) + M(j, 2) v(2) + ..., each
// product rounded and added in column order, four columns a sweep.
void MultiplyPlain(std::size_t n, const double* c, const double* v, double* w) {
    for (std::size_t j = 0; j < n; ++j) w[j] = 0;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) AddFourColumns(n, c + k * n, v + k, 0, n, w);
    AddLastColumns(n, c, v, k, w);
}

#if defined(__x86_64__)
// The same sweeps, four rows in the lanes of a register: every lane does
// the operations of MultiplyPlain in their order (no fused multiply-add), so
// the results are equal to the bit.
__attribute__((target("avx"))) void MultiplyAvx(std::size_t n, const double* c, const double* v, double* w) {
    for (std::size_t j = 0; j < n; ++j) w[j] = 0;
    const std::size_t n4 = n - n % 4;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const double* c0 = c + k * n;
        const double* c1 = c0 + n;
        const double* c2 = c1 + n;
        const double* c3 = c2 + n;
        const __m256d a0 = _mm256_set1_pd(v[k]), a1 = _mm256_set1_pd(v[k + 1]);
        const __m256d a2 = _mm256_set1_pd(v[k + 2]), a3 = _mm256_set1_pd(v[k + 3]);
        for (std::size_t j = 0; j < n4; j += 4) {
            __m256d t = _mm256_loadu_pd(w + j);
            t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_loadu_pd(c0 + j), a0));
            t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_loadu_pd(c1 + j), a1));
            t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_loadu_pd(c2 + j), a2));
            t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_loadu_pd(c3 + j), a3));
            _mm256_storeu_pd(w + j, t);
        }
        AddFourColumns(n, c0, v + k, n4, n, w);
    }
    AddLastColumns(n, c, v, k, w);
}
#endif

void Multiply(std::size_t n, const double* c, const double* v, double* w) {
#if defined(__x86_64__)
    if (HasAvx()) {
        MultiplyAvx(n, c, v, w);
        return;
    }
#endif
    MultiplyPlain(n, c, v, w);
}

double Length(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
}

}  // namespace

int PrincipalEigenvectorByColumns(int n, std::span<const double> c, std::vector<double>& v, const Feedback& feedback) {
    feedback.yield();
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    v.assign(size, 0.0);
    if (size == 0) return 0;
    v[0] = 1;
    std::vector<double> w(size);
    int passes = 0;
    while (passes < kMaxPasses) {
        ++passes;
        Multiply(size, c.data(), v.data(), w.data());
        const double length = Length(w);
        if (!(length > 0) || !std::isfinite(length)) break;
        double change = 0;
        for (std::size_t j = 0; j < size; ++j) {
            w[j] /= length;
            change += std::fabs(w[j] - v[j]);
        }
        change /= n;
        v.swap(w);
        if (change < kConverged) break;
    }
    const double length = Length(v);
    if (length > 0)
        for (double& x : v) x /= length;
    return passes;
}

int PrincipalEigenvector(int n, std::span<const double> m, std::vector<double>& v, const Feedback& feedback) {
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::vector<double> c(size * size);
    for (std::size_t j = 0; j < size; ++j)
        for (std::size_t k = 0; k < size; ++k) c[k * size + j] = m[j * size + k];
    return PrincipalEigenvectorByColumns(n, c, v, feedback);
}

}  // namespace tv
