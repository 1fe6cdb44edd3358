#include "invasion/assignment_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/numform.h"
#include "core/variables.h"

namespace tv {

namespace {

// The constant of the normal kernels, as the log's users have always had it.
constexpr double kPi = 3.14159265358979;

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) s += ", ";
        s += names[i];
    }
    return s;
}

// Indices 0..n-1 by value, largest first, the lower index first among equal
// values (picking the largest remaining value again and again).
std::vector<int> Descending(const std::vector<double>& v) {
    std::vector<int> order(v.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&v](int a, int b) { return v[static_cast<std::size_t>(a)] > v[static_cast<std::size_t>(b)]; });
    return order;
}

// A row-major n x m table of doubles.
struct Grid {
    int rows = 0, cols = 0;
    std::vector<double> v;
    Grid(int r, int c) : rows(r), cols(c), v(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0.0) {}
    double& operator()(int i, int j) {
        return v[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j)];
    }
    double operator()(int i, int j) const {
        return v[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j)];
    }
};

PresenceResult Refused(std::string message, bool clearLog) {
    PresenceResult r;
    r.ok = false;
    r.message = std::move(message);
    r.clearLog = clearLog;
    return r;
}

// Weights from the first figure of the weight data set: linear from 1 at the
// smallest value to w_max at the largest; 1 for an individual without a
// column there, and for all when the values found are equal.
PresenceResult Weights(const VectorData* weights, const PresenceSettings& s, std::vector<double>& w) {
    const std::size_t N = s.names.size();
    w.assign(N, 1.0);
    if (!s.useWeights || !weights || weights->objn() < 1) return {};
    std::vector<double> g(N, 0.0);
    std::vector<char> found(N, 0);
    double gmin = 1e300, gmax = -1e300;
    for (std::size_t i = 0; i < N; ++i) {
        const int k = AttributeIndex(*weights, s.names[i]);
        if (k == 0) continue;
        if (!FiniteValue(*weights, 1, k, g[i])) return Refused(ValueNotNumberMessage(*weights, 1, k), true);
        found[i] = 1;
        if (g[i] < gmin) gmin = g[i];
        if (g[i] > gmax) gmax = g[i];
    }
    if (gmax == gmin) return {};
    for (std::size_t i = 0; i < N; ++i) {
        if (!found[i]) continue;
        w[i] = 1 + (s.weightTop - 1) * (g[i] - gmin) / (gmax - gmin);
        if (!std::isfinite(w[i])) return Refused("ウェイトが計算できません（桁あふれ）", true);
    }
    return {};
}

std::string SpreadLine(const PresenceSettings& s) {
    switch (s.spread) {
        case SpreadOption::AsInput: return "Point spread 関数を利用せず";
        case SpreadOption::AxisSpread: return "正規分布 各変数の標準偏差平均　×" + s.spreadText + "倍";
        case SpreadOption::NormalSd: return "正規分布 標準偏差　" + s.spreadText;
        case SpreadOption::UniformRadius: return "一様分布 半径　" + s.spreadText;
        case SpreadOption::Background: return "全域にバックグラウンド加算　" + s.spreadText + "倍";
    }
    return {};
}

// The smoothed rows h(i, r) of the chosen option from the normalised rows a,
// the place scores s and the mean axis spread.
PresenceResult Spread(const PresenceSettings& set, const Grid& a, const std::vector<double>& s, double meanSpread,
                      Grid& h, const Feedback& feedback) {
    const int N = a.rows, P = a.cols;
    switch (set.spread) {
        case SpreadOption::AsInput: h = a; return {};
        case SpreadOption::Background:
            for (int i = 0; i < N; ++i)
                for (int p = 0; p < P; ++p) h(i, p) = a(i, p) + set.spreadValue / P;
            return {};
        case SpreadOption::AxisSpread:
        case SpreadOption::NormalSd:
        case SpreadOption::UniformRadius: break;
    }
    const bool uniform = set.spread == SpreadOption::UniformRadius;
    const double sigma = set.spread == SpreadOption::AxisSpread ? set.spreadValue * meanSpread : set.spreadValue;
    if (!uniform && sigma == 0) return Refused("point spread関数の標準偏差がゼロです", false);
    // One kernel row per place r, shared by every individual.
    std::vector<double> kernel(static_cast<std::size_t>(P));
    for (int r = 0; r < P; ++r) {
        feedback.yield();
        for (int p = 0; p < P; ++p) {
            const double d = std::abs(s[static_cast<std::size_t>(p)] - s[static_cast<std::size_t>(r)]);
            kernel[static_cast<std::size_t>(p)] =
                uniform ? (d <= set.spreadValue ? 1.0 : 0.0)
                        : std::exp(-(d * d) / (2 * sigma * sigma)) / std::sqrt(2 * kPi * sigma * sigma);
        }
        for (int i = 0; i < N; ++i) {
            double sum = 0;
            for (int p = 0; p < P; ++p) sum += a(i, p) * kernel[static_cast<std::size_t>(p)];
            h(i, r) = sum;
        }
    }
    return {};
}

}  // namespace

PresenceResult BuildPresenceTable(const VectorData& data, const VectorData* weights, const PresenceSettings& set,
                                  PresenceTable& out, std::vector<std::string>& log, const Feedback& feedback) {
    const int N = static_cast<int>(set.columns.size());
    const int P = data.objn();
    const std::vector<std::string>& names = set.names;
    auto name = [&names](int i) -> const std::string& { return names[static_cast<std::size_t>(i)]; };
    auto place = [&data](int p) { return std::string(data.objname(p + 1)); };

    // Normalisation: the first value that is no number or is negative, in
    // individual and then place order, refuses the run.
    Grid a(N, P);
    for (int i = 0; i < N; ++i) {
        const int k = set.columns[static_cast<std::size_t>(i)];
        double total = 0;
        for (int p = 0; p < P; ++p) {
            double f = 0;
            if (!FiniteValue(data, p + 1, k, f)) return Refused(ValueNotNumberMessage(data, p + 1, k), true);
            if (f < 0) return Refused("マイナスの値が入っています", true);
            a(i, p) = f;
            total += f;
        }
        for (int p = 0; p < P; ++p) a(i, p) = total > 0 ? a(i, p) / total : 1.0 / P;
    }

    std::vector<double> w;
    if (PresenceResult r = Weights(weights, set, w); !r) return r;

    log.push_back("サンプル数：" + NumberText(P));
    log.push_back("変数の数　：" + NumberText(N));

    // Standardisation. A row that is the same at every place has no spread:
    // its z stays 0 and it takes no part in the axis.
    Grid z(N, P);
    std::vector<char> active(static_cast<std::size_t>(N), 0);
    for (int i = 0; i < N; ++i) {
        bool flat = true;
        for (int p = 1; p < P && flat; ++p) flat = a(i, p) == a(i, 0);
        if (flat) continue;
        active[static_cast<std::size_t>(i)] = 1;
        double mu = 0;
        for (int p = 0; p < P; ++p) mu += a(i, p);
        mu /= P;
        double ss = 0;
        for (int p = 0; p < P; ++p) ss += (a(i, p) - mu) * (a(i, p) - mu);
        const double sigma = std::sqrt(ss / (P - 1));
        for (int p = 0; p < P; ++p) z(i, p) = (a(i, p) - mu) / sigma;
    }

    // Correlation: products over P (the deviation above divides by P - 1).
    Grid R(N, N);
    for (int i = 0; i < N; ++i) {
        R(i, i) = 1;
        for (int j = i + 1; j < N; ++j) {
            double sum = 0;
            for (int p = 0; p < P; ++p) sum += z(i, p) * z(j, p);
            R(i, j) = R(j, i) = sum / P;
        }
    }
    if (set.detail) {
        log.push_back("相関係数行列（順番は上記の変数リストとおなじ）");
        log.push_back("変数," + Joined(names));
        for (int j = 0; j < N; ++j) {
            std::string line = name(j);
            for (int i = 0; i < N; ++i) {
                line += ", ";
                AppendNumberText(line, R(i, j));
            }
            log.push_back(std::move(line));
        }
    }

    // First axis by power iteration, normalised by the largest element. The
    // individuals without spread are left out (their diagonal is the only
    // element of their row), unless no individual has any.
    const bool anyActive = std::find(active.begin(), active.end(), 1) != active.end();
    Grid M = R;
    int start = 0;
    if (anyActive) {
        for (int i = 0; i < N; ++i)
            if (!active[static_cast<std::size_t>(i)]) M(i, i) = 0;
        while (!active[static_cast<std::size_t>(start)]) ++start;
    }
    std::vector<double> e(static_cast<std::size_t>(N), 0.0), y(static_cast<std::size_t>(N));
    e[static_cast<std::size_t>(start)] = 1;
    double lambda = 0;
    for (int it = 0; it < 1000; ++it) {
        feedback.yield();
        for (int i = 0; i < N; ++i) {
            double sum = 0;
            for (int j = 0; j < N; ++j) sum += M(i, j) * e[static_cast<std::size_t>(j)];
            y[static_cast<std::size_t>(i)] = sum;
        }
        double o = 0;
        for (double v : y)
            if (std::abs(v) > std::abs(o)) o = v;
        if (o == 0) break;
        double delta = 0;
        for (int i = 0; i < N; ++i)
            delta += std::abs(y[static_cast<std::size_t>(i)] / o - e[static_cast<std::size_t>(i)]);
        delta /= N;
        for (int i = 0; i < N; ++i) e[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] / o;
        lambda = o;
        if (delta < 0.000001) break;
    }
    double norm = 0;
    for (double v : e) norm += v * v;
    norm = std::sqrt(norm);
    for (double& v : e) v /= norm;

    std::vector<double> s(static_cast<std::size_t>(P), 0.0);
    for (int p = 0; p < P; ++p) {
        double sum = 0;
        for (int i = 0; i < N; ++i) sum += z(i, p) * e[static_cast<std::size_t>(i)];
        s[static_cast<std::size_t>(p)] = sum;
    }
    if (set.detail) {
        log.push_back("PCA第１軸寄与率：" + NumberText(std::abs(lambda) / N * 100) + " %");
        log.push_back("変数の固有ベクトル");
        for (int i : Descending(e)) log.push_back(name(i) + ", " + NumberText(e[static_cast<std::size_t>(i)]));
        log.push_back(" ");
        log.push_back("サンプルのスコア");
        for (int p : Descending(s)) log.push_back(place(p) + ", " + NumberText(s[static_cast<std::size_t>(p)]));
        log.push_back(" ");
    }

    // Each individual's mean position on the axis and its spread there.
    std::vector<double> m(static_cast<std::size_t>(N)), d(static_cast<std::size_t>(N));
    double meanSpread = 0;
    for (int i = 0; i < N; ++i) {
        double mi = 0;
        for (int p = 0; p < P; ++p) mi += a(i, p) * s[static_cast<std::size_t>(p)];
        double ss = 0;
        for (int p = 0; p < P; ++p) {
            const double dev = s[static_cast<std::size_t>(p)] - mi;
            ss += dev * dev * a(i, p);
        }
        m[static_cast<std::size_t>(i)] = mi;
        d[static_cast<std::size_t>(i)] = std::sqrt(ss);
        meanSpread += d[static_cast<std::size_t>(i)];
    }
    meanSpread /= N;
    log.push_back(" ");
    log.push_back("各変数の特性");
    log.push_back("図形PCA軸上の分布幅（スコア標準偏差）：" + NumberText(meanSpread));
    log.push_back("変数名,固有ベクトル,PCA軸平均位置,PCA軸標準偏差,ウェイト");
    for (int i = 0; i < N; ++i) {
        const auto u = static_cast<std::size_t>(i);
        log.push_back(name(i) + ", " + NumberText(e[u]) + ", " + NumberText(m[u]) + ", " + NumberText(d[u]) + ", " +
                      NumberText(w[u]));
    }
    log.push_back(" ");

    Grid h(N, P);
    if (PresenceResult r = Spread(set, a, s, meanSpread, h, feedback); !r) return r;
    out.individuals = N;
    out.places = P;
    out.q.assign(static_cast<std::size_t>(N) * static_cast<std::size_t>(P), 0.0);
    out.w = w;
    out.scores = s;
    out.meanSpread = meanSpread;
    for (int i = 0; i < N; ++i) {
        double total = 0;
        for (int p = 0; p < P; ++p) total += h(i, p);
        if (total == 0) return Refused("point spread関数の適用に失敗しました．全部ゼロです", false);
        for (int p = 0; p < P; ++p) {
            const double q = h(i, p) / total;
            // A negative share (a background that cancels more than the
            // data) or an overflow is no probability to take a logarithm of.
            if (!(q >= 0) || !std::isfinite(q))
                return Refused("point spread関数を適用した出現確率に負の値か計算できない値があります", false);
            out.at(i, p) = q;
        }
    }

    log.push_back(" ");
    log.push_back("Point spread 関数を適用後の出現確率分布");
    log.push_back(SpreadLine(set));
    log.push_back("図形名, " + Joined(names));
    for (int p = 0; p < P; ++p) {
        std::string line = place(p);
        for (int i = 0; i < N; ++i) {
            line += ", ";
            AppendNumberText(line, out.at(i, p));
        }
        log.push_back(std::move(line));
    }
    return {};
}

AssignmentScore ScoreAssignment(const PresenceTable& t, const std::vector<int>& place) {
    AssignmentScore sc;
    for (int i = 0; i < t.individuals; ++i) {
        const double x = t.at(i, place[static_cast<std::size_t>(i)]);
        if (x == 0) {
            sc.zero = true;
            return sc;
        }
        const double term = t.w[static_cast<std::size_t>(i)] * std::log(x);
        sc.total += term;
        if (term < sc.worst) sc.worst = term;
    }
    return sc;
}

}  // namespace tv
