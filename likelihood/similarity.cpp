/*
 * Builds a Jaccard-type similarity matrix between samples from their per-variable probabilities
 * and formats it as log text. SimilarityRun checks the chosen variables and totals, reads every
 * value, divides each sample's row by its total and hands the result to SimilarityMatrix.
 * SimilarityMatrix stores the data by variable and lets PairSums, with AVX or plain code giving
 * the same bits, sum each sample i against every sample k ≥ i. Rows run in parallel while a
 * callback reports progress and can stop the run. After the optional correction by the diagonal,
 * the log and the optional appended variables show the matrix with rows and columns swapped.
 */
#include "likelihood/similarity.h"

#include <cmath>
#include <exception>
#include <functional>

#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/variables.h"
#include "platform/cpu_features.h"
#include "platform/parallel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tv {

namespace {

// The sums of sample i with the samples k = i..n-1, variable after variable:
// sumAnd[k] += P(i, j) P(k, j) and sumOr[k] += 1 - (1 - P(i, j))(1 - P(k, j)).
// Pt and Qt hold P and 1 - P by variables (Pt[j * n + k] = P(k, j)). Each
// product of two numbers is the same whichever of the two comes first, so
// the sums of (i, k) are those of (k, i) to the bit.
void PairSumsPlain(const double* Pt, const double* Qt, std::size_t n, std::size_t m, std::size_t i, const double* pi,
                   double* sumAnd, double* sumOr) {
    // Only entries from i on are cleared and filled; the entries below i are neither written nor
    // read.
    for (std::size_t k = i; k < n; ++k) sumAnd[k] = sumOr[k] = 0;
    for (std::size_t j = 0; j < m; ++j) {
        const double a = pi[j], qa = 1 - pi[j];
        const double* pk = Pt + j * n;
        const double* qk = Qt + j * n;
        for (std::size_t k = i; k < n; ++k) {
            sumAnd[k] += a * pk[k];
            // The term 1 - (1 - a)(1 - b) is the chance that at least one of the two samples holds
            // the variable.
            sumOr[k] += 1 - qa * qk[k];
        }
    }
}

#if defined(__x86_64__)
// The same operations in the same order, four samples k in the lanes of a
// register (no fused multiply-add), so the sums equal the plain ones.
__attribute__((target("avx"))) void PairSumsAvx(const double* Pt, const double* Qt, std::size_t n, std::size_t m,
                                                std::size_t i, const double* pi, double* sumAnd, double* sumOr) {
    for (std::size_t k = i; k < n; ++k) sumAnd[k] = sumOr[k] = 0;
    // Example: n - i = 7 gives end4 = i + 4, so one pass of four lanes runs and the last three
    // samples go through the scalar tail.
    const std::size_t end4 = i + (n - i) / 4 * 4;
    const __m256d one = _mm256_set1_pd(1.0);
    for (std::size_t j = 0; j < m; ++j) {
        const double a = pi[j], qa = 1 - pi[j];
        const __m256d va = _mm256_set1_pd(a), vqa = _mm256_set1_pd(qa);
        const double* pk = Pt + j * n;
        const double* qk = Qt + j * n;
        std::size_t k = i;
        for (; k < end4; k += 4) {
            // Unaligned loads are needed because the start index i is arbitrary. The product is
            // rounded before the add, exactly as in the plain loop.
            const __m256d t = _mm256_add_pd(_mm256_loadu_pd(sumAnd + k), _mm256_mul_pd(va, _mm256_loadu_pd(pk + k)));
            _mm256_storeu_pd(sumAnd + k, t);
            const __m256d o = _mm256_sub_pd(one, _mm256_mul_pd(vqa, _mm256_loadu_pd(qk + k)));
            _mm256_storeu_pd(sumOr + k, _mm256_add_pd(_mm256_loadu_pd(sumOr + k), o));
        }
        for (; k < n; ++k) {
            sumAnd[k] += a * pk[k];
            sumOr[k] += 1 - qa * qk[k];
        }
    }
}
#endif

void PairSums(const double* Pt, const double* Qt, std::size_t n, std::size_t m, std::size_t i, const double* pi,
              double* sumAnd, double* sumOr) {
#if defined(__x86_64__)
    // The choice is made at run time, and either path gives identical sums.
    if (HasAvx()) {
        PairSumsAvx(Pt, Qt, n, m, i, pi, sumAnd, sumOr);
        return;
    }
#endif
    PairSumsPlain(Pt, Qt, n, m, i, pi, sumAnd, sumOr);
}

// A sample with no occurrences can give 0 / 0 through a zero own total or a zero sumOr, and such a
// cell prints as "null".
std::string CellText(double c) { return std::isfinite(c) ? NumberText(c) : std::string("null"); }

}  // namespace

std::vector<double> SimilarityMatrix(std::span<const double> P, int n, int m, bool asymmetric, bool corrected,
                                     const std::function<bool(int)>& row, int threads) {
    const auto N = static_cast<std::size_t>(n), M = static_cast<std::size_t>(m);
    // own[i] is the sample's summed probability, used as the denominator of the asymmetric form.
    std::vector<double> Pt(N * M), Qt(N * M), own(N, 0.0);
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < M; ++j) {
            const double p = P[i * M + j];
            Pt[j * N + i] = p;
            Qt[j * N + i] = 1 - p;
            own[i] += p;
        }
    std::vector<double> S(N * N);
    std::exception_ptr thrown;
    // The work estimate passed is N · N · M together with the requested thread count.
    const unsigned workers =
        WorkerThreads(threads, static_cast<double>(N) * static_cast<double>(N) * static_cast<double>(M));
    ParallelOrdered(
        0, n - 1, workers,
        [&](int r) {
            const auto i = static_cast<std::size_t>(r);
            std::vector<double> sumAnd(N), sumOr(N);
            // pi points at row i of P itself, which is the same values as column i of Pt.
            PairSums(Pt.data(), Qt.data(), N, M, i, P.data() + i * M, sumAnd.data(), sumOr.data());
            for (std::size_t k = i; k < N; ++k) {
                // Row i writes only cells whose smaller index is i, so no two rows ever write the
                // same cell. In the symmetric form both cells get the same value, and the diagonal
                // k = i holds the sum of p² over the sum of 1 - (1 - p)².
                S[i * N + k] = sumAnd[k] / (asymmetric ? own[i] : sumOr[k]);
                S[k * N + i] = sumAnd[k] / (asymmetric ? own[k] : sumOr[k]);
            }
        },
        [&](int r) {
            if (!row) return true;
            try {
                // The callback gets a one-based row number. An exception from it is kept in thrown
                // and turned into false so the rows stop, and it is rethrown after ParallelOrdered
                // returns.
                return row(r + 1);
            } catch (...) {
                thrown = std::current_exception();
                return false;
            }
        });
    if (thrown) std::rethrow_exception(thrown);
    if (corrected) {
        // The diagonal is copied first because the loop below overwrites it.
        std::vector<double> self(N);
        for (std::size_t i = 0; i < N; ++i) self[i] = S[i * N + i];
        for (std::size_t i = 0; i < N; ++i)
            for (std::size_t k = 0; k < N; ++k)
                S[i * N + k] = asymmetric ? S[i * N + k] / self[i] : 2 * S[i * N + k] / (self[i] + self[k]);
    }
    return S;
}

SimilarityResult SimilarityRun(const VectorData& d, const SimilaritySettings& s, const Feedback& progress) {
    SimilarityResult out;
    // Each refusal returns a copy of out with ok false and the message.
    const auto stop = [&out](std::string message) {
        out.ok = false;
        out.message = std::move(message);
        return out;
    };
    const int n = d.objn();
    const int m = static_cast<int>(s.names.size());
    if (m == 0) return stop("計算に使う属性変数を選んでください");

    // Totals, then the columns, then the values.
    std::vector<double> total(static_cast<std::size_t>(n), s.total == SampleTotal::Hundred ? 100.0 : 1.0);
    if (s.total == SampleTotal::Variable) {
        if (BlankOnly(s.totalName)) return stop(ChooseVariableMessage("テスト回数の変数", {}, "テスト回数の変数→"));
        const int k = AttributeIndex(d, s.totalName);
        if (k == 0) return stop(VariableNotReadMessage("テスト回数の変数", s.totalName));
        for (int i = 1; i <= n; ++i)
            if (!FiniteValue(d, i, k, total[static_cast<std::size_t>(i - 1)]))
                return stop(ValueNotNumberMessage(d, i, k));
    }
    std::vector<int> columns;
    for (const std::string& name : s.names) {
        const int k = AttributeIndex(d, name);
        if (k == 0) return stop("計算に使う属性変数の名前が正しくありません：" + name);
        columns.push_back(k);
    }
    const double N = n;
    if (!FitsInMemory(N * N * (8 + 32 + (s.append ? 40 : 0)) + 24.0 * N * m + static_cast<double>(d.memoryBytes())))
        return stop("サンプル数が多すぎて計算できません");
    std::vector<double> P(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
    for (int i = 1; i <= n; ++i)
        for (int j = 0; j < m; ++j)
            if (!FiniteValue(
                    d, i, columns[static_cast<std::size_t>(j)],
                    P[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m) + static_cast<std::size_t>(j)]))
                return stop(ValueNotNumberMessage(d, i, columns[static_cast<std::size_t>(j)]));
    for (int i = 1; i <= n; ++i) {
        const double t = total[static_cast<std::size_t>(i - 1)];
        // The negated test also rejects a total of 0. All values are checked as finite before any
        // row is divided.
        if (!(t > 0)) return stop(std::string(d.objname(i)) + " の合計値が正ではありません");
        double* row = P.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m);
        for (int j = 0; j < m; ++j) row[j] /= t;
    }

    ProgressTicker ticker(progress, "", " %", n);
    const std::vector<double> C = SimilarityMatrix(
        P, n, m, s.asymmetric, s.corrected,
        [&](int i) {
            ticker.at(i);
            return !progress.stopRequested();
        },
        s.threads);
    // A stop leaves an empty message and no log, even when every row had already finished.
    if (progress.stopRequested()) return stop({});

    out.log = {
        "Jaccardの類似度行列　同時出現数／どちらか出現数",
        s.asymmetric ? "　非対称類似度　CC=(AandB)/A 　A列方向(横)  B行方向(縦)" : "　対称の類似度 CC=(AandB)/(AorB)"};
    if (s.corrected) {
        out.log.push_back("　同一群集の再サンプリングによる類似度で補正ずみ");
    } else {
        out.log.push_back("　同一群集の再サンプリングによる類似度で補正せず");
        out.log.push_back("　対角要素は同一群集から再サンプリングしたときの類似度");
    }
    out.log.push_back(" ");
    std::string header = "図形名";
    for (int c = 1; c <= n; ++c) {
        header += ", ";
        header += d.objname(c);
    }
    out.log.push_back(std::move(header));
    const int valn = d.valn();
    if (s.append) {
        out.extended = d;
        for (int c = 1; c <= n; ++c) out.extended.addVariable(std::string(d.objname(c)));
    }
    const auto N0 = static_cast<std::size_t>(n);
    for (int r = 1; r <= n; ++r) {
        std::string line(d.objname(r));
        for (int c = 1; c <= n; ++c) {
            const std::string cell =
                CellText(C[static_cast<std::size_t>(c - 1) * N0 + static_cast<std::size_t>(r - 1)]);
            line += ", ";
            line += cell;
            // The appended variable numbered valn + c receives the same text as the log cell,
            // "null" included.
            if (s.append) out.extended.setVal(r, valn + c, cell);
        }
        out.log.push_back(std::move(line));
    }
    out.log.push_back(" ");
    return out;
}

}  // namespace tv
