#include "stats/chi_square.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/variables.h"

namespace tv {

namespace {

constexpr double kInt32Max = 2147483647.0;

}  // namespace

std::string ChiSquareTrials(const std::string& text, int& trials, bool& raised) {
    raised = false;
    double v = 0;
    if (!StrictNumber(text, v)) return "試行数は半角の数値で指定してください";
    double n = RoundHalfEven(v);
    if (n > kInt32Max) return "試行数が大きすぎます";
    if (n < 1000) {
        n = 1000;
        raised = true;
    }
    trials = static_cast<int>(n);
    return "";
}

double RelativeDeviationSum(const std::vector<double>& counts, const std::vector<double>& expected) {
    double x = 0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        double d = (counts[k] - expected[k]) / expected[k];
        x += d * d;
    }
    return x;
}

std::string ChiSquareRun(const VectorData& d, const ChiSquareSettings& settings, std::vector<std::string>& log,
                         UniformSource& uniform, const Feedback& progress) {
    if (IsTextVariable(settings.observed)) return "観察度数は数値です";
    const int oc = AttributeIndex(d, settings.observed);
    if (oc == 0) return "観察度数の変数名が正しくありません";
    int ec = 0;
    if (!settings.expected.empty()) {
        if (IsTextVariable(settings.expected)) return "期待度数は数値です";
        ec = AttributeIndex(d, settings.expected);
        if (ec == 0) return "期待度数の変数名が正しくありません";
    }
    std::vector<double> O, w;
    std::vector<int> figures;  // of each category
    for (int f = 1; f <= d.objn(); ++f) {
        double o = 0, wf = 1;
        if (!StrictNumber(d.val(f, oc), o)) return "観察度数に数値でない値があります：" + std::string(d.val(f, oc));
        if (ec != 0 && !StrictNumber(d.val(f, ec), wf))
            return "期待度数に数値でない値があります：" + std::string(d.val(f, ec));
        if (o < 0 || wf <= 0) continue;
        O.push_back(o);
        w.push_back(wf);
        figures.push_back(f);
    }
    const int K = static_cast<int>(O.size());
    if (K < 2) return "カテゴリ数不足で計算できません";
    double total = 0;
    for (double o : O) {
        total = RoundHalfEven(total + o);
        if (total > kInt32Max) return "出現数の合計が大きすぎて計算できません";
    }
    if (total <= 0) return "出現数の合計が０なので計算できません";
    const long long n = static_cast<long long>(total);
    double W = 0;
    for (double x : w) W += x;
    if (!std::isfinite(W)) {
        // Weights near the top of the double range overflow their sum: the
        // shares are taken of the weights divided by the largest one.
        const double top = *std::max_element(w.begin(), w.end());
        W = 0;
        for (double& x : w) W += (x /= top);
    }
    std::vector<double> C(static_cast<std::size_t>(K)), E(static_cast<std::size_t>(K));
    double cum = 0;
    for (int k = 0; k < K; ++k) {
        double p = w[static_cast<std::size_t>(k)] / W;
        cum += p;
        C[static_cast<std::size_t>(k)] = cum;
        E[static_cast<std::size_t>(k)] = static_cast<double>(n) * p;
    }
    // A weight so small beside the others that its expected count, or the
    // observed deviation from it, leaves the doubles gives no statistic.
    for (int k = 0; k < K; ++k) {
        const double e = E[static_cast<std::size_t>(k)];
        const double dev = (O[static_cast<std::size_t>(k)] - e) / e;
        if (!(e >= std::numeric_limits<double>::min()) || !std::isfinite(dev * dev))
            return "期待度数 " + settings.expected + " の値 " +
                   std::string(d.val(figures[static_cast<std::size_t>(k)], ec)) +
                   " は他の値に比べて小さすぎて計算できません";
    }
    // The log's head is taken now: a read during the run's yields may replace d.
    std::vector<std::string> lines = {
        "χ２乗検定（モンテカルロ法）",
        " ",
        "ファイル名： " + settings.fileName,
        "コメント：　" + d.comment,
        "図形数： " + NumberText(d.objn()),
        "有効カテゴリ数： " + NumberText(K),
        "出現数変数名： " + settings.observed,
        settings.expected.empty() ? "期待度数変数名： 無指定（確率は均一）" : "期待度数変数名： " + settings.expected,
        " ",
        "χ２乗値 "};

    // Where to start looking for the category of a number r: the buckets
    // split [0, 1) into equal parts (a power of two, so that bucket starts are
    // exact), and the first category of a bucket is the first whose
    // cumulative share reaches the bucket's start. The category of r is then
    // a step or two away.
    int bucketBits = 1;
    while ((1 << bucketBits) < 4 * K && bucketBits < 20) ++bucketBits;
    const int buckets = 1 << bucketBits;
    std::vector<int> firstOf(static_cast<std::size_t>(buckets) + 1);
    {
        int k = 0;
        for (int b = 0; b <= buckets; ++b) {
            double start = static_cast<double>(b) / buckets;
            while (k < K && C[static_cast<std::size_t>(k)] < start) ++k;
            firstOf[static_cast<std::size_t>(b)] = k;
        }
    }
    auto categoryOf = [&](double r) {
        int b = r >= 0 ? static_cast<int>(std::min<double>(r * buckets, buckets)) : 0;
        int k = r >= 0 ? firstOf[static_cast<std::size_t>(b)] : 0;
        while (k < K && C[static_cast<std::size_t>(k)] < r) ++k;
        return k;  // K: beyond the last cumulative share
    };

    const int N = settings.trials;
    std::vector<double> X(static_cast<std::size_t>(N));
    std::vector<std::int64_t> S(static_cast<std::size_t>(K));
    std::vector<double> counts(static_cast<std::size_t>(K));
    ProgressTicker ticker(progress, "", " %", N);
    for (int t = 1; t <= N; ++t) {
        ticker.at(t);
        // The window closed: nothing is logged.
        if (progress.stopRequested()) return "";
        std::fill(S.begin(), S.end(), 0);
        for (long long i = 0; i < n; ++i) {
            // The first category whose cumulative share is not below r.
            int k = categoryOf(uniform());
            if (k < K) ++S[static_cast<std::size_t>(k)];
        }
        for (int k = 0; k < K; ++k)
            counts[static_cast<std::size_t>(k)] = static_cast<double>(S[static_cast<std::size_t>(k)]);
        X[static_cast<std::size_t>(t - 1)] = RelativeDeviationSum(counts, E);
    }
    for (double x : X)
        if (!std::isfinite(x)) return "シミュレーションのχ２乗値が数値の範囲を超えて計算できません";
    if (progress) progress("並替　" + NumberText(0) + " %");
    std::sort(X.begin(), X.end(), std::greater<double>());
    if (progress) progress("並替　" + NumberText(100) + " %");

    auto at = [&](int q) {
        long long pos = static_cast<long long>(Int(static_cast<double>(N) * q / 100));
        pos = std::clamp<long long>(pos, 1, N);
        return NumberText(X[static_cast<std::size_t>(pos - 1)]);
    };
    lines.push_back("実測： " + NumberText(RelativeDeviationSum(O, E)));
    lines.push_back("99%点： " + at(1));
    lines.push_back("95%点： " + at(5));
    lines.push_back("75%点： " + at(25));
    lines.push_back("50%点： " + at(50));
    for (int i = 0; i < 4; ++i) lines.push_back(" ");
    log.insert(log.end(), lines.begin(), lines.end());
    return "";
}

}  // namespace tv
