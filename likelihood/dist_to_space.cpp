#include "likelihood/dist_to_space.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>

#include "core/category.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/variables.h"
#include "likelihood/likelihood_files.h"
#include "platform/textfile.h"

namespace tv {

void FillMissingClasses(std::vector<double>& row) {
    // Sweeps fill a run of missing classes from both of its known ends, one
    // class a sweep from each: the half next to a known value takes that
    // value, and the middle class of a run of odd length, reached from both
    // ends in the same sweep, the mean of the two. A run at the start or the
    // end of the row has one known end (its outermost class is not swept and
    // takes its neighbour's value at the end).
    const int j = static_cast<int>(row.size());
    int t = 0;
    while (t < j) {
        if (row[static_cast<std::size_t>(t)] >= 0) {
            ++t;
            continue;
        }
        int e = t;
        while (e < j && row[static_cast<std::size_t>(e)] < 0) ++e;
        // missing classes t .. e - 1; known neighbours t - 1 and e, where they exist
        const bool left = t > 0, right = e < j;
        const double lv = left ? row[static_cast<std::size_t>(t - 1)] : 0;
        const double rv = right ? row[static_cast<std::size_t>(e)] : 0;
        if (left && right) {
            const int g = e - t;
            for (int i = 0; i < g; ++i) {
                const int fromLeft = i + 1, fromRight = g - i;
                double v = fromLeft < fromRight ? lv : fromRight < fromLeft ? rv : (lv + rv) / 2;
                row[static_cast<std::size_t>(t + i)] = v;
            }
        } else if (left) {
            for (int i = t; i < e; ++i) row[static_cast<std::size_t>(i)] = lv;
        } else if (right) {
            for (int i = t; i < e; ++i) row[static_cast<std::size_t>(i)] = rv;
        }
        t = e;
    }
}

std::string DistToSpaceBoxes(const std::string& text3, const std::string& text5, const std::string& text6,
                             const std::string& text7, DistToSpaceSettings& s) {
    long long d = 0, res = 0, k = 0;
    double h = 0;
    if (!RoundedWholeNumber(text3, d)) return "再構成する空間の次元数を半角の数値で指定してください";
    if (d < 1) return "再構成する空間の次元数は1以上にしてください";
    if (!RoundedWholeNumber(text5, res)) return "座標計算の精度を半角の数値で指定してください";
    if (res < 10) return "座標計算の精度は10以上にしてください（尤度マップの刻みが精度／10です）";
    double tries = 1;
    for (long long i = 0; i < d && tries <= 2147483647.0; ++i) tries *= static_cast<double>(res);
    if (tries > 2147483647.0) return "探索の回数（精度の次元数乗）が多すぎます．精度か次元数を小さくしてください";
    if (!RoundedWholeNumber(text6, k)) return "探索回数の上限を半角の数値で指定してください";
    if (!StrictNumber(text7, h)) return "尤度向上幅を半角の数値で指定してください";
    s.dims = static_cast<int>(d);
    s.dimsText = text3;
    s.resolution = res;
    s.passes = k;
    s.threshold = h;
    return {};
}

std::string LikelihoodMapName(const std::string& vectorFile) {
    const std::size_t slash = vectorFile.find_last_of('/');
    if (slash == std::string::npos) return "Likelihood" + vectorFile;
    return vectorFile.substr(0, slash + 1) + "Likelihood" + vectorFile.substr(slash + 1);
}

namespace {

constexpr double kNone = -1e200;  // the best value before any configuration is accepted
constexpr double kRejected = -std::numeric_limits<double>::infinity();

// The distributions of the ordered pairs: one row of j values per pair
// that the file gives with a value above 0, every other pair on the shared
// uniform row (row 0). After Prepare the rows hold logarithms, the classes
// of likelihood 0 (or below) kRejected.
struct PairTable {
    int n = 0, j = 0;
    std::vector<double> d;     // class values d_1 .. d_j
    double w = 0, range = 0;   // class width, R
    std::vector<int> rowOf;    // f * n + s -> row
    std::vector<double> rows;  // row r at r * j
    std::vector<std::string> names;
    std::string heading;  // the name of the first sample column
    double* row(int r) { return rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(j); }
    const double* logs(int f, int s) const {
        return rows.data() + static_cast<std::size_t>(rowOf[static_cast<std::size_t>(f) * n + s]) * j;
    }
};

// A record's values: numbers (empty is 0); false at the first other text.
bool ValuesOf(std::vector<std::string>& f, std::vector<double>& v, std::size_t& bad) {
    v.resize(f.size() - 2);
    for (std::size_t i = 2; i < f.size(); ++i) {
        double x = 0;
        if (!f[i].empty() && !StrictNumber(f[i], x)) {
            bad = i;
            return false;
        }
        v[i - 2] = x;
    }
    return true;
}

struct ReadOutcome {
    std::string message;
    bool tooMany = false;
    long long records = 0;
    long long missing = 0;  // pairs on the uniform row
};

// The file a run reads.
const std::string& InputPath(const DistToSpaceSettings& s) { return s.inputPath.empty() ? s.input : s.inputPath; }

ReadOutcome ReadPairTable(const DistToSpaceSettings& s, PairTable& tab, const Feedback& feedback) {
    ReadOutcome out;
    const std::string& input = InputPath(s);
    auto lineText = [](long long line) { return "入力ファイルの" + PlainText(static_cast<double>(line)) + "行目"; };
    std::vector<std::string> f;
    std::vector<double> v;
    NoteFileTaken(input);
    FieldReader r;
    if (input.empty() || !r.open(input)) {
        out.message = CannotOpenMessage(input);
        return out;
    }
    if (!NextRecord(r, f) || f.size() < 4) {
        out.message = "入力ファイルの第1行にはサンプル名の見出し2個と距離の区分の値が2個以上必要です";
        return out;
    }
    tab.j = static_cast<int>(f.size() - 2);
    tab.heading = f[0];
    std::size_t bad = 0;
    if (!ValuesOf(f, tab.d, bad)) {
        out.message = "入力ファイルの第1行の距離の値が数値ではありません：" + f[bad];
        return out;
    }
    const double d1 = tab.d.front(), dj = tab.d.back();
    if (!(dj > d1)) {
        out.message = "入力ファイルの第1行の距離の値は小さい順に並べてください";
        return out;
    }
    tab.w = (dj - d1) / (tab.j - 1);
    tab.range = std::fabs(dj) > std::fabs(d1) ? std::fabs(dj) : std::fabs(d1);
    // The search box [-R, R] is drawn as -R + 2R u: classes near the end of
    // the double range would give coordinates that are not finite numbers.
    if (!std::isfinite(dj - d1) || !std::isfinite(2 * tab.range)) {
        out.message = "入力ファイルの第1行の距離の値が大きすぎて座標が数値になりません：" + NumberText(d1) + "　～　" +
                      NumberText(dj);
        return out;
    }

    // First pass: the names, the shape of every record and whether it holds
    // a value above 0 (a record without one leaves its pair uniform).
    std::vector<std::string> pairNames;
    std::vector<char> informative;
    long long line = 1;
    while (NextRecord(r, f)) {
        ++line;
        if ((line & 1023) == 0) feedback.yield();
        if (f.size() != static_cast<std::size_t>(tab.j) + 2) {
            out.message = lineText(line) + "の項目数が第1行と違います（空の行も1件のデータです）";
            return out;
        }
        if (!ValuesOf(f, v, bad)) {
            out.message = lineText(line) + "の尤度値が数値ではありません：" + f[bad];
            return out;
        }
        informative.push_back(std::any_of(v.begin(), v.end(), [](double x) { return x > 0; }));
        pairNames.push_back(std::move(f[0]));
        pairNames.push_back(std::move(f[1]));
    }
    out.records = static_cast<long long>(informative.size());
    if (out.records == 0) {
        out.message = "入力ファイルに距離の尤度のデータがありません";
        return out;
    }

    Categories cat;
    const CategoryResult c = category(
        "item$", static_cast<int>(pairNames.size()),
        [&pairNames](int i) { return std::string_view(pairNames[static_cast<std::size_t>(i - 1)]); }, cat, 1000,
        feedback);
    if (!c) {
        out.message = c.message;
        out.tooMany = c.tooMany;
        return out;
    }
    const int n = cat.categnum;
    tab.n = n;
    tab.names = cat.types;
    NameLookup lookup(NameLookup::Keep::First, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) lookup.add(tab.names[static_cast<std::size_t>(i)], i + 1);

    // The last record of each pair decides it.
    const std::size_t n2 = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::vector<long long> last(n2, -1);
    for (long long i = 0; i < out.records; ++i) {
        const int a = lookup(pairNames[static_cast<std::size_t>(2 * i)]) - 1;
        const int b = lookup(pairNames[static_cast<std::size_t>(2 * i + 1)]) - 1;
        last[static_cast<std::size_t>(a) * n + b] = i;
    }
    tab.rowOf.assign(n2, 0);
    int rows = 1;
    for (std::size_t p = 0; p < n2; ++p)
        if (last[p] >= 0 && informative[static_cast<std::size_t>(last[p])]) tab.rowOf[p] = rows++;
    out.missing = static_cast<long long>(n2) - (rows - 1);
    const double bytes = 8.0 * rows * tab.j + 12.0 * static_cast<double>(n2);
    if (s.memoryLimit > 0 ? bytes > s.memoryLimit : !FitsInMemory(bytes)) {
        out.message = TooLargeTableMessage("サンプルの組合せ", bytes);
        return out;
    }
    try {
        tab.rows.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(tab.j), 1.0 / tab.j);
    } catch (const std::bad_alloc&) {
        out.message = TooLargeTableMessage("サンプルの組合せ", bytes);
        return out;
    }

    // Second pass: the values of the records that decide their pairs.
    if (!r.open(input)) {
        out.message = CannotOpenMessage(input);
        return out;
    }
    NextRecord(r, f);
    for (long long i = 0; i < out.records; ++i) {
        NextRecord(r, f);
        if ((i & 1023) == 0) feedback.yield();
        const std::size_t p = static_cast<std::size_t>(lookup(pairNames[static_cast<std::size_t>(2 * i)]) - 1) * n +
                              static_cast<std::size_t>(lookup(pairNames[static_cast<std::size_t>(2 * i + 1)]) - 1);
        if (last[p] != i || tab.rowOf[p] == 0) continue;
        ValuesOf(f, v, bad);
        std::copy(v.begin(), v.end(), tab.row(tab.rowOf[p]));
    }
    return out;
}

// Distance, class and term of the pairs of one configuration.
class Configuration {
public:
    Configuration(const PairTable& tab, std::vector<int> order, int dims, bool directed)
        : tab_(tab),
          order_(std::move(order)),
          n_(tab.n),
          dims_(dims),
          directed_(directed && dims == 1),
          x_(static_cast<std::size_t>(n_) * dims, 0.0),
          terms_(static_cast<std::size_t>(n_) * n_, kRejected) {
        for (double v : tab.rows)
            if (v != kRejected) {
                top_ = std::max(top_, v);
                largest_ = std::max(largest_, std::fabs(v));
            }
    }

    int n() const { return n_; }
    int dims() const { return dims_; }
    const double* at(int p) const { return x_.data() + static_cast<std::size_t>(p) * dims_; }

    // ln L of the pair (first p, second q) at the coordinates a of p and b
    // of q; kRejected when the distance lies outside the classes or its
    // class has likelihood 0.
    double term(int p, const double* a, int q, const double* b) const {
        double delta;
        if (directed_) {
            delta = b[0] - a[0];
        } else {
            double s = 0;
            for (int k = 0; k < dims_; ++k) s += (b[k] - a[k]) * (b[k] - a[k]);
            delta = std::sqrt(s);
        }
        const double d1 = tab_.d.front();
        if (delta < d1 || delta > tab_.d.back()) return kRejected;
        const int t = std::min(static_cast<int>(Int((delta - d1) / tab_.w)) + 1, tab_.j);
        return tab_.logs(order_[static_cast<std::size_t>(p)], order_[static_cast<std::size_t>(q)])[t - 1];
    }

    // Places sample p at c and takes its terms with the samples 0..m-1.
    void place(int p, const double* c, int m) {
        std::copy(c, c + dims_, x_.data() + static_cast<std::size_t>(p) * dims_);
        for (int q = 0; q < m; ++q) {
            terms_[idx(p, q)] = term(p, at(p), q, at(q));
            terms_[idx(q, p)] = term(q, at(q), p, at(p));
        }
    }

    // The terms of sample p at c with the samples 0..m-1 (p among them):
    // row[q] for (p, q), col[q] for (q, p). False at the first rejection.
    // Passed over as soon as their sum cannot lift `others` (the sum of the
    // other terms) above `beat`, every term left being at most the largest
    // of the table.
    bool moved(int p, const double* c, int m, double others, double slack, double beat, double& sum) {
        row_.resize(static_cast<std::size_t>(m));
        col_.resize(static_cast<std::size_t>(m));
        sum = 0;
        int left = 2 * m - 1;
        for (int q = 0; q < m; ++q) {
            const double* b = q == p ? c : at(q);
            const double tr = term(p, c, q, b);
            if (tr == kRejected) return false;
            const double tc = q == p ? tr : term(q, b, p, c);
            if (tc == kRejected) return false;
            row_[static_cast<std::size_t>(q)] = tr;
            col_[static_cast<std::size_t>(q)] = tc;
            sum += q == p ? tr : tr + tc;
            left -= q == p ? 1 : 2;
            if (others + sum + left * top_ + slack < beat) return false;
        }
        return true;
    }

    // The log-likelihood of the samples 0..m-1 with p at the place given to
    // moved() last (p = -1: as they are), summed with the first sample of a
    // pair outer and the second inner, as the configuration is defined.
    double full(int m, int p) const {
        double s = 0;
        for (int i = 0; i < m; ++i) {
            if (i == p) {
                for (int q = 0; q < m; ++q) s += row_[static_cast<std::size_t>(q)];
                continue;
            }
            const double* ti = terms_.data() + static_cast<std::size_t>(i) * n_;
            for (int q = 0; q < m; ++q) s += q == p ? col_[static_cast<std::size_t>(i)] : ti[q];
        }
        return s;
    }

    // Totals of the terms of 0..m-1 for the screens: the sum and the sum of
    // magnitudes over all pairs, per sample over its own pairs, and the
    // pairs rejected.
    struct Totals {
        double sum = 0, magnitude = 0;
        long long rejected = 0;
        std::vector<double> own;
        std::vector<long long> ownRejected;
    };
    Totals totals(int m) const {
        Totals t;
        t.own.assign(static_cast<std::size_t>(m), 0.0);
        t.ownRejected.assign(static_cast<std::size_t>(m), 0);
        for (int i = 0; i < m; ++i)
            for (int q = 0; q < m; ++q) {
                const double v = terms_[idx(i, q)];
                if (v == kRejected) {
                    ++t.rejected;
                    ++t.ownRejected[static_cast<std::size_t>(i)];
                    if (q != i) ++t.ownRejected[static_cast<std::size_t>(q)];
                    continue;
                }
                t.sum += v;
                t.magnitude += std::fabs(v);
                t.own[static_cast<std::size_t>(i)] += v;
                if (q != i) t.own[static_cast<std::size_t>(q)] += v;
            }
        return t;
    }

    // A bound on how far a sum of m * m terms in any order, with magnitudes
    // summing to at most `magnitude`, lies from the same sum in another.
    static double Slack(int m, double magnitude) {
        return 4.0 * (static_cast<double>(m) * m + 16) * std::ldexp(1.0, -52) * magnitude + 1e-300;
    }
    // The largest term and the largest magnitude of a term.
    double top() const { return top_; }
    double largest() const { return largest_; }

private:
    std::size_t idx(int p, int q) const { return static_cast<std::size_t>(p) * n_ + q; }

    const PairTable& tab_;
    std::vector<int> order_;
    int n_, dims_;
    bool directed_;
    std::vector<double> x_;
    std::vector<double> terms_;  // (p, q) of the configuration as placed
    std::vector<double> row_, col_;
    double top_ = kRejected;
    double largest_ = 0;
};

std::string CoordinatesLine(const std::string& name, const Configuration& c, int p) {
    std::string l = name;
    for (int k = 0; k < c.dims(); ++k) {
        l += ", ";
        AppendNumberText(l, c.at(p)[k]);
    }
    return l;
}

// Completion: the missing classes of every row that the file gives.
void CompleteRows(PairTable& tab, const Feedback& feedback) {
    const int n = tab.n, j = tab.j;
    ProgressTicker ticker(feedback, "欠損値補間", " %", static_cast<double>(n) * n);
    std::vector<double> row(static_cast<std::size_t>(j));
    for (int f = 0; f < n; ++f)
        for (int g = 0; g < n; ++g) {
            ticker.at(static_cast<double>(f) * n + g + 1);
            // The window closed: the run asks the feedback again.
            if (feedback.stopRequested()) return;
            const int r = tab.rowOf[static_cast<std::size_t>(f) * n + g];
            if (r == 0) continue;
            double* v = tab.row(r);
            row.assign(v, v + j);
            FillMissingClasses(row);
            std::copy(row.begin(), row.end(), v);
        }
}

// The samples in order of their ambiguity (the sum over their pairs of the
// squared spread of the distance), the least ambiguous first; p is a place
// in that order.
struct SampleOrder {
    const PairTable& tab;
    std::vector<int> order;
    std::vector<double> ambiguity;

    const std::string& name(int p) const {
        return tab.names[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])];
    }
    double spread(int p) const {
        return std::sqrt(ambiguity[static_cast<std::size_t>(order[static_cast<std::size_t>(p)])] / tab.n);
    }
};

SampleOrder OrderByAmbiguity(const PairTable& tab, const Feedback& feedback) {
    const int n = tab.n, j = tab.j;
    const int rowCount = static_cast<int>(tab.rows.size() / static_cast<std::size_t>(j));
    std::vector<double> sigma(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        const double* v = tab.rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(j);
        double c = 0, mu = 0, var = 0;
        for (int t = 0; t < j; ++t)
            if (v[t] >= 0) c += v[t];
        for (int t = 0; t < j; ++t)
            if (v[t] >= 0) mu += tab.d[static_cast<std::size_t>(t)] * v[t];
        mu /= c;
        for (int t = 0; t < j; ++t)
            if (v[t] >= 0)
                var += (tab.d[static_cast<std::size_t>(t)] - mu) * (tab.d[static_cast<std::size_t>(t)] - mu) * v[t];
        sigma[static_cast<std::size_t>(r)] = std::sqrt(var / c);
        if ((r & 255) == 0) feedback.yield();
    }
    SampleOrder samples{tab, std::vector<int>(static_cast<std::size_t>(n)),
                        std::vector<double>(static_cast<std::size_t>(n), 0.0)};
    std::vector<double>& ambiguity = samples.ambiguity;
    {
        ProgressTicker ticker(feedback, "", " %", n);
        for (int f = 0; f < n; ++f) {
            ticker.at(f + 1);
            double a = 0;
            for (int g = 0; g < n; ++g) {
                const double sg = sigma[static_cast<std::size_t>(tab.rowOf[static_cast<std::size_t>(f) * n + g])];
                a += sg * sg;
            }
            ambiguity[static_cast<std::size_t>(f)] = a;
        }
    }
    std::vector<int>& order = samples.order;
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&ambiguity](int a, int b) {
        return ambiguity[static_cast<std::size_t>(a)] < ambiguity[static_cast<std::size_t>(b)];
    });
    return samples;
}

// Random placement, sample after sample: each at the best of its random
// draws with the samples placed before it, listed as placed. The
// log-likelihood of the last placement (kNone with fewer than two samples).
double PlaceAtRandom(Configuration& conf, const SampleOrder& samples, const DistToSpaceSettings& s, double range,
                     UniformSource& uniform, std::vector<std::string>& list, const Feedback& feedback) {
    const int n = conf.n(), dims = conf.dims();
    long long tries = 1;
    for (int k = 0; k < dims; ++k) tries *= s.resolution;
    std::vector<double> origin(static_cast<std::size_t>(dims), 0.0), remembered = origin, draw = origin;
    double best = kNone;
    if (n > 0) {
        conf.place(0, origin.data(), 1);
        list.push_back(CoordinatesLine(samples.name(0), conf, 0));
    }
    for (int m = 1; m < n; ++m) {
        best = kNone;
        const Configuration::Totals placed = conf.totals(m);
        const double slack = Configuration::Slack(m + 1, placed.magnitude + (2.0 * m + 1) * conf.largest());
        for (long long tr = 0; tr < tries; ++tr) {
            if ((tr & 63) == 0) {
                feedback.yield();
                // The window closed: the run asks the feedback again.
                if (feedback.stopRequested()) return best;
            }
            for (int k = 0; k < dims; ++k) draw[static_cast<std::size_t>(k)] = -range + 2 * range * uniform();
            if (placed.rejected > 0) continue;
            double sum = 0;
            if (!conf.moved(m, draw.data(), m + 1, placed.sum, slack, s.screened ? best : kRejected, sum)) continue;
            const double v = conf.full(m + 1, m);
            if (v > best) {
                best = v;
                remembered = draw;
                feedback(NumberText(m + 1) + " " + samples.name(m) + " 対数尤度＝" + NumberText(best));
            }
        }
        conf.place(m, remembered.data(), m + 1);
        list.push_back(CoordinatesLine(samples.name(m), conf, m));
    }
    return best;
}

// Local moves of one class width w, the best move of each pass, until a
// pass gains no more than the threshold or the passes run out; best is the
// log-likelihood, kept up to date. The reason it ended goes to the list.
void MoveLocally(Configuration& conf, const DistToSpaceSettings& s, double w, double& best,
                 std::vector<std::string>& list, const Feedback& feedback) {
    const int n = conf.n(), dims = conf.dims();
    const double gainLimit = s.threshold * n * dims;
    for (long long pass = 1; pass <= s.passes; ++pass) {
        feedback("局地探索： 繰返 " + NumberText(static_cast<double>(pass)));
        const double start = best;
        const Configuration::Totals all = conf.totals(n);
        const double slack = Configuration::Slack(n, all.magnitude + (2.0 * n + 1) * conf.largest());
        int bestP = -1;
        std::vector<double> bestAt;
        std::vector<double> cand(static_cast<std::size_t>(dims));
        for (int p = 0; p < n; ++p) {
            const long long otherRejected = all.rejected - all.ownRejected[static_cast<std::size_t>(p)];
            const double others = all.sum - all.own[static_cast<std::size_t>(p)];
            for (int q = 0; q < dims; ++q)
                for (int o = -1; o <= 1; ++o) {
                    feedback.yield();
                    // The window closed: the run asks the feedback again.
                    if (feedback.stopRequested()) return;
                    std::copy(conf.at(p), conf.at(p) + dims, cand.begin());
                    cand[static_cast<std::size_t>(q)] += o * w;
                    if (otherRejected > 0) continue;
                    double sum = 0;
                    if (!conf.moved(p, cand.data(), n, others, slack, s.screened ? best : kRejected, sum)) continue;
                    const double v = conf.full(n, p);
                    if (v > best) {
                        best = v;
                        bestP = p;
                        bestAt = cand;
                    }
                }
        }
        if (gainLimit >= best - start) {
            list.push_back("終了理由：尤度の改善が指定値 " + NumberText(gainLimit) + " に達した");
            return;
        }
        feedback.on(1, NumberText(static_cast<double>(pass)) + "対数尤度の改善：" + NumberText(best - start));
        if (bestP >= 0) conf.place(bestP, bestAt.data(), n);
    }
    list.push_back("終了理由：試行回数が上限の" + NumberText(static_cast<double>(s.passes)) + " 回に達した");
}

// The vector file of the samples: spread, coordinates and a point each.
void WriteSampleVector(TextWriter& vec, const Configuration& conf, const SampleOrder& samples,
                       const DistToSpaceSettings& s) {
    const int n = conf.n(), dims = conf.dims();
    vec.writeLine("vector");
    vec.writeLine(s.input + "について " + s.dimsText + "次元　の再構築");
    std::string line = FieldText(samples.tab.heading) + ", 距離標準偏差";
    for (int q = 1; q <= dims; ++q) line += ", 座標" + PlainText(q);
    vec.writeLine(line + ", type$, objname$, NodeNum, 座標1, 座標2");
    for (int p = 0; p < n; ++p) {
        const std::string name = FieldText(samples.name(p));
        line = name + ", ";
        AppendNumberPrint(line, samples.spread(p));
        for (int q = 0; q < dims; ++q) {
            line += ", ";
            AppendNumberPrint(line, conf.at(p)[q]);
        }
        line += ", point, " + name + ", 1,";
        AppendNumberPrint(line, conf.at(p)[0]);
        if (dims == 1) {
            line += ", 0";
        } else {
            line += ", ";
            AppendNumberPrint(line, conf.at(p)[1]);
        }
        vec.writeLine(line);
    }
}

// The likelihood map: each sample moved to every point of a grid over the
// range, the others where they are, a point wherever no pair is rejected.
void WriteLikelihoodMap(TextWriter& map, Configuration& conf, const SampleOrder& samples, const DistToSpaceSettings& s,
                        double range, const Feedback& feedback) {
    const int n = conf.n(), dims = conf.dims();
    map.writeLine("vector");
    map.writeLine("多次元空間のpoint");
    // A point has two coordinates: the map of one dimension gets 0 as its
    // second, as the vector file does, so that it reads as a vector file.
    std::string line = "種名$, 対数尤度, type$, objname$, NodeNum";
    for (int q = 1; q <= std::max(dims, 2); ++q) line += ", x" + PlainText(q);
    map.writeLine(line);
    const long long steps = static_cast<long long>(Int(static_cast<double>(s.resolution) / 10));
    std::vector<double> grid(static_cast<std::size_t>(steps + 1));
    for (long long g = 0; g <= steps; ++g)
        grid[static_cast<std::size_t>(g)] = -range + 2 * range * static_cast<double>(g) / static_cast<double>(steps);
    const Configuration::Totals all = conf.totals(n);
    const double slack = Configuration::Slack(n, all.magnitude + (2.0 * n + 1) * conf.largest());
    std::vector<long long> at(static_cast<std::size_t>(dims));
    std::vector<double> c(static_cast<std::size_t>(dims));
    for (int p = 0; p < n; ++p) {
        feedback.yield();
        // The window closed: the run asks the feedback again.
        if (feedback.stopRequested()) return;
        const bool othersRejected = all.rejected - all.ownRejected[static_cast<std::size_t>(p)] > 0;
        const double others = all.sum - all.own[static_cast<std::size_t>(p)];
        const std::string name = FieldText(samples.name(p));
        std::fill(at.begin(), at.end(), 0);
        for (long long number = 0;; ++number) {
            for (int q = 0; q < dims; ++q)
                c[static_cast<std::size_t>(q)] = grid[static_cast<std::size_t>(at[static_cast<std::size_t>(q)])];
            double sum = 0;
            if (!othersRejected && conf.moved(p, c.data(), n, others, slack, kRejected, sum)) {
                line = name + ", ";
                AppendNumberPrint(line, conf.full(n, p));
                line += ", point, " + name + PlainText(static_cast<double>(number)) + ", 1";
                for (int q = 0; q < dims; ++q) {
                    line += ", ";
                    AppendNumberPrint(line, c[static_cast<std::size_t>(q)]);
                }
                if (dims == 1) line += ", 0";
                map.writeLine(line);
            }
            if ((number & 1023) == 1023) feedback.yield();
            int q = 0;
            while (q < dims && ++at[static_cast<std::size_t>(q)] > steps) at[static_cast<std::size_t>(q++)] = 0;
            if (q == dims) break;
        }
    }
}

}  // namespace

DistToSpaceResult DistToSpaceRun(const DistToSpaceSettings& s, UniformSource& uniform, const Feedback& feedback) {
    DistToSpaceResult res;
    std::vector<std::string>& list = res.list;
    list = {"距離の尤度分布から地図を再構築", " ", "データファイル： " + s.input};
    auto fail = [&res](std::string m) { return Stopped(res, std::move(m)); };
    const bool directed = s.directed && s.dims == 1;
    // Neither output may be a work name, the table read or a file the window
    // read before.
    for (const std::string* out : {&s.vectorFile, &s.mapFile})
        if (RunStatus refused = OutputTargetCheck(*out, {InputPath(s)}); !refused)
            return fail(std::move(refused.message));
    feedback("読み込み中");

    PairTable tab;
    const ReadOutcome read = ReadPairTable(s, tab, feedback);
    if (!read.message.empty()) {
        res.tooManyCategories = read.tooMany;
        return fail(read.message);
    }
    const int n = tab.n, j = tab.j, dims = s.dims;

    // A stop the feedback asks for (the window closed) ends the run after the
    // step in work, without a message and without the two files.
    if (feedback.stopRequested()) return fail({});
    feedback("欠損値を補う");
    CompleteRows(tab, feedback);
    if (feedback.stopRequested()) return fail({});
    list.push_back("データ数: " + NumberText(static_cast<double>(read.records)));
    list.push_back("種　数：" + NumberText(n));
    list.push_back("欠損組合数：" + NumberText(static_cast<double>(read.missing)));
    list.push_back("距離レンジ： " + NumberText(tab.d.front()) + "　～　" + NumberText(tab.d.back()));
    list.push_back("距離ステップ数：" + NumberText(j));
    list.push_back(" ");

    feedback("距離の揺らぎの評価");
    const SampleOrder samples = OrderByAmbiguity(tab, feedback);
    if (feedback.stopRequested()) return fail({});
    list.push_back("種の位置のあやふや度（標準偏差の平均）");
    for (int p = 0; p < n; ++p) list.push_back(samples.name(p) + "　" + NumberText(samples.spread(p)));
    list.push_back("");

    // The likelihoods as logarithms from here on.
    for (double& v : tab.rows) v = v > 0 ? std::log(v) : kRejected;

    list.push_back("乱数による暫定的な空間座標の探索");
    Configuration conf(tab, samples.order, dims, directed);
    double best = PlaceAtRandom(conf, samples, s, tab.range, uniform, list, feedback);
    if (feedback.stopRequested()) return fail({});
    list.push_back("尤度 " + NumberText(best));
    list.push_back("");
    list.push_back("座標のローカルな最適化");
    MoveLocally(conf, s, tab.w, best, list, feedback);
    if (feedback.stopRequested()) return fail({});
    for (int p = 0; p < n; ++p) list.push_back(CoordinatesLine(samples.name(p), conf, p));
    list.push_back("尤度 " + NumberText(best));

    // The vector file of the samples and the likelihood map.
    feedback("ベクトルファイル書き出し");
    TextWriter vec, map;
    if (!vec.open(s.vectorFile)) return fail(CannotWriteMessage(s.vectorFile));
    if (!map.open(s.mapFile)) return fail(CannotWriteMessage(s.mapFile));
    WriteSampleVector(vec, conf, samples, s);
    WriteLikelihoodMap(map, conf, samples, s, tab.range, feedback);
    if (feedback.stopRequested()) return fail({});
    // Both files replaced or neither.
    TextWriter* both[] = {&vec, &map};
    if (!CommitAll(both)) return fail(CannotWriteMessage(vec.failed() ? s.vectorFile : s.mapFile));
    return res;
}

}  // namespace tv
