/*
 * Computes the two likelihood summaries behind the probability window, each on a grid of parameter
 * values. BinomialSummary uses a fixed grid of 100001 occurrence probabilities; ReadPoissonCounts
 * turns the box text into whole counts, which PoissonSummary scores on a density grid sized by the
 * largest count. Both halves walk their grid once, normalising each mass and accumulating the
 * mean, the cumulative mass and the level points. Both refuse any result with a value that is not
 * finite, and leave the caller's summary untouched when they refuse.
 */
#include "likelihood/probability.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "core/field_reader.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "likelihood/binomial_terms.h"

namespace tv {

namespace {

// Grid spacing of the binomial half is 1 / 100000, giving 100001 points including both ends.
constexpr int kBinomialSteps = 100000;

// Final guard of both halves: a NaN or infinity in the mode, the mean or any of the five points
// refuses the whole result.
bool AllFinite(const LikelihoodSummary& s) {
    return std::isfinite(s.mean) && std::isfinite(s.mode) &&
           std::all_of(std::begin(s.points), std::end(s.points), [](double v) { return std::isfinite(v); });
}

// The texts of a box's fields, every line end counting as a comma.
std::vector<std::string> BoxFields(const std::string& text) {
    // CR LF is merged into one comma by skipping the CR, so "1\r\n2" becomes "1,2", while a lone
    // CR or LF each becomes its own comma.
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line.push_back(text[i] == '\r' || text[i] == '\n' ? ',' : text[i]);
    }
    return SplitLine(line);
}

}  // namespace

// Fills a local summary and copies it to out only after it passes AllFinite.
RunStatus BinomialSummary(long long k, long long n, LikelihoodSummary& out) {
    std::vector<double> grid(kBinomialSteps + 1);
    for (int m = 0; m <= kBinomialSteps; ++m)
        grid[static_cast<std::size_t>(m)] = m / static_cast<double>(kBinomialSteps);
    std::vector<double> terms;
    const BinomialTerms t = BinomialGridTerms(n, k, grid, 1, kBinomialSteps, terms);
    LikelihoodSummary s;
    s.mode = static_cast<double>(k) / static_cast<double>(n);
    double F = 0;
    for (std::size_t m = 0; m < grid.size(); ++m) {
        const double r = grid[m];
        // Each grid term is divided by t.sum, the normaliser returned by BinomialGridTerms, so the
        // masses over the grid add to about 1.
        const double d = terms[m] / t.sum;
        F += d;
        s.mean += r * d;
        // F only grows, so the last assignment that passes the test leaves the largest grid value
        // whose cumulative mass, its own included, is at most the level; if the first mass already
        // exceeds the level, the point keeps its 0.
        for (int a = 0; a < 5; ++a)
            if (F <= kSummaryLevels[a]) s.points[a] = r;
    }
    if (!AllFinite(s)) return RunStatus::Stop("調査地点数が大きすぎて計算できません");
    out = s;
    return RunStatus::Done();
}

RunStatus ReadPoissonCounts(const std::string& text, std::vector<long long>& counts) {
    // Values go into a local vector, so counts is replaced only when every field is accepted.
    std::vector<long long> read;
    for (const std::string& field : BoxFields(text)) {
        double v = 0;
        if (!field.empty() && !StrictNumber(field, v))
            return RunStatus::Stop("出現個体数は半角の数値をコンマで区切って入力してください：" + field);
        // A field left empty keeps v = 0 and counts as 0. Rounding goes half to even, so 2.5 gives
        // 2 and 3.5 gives 4.
        const long long x = RoundHalfEvenInt(v);
        // The sign is tested after rounding, so -0.4 rounds to 0 and is accepted.
        if (x < 0) return RunStatus::Stop("出現個体数は0以上の数で入力してください：" + field);
        read.push_back(x);
    }
    counts = std::move(read);
    return RunStatus::Done();
}

RunStatus PoissonSummary(const std::vector<long long>& counts, LikelihoodSummary& out) {
    // The empty message makes the window return without a warning box.
    if (counts.empty()) return RunStatus::Stop({});
    long long X = -1;
    for (long long x : counts) X = std::max(X, x);
    // Example: a largest count X = 3 gives max(60, 20) / 0.01 = 6000, so K = 6001 and the grid
    // runs from 0 to 60.01.
    const double Kd = Int(std::max(20.0 * static_cast<double>(X), 20.0) / 0.01) + 1;
    // Four vectors of K + 1 doubles are needed (lambda, lnLambda, lnL and L), hence 32 bytes per
    // grid point.
    if (Kd >= static_cast<double>(std::numeric_limits<std::int32_t>::max()) || !FitsInMemory(32 * (Kd + 1)))
        return RunStatus::Stop("出現個体数が大きすぎて計算できません");
    const auto K = static_cast<std::size_t>(Kd);

    std::vector<double> lambda(K + 1), lnLambda(K + 1), lnL(K + 1, 0.0);
    for (std::size_t k = 0; k <= K; ++k) {
        lambda[k] = 0.01 * static_cast<double>(k);
        // At k = 0 the logarithm is minus infinity, which is why the likelihood loops start at k =
        // 1 and L[0] is set apart.
        lnLambda[k] = std::log(lambda[k]);
    }
    // ln x! of each distinct count, as the sum of ln l over l = 1..x.
    std::map<long long, double> logFactorial;
    for (long long x : counts) {
        if (logFactorial.count(x)) continue;
        double c = 0;
        for (long long l = 1; l <= x; ++l) c += std::log(static_cast<double>(l));
        logFactorial[x] = c;
    }
    for (long long x : counts) {
        const double c = logFactorial[x], xd = static_cast<double>(x);
        // This branch equals the general term with x = 0, since x ln lambda and ln 0! both vanish.
        if (x == 0) {
            for (std::size_t k = 1; k <= K; ++k) lnL[k] += -lambda[k];
        } else {
            for (std::size_t k = 1; k <= K; ++k) lnL[k] += xd * lnLambda[k] - lambda[k] - c;
        }
    }
    std::vector<double> L(K + 1);
    // At lambda = 0 a count of 0 has probability 1 and any positive count has probability 0.
    L[0] = X == 0 ? 1 : 0;
    double sum = L[0];
    for (std::size_t k = 1; k <= K; ++k) {
        L[k] = std::exp(lnL[k]);
        sum += L[k];
    }
    // This rescaling can only happen when X > 0, because when X = 0 the sum already includes L[0]
    // = 1; so L[0] stays 0 and the peak point becomes exactly 1.
    if (sum == 0) {
        // Every likelihood underflowed: the same curve relative to its peak.
        const double peak = *std::max_element(lnL.begin() + 1, lnL.end());
        sum = L[0];
        for (std::size_t k = 1; k <= K; ++k) {
            L[k] = std::exp(lnL[k] - peak);
            sum += L[k];
        }
    }
    LikelihoodSummary s;
    double G = 0, best = 0;
    for (std::size_t k = 0; k <= K; ++k) {
        const double p = L[k] / sum;
        s.mean += lambda[k] * p;
        for (int a = 0; a < 5; ++a)
            if (G < kSummaryLevels[a]) s.points[a] = lambda[k];
        G += p;
        // With a strict comparison, the first of several equal maxima keeps the mode.
        if (p > best) {
            best = p;
            s.mode = lambda[k];
        }
    }
    if (!AllFinite(s)) return RunStatus::Stop("出現個体数が大きすぎて計算できません");
    out = s;
    return RunStatus::Done();
}

}  // namespace tv
