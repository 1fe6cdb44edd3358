#include "likelihood/occurrence_distance.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <tuple>

#include "core/category.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "core/variables.h"
#include "likelihood/likelihood_files.h"
#include "platform/cpu_features.h"
#include "platform/parallel.h"
#include "platform/textfile.h"

namespace tv {

double AxisPosition(int a) { return (a - 1) * 0.02 - 10; }
double ClassDistance(int t) { return (t - 1) * 0.02 - 20; }

double BinomialProbability(double p, long long k, long long m) {
    double sk = 0, sm = 0, skm = 0;
    for (long long i = 1; i <= k; ++i) sk += std::log(static_cast<double>(i));
    for (long long i = 1; i <= m; ++i) sm += std::log(static_cast<double>(i));
    for (long long i = 1; i <= k + m; ++i) skm += std::log(static_cast<double>(i));
    const double lnq = static_cast<double>(k) * std::log(p) + static_cast<double>(m) * std::log(1 - p) - sk - sm + skm;
    return std::exp(lnq);
}

namespace {

// ln p and ln(1 - p) at the positions of the axis.
struct AxisLogs {
    std::array<double, kAxisPoints> lp{}, lq{};
    AxisLogs() {
        for (int a = 1; a <= kAxisPoints; ++a) {
            const double e = std::exp(AxisPosition(a));
            const double p = e / (e + 1);
            lp[static_cast<std::size_t>(a - 1)] = std::log(p);
            lq[static_cast<std::size_t>(a - 1)] = std::log(1 - p);
        }
    }
};

const AxisLogs& Axis() {
    static const AxisLogs axis;
    return axis;
}

// The curve from the three factorial logarithms, with the arithmetic of
// BinomialProbability in its order.
void CurveFrom(long long k, long long m, double sk, double sm, double skm, double* out) {
    const AxisLogs& ax = Axis();
    const double dk = static_cast<double>(k), dm = static_cast<double>(m);
    for (std::size_t a = 0; a < kAxisPoints; ++a) out[a] = std::exp(dk * ax.lp[a] + dm * ax.lq[a] - sk - sm + skm);
}

// bound[j], j = 1..9: the largest double P with -ln P / 10 >= j, so that a
// product belongs to a partial sum beyond j exactly when it is at most
// bound[j]. Found over the ordered bit patterns of the positive doubles with
// the same logarithm the formula takes.
const std::array<double, 10>& PartialSumBounds() {
    static const std::array<double, 10> bounds = [] {
        std::array<double, 10> b{};
        for (int j = 1; j <= 9; ++j) {
            std::uint64_t yes = 1;                                 // the least positive double: far beyond
            std::uint64_t no = std::bit_cast<std::uint64_t>(1.0);  // ln 1 = 0
            while (no - yes > 1) {
                const std::uint64_t mid = yes + (no - yes) / 2;
                if (-std::log(std::bit_cast<double>(mid)) / 10 >= j) yes = mid;
                else no = mid;
            }
            b[static_cast<std::size_t>(j)] = std::bit_cast<double>(yes);
        }
        return b;
    }();
    return bounds;
}

constexpr int kSlots = 2001;  // class slots of one partial sum; slot 2000 (distance +20) is dropped

// sums[off + b] += fa * s[b] for b in [from, to].
void AddScaledPlain(double* sums, const double* s, double fa, int from, int to) {
    for (int b = from; b <= to; ++b) sums[b] += fa * s[b];
}

#if defined(__x86_64__)
__attribute__((target("avx"))) void AddScaledAvx(double* sums, const double* s, double fa, int from, int to) {
    const __m256d f = _mm256_set1_pd(fa);
    int b = from;
    for (; b + 4 <= to + 1; b += 4)
        _mm256_storeu_pd(sums + b, _mm256_add_pd(_mm256_loadu_pd(sums + b), _mm256_mul_pd(f, _mm256_loadu_pd(s + b))));
    for (; b <= to; ++b) sums[b] += fa * s[b];
}
#endif

using AddScaledFn = void (*)(double*, const double*, double, int, int);

AddScaledFn AddScaled() {
#if defined(__x86_64__)
    static const AddScaledFn fn = HasAvx() ? AddScaledAvx : AddScaledPlain;
    return fn;
#else
    return AddScaledPlain;
#endif
}

// First b in [0, p] with fa * s[b] > bound, where that holds at p and, once
// it holds, up to p; the search starts from `hint` and widens its steps.
int FirstAbove(double fa, const double* s, double bound, int p, int hint) {
    auto above = [&](int b) { return fa * s[b] > bound; };
    int yes, no;  // above(yes), !above(no) (no may be -1)
    int h = std::clamp(hint, 0, p);
    if (above(h)) {
        yes = h;
        no = -1;
        for (int step = 1; h - step >= 0; step *= 2) {
            if (!above(h - step)) {
                no = h - step;
                break;
            }
            yes = h - step;
        }
    } else {
        no = h;
        yes = p;
        for (int step = 1; h + step < p; step *= 2) {
            if (above(h + step)) {
                yes = h + step;
                break;
            }
            no = h + step;
        }
    }
    while (yes - no > 1) {
        const int mid = no + (yes - no) / 2;
        if (above(mid)) yes = mid;
        else no = mid;
    }
    return yes;
}

// Last b in [p, 1000] with fa * s[b] > bound, the mirror of FirstAbove.
int LastAbove(double fa, const double* s, double bound, int p, int hint) {
    auto above = [&](int b) { return fa * s[b] > bound; };
    constexpr int kLast = kAxisPoints - 1;
    int yes, no;
    int h = std::clamp(hint, p, kLast);
    if (above(h)) {
        yes = h;
        no = kLast + 1;
        for (int step = 1; h + step <= kLast; step *= 2) {
            if (!above(h + step)) {
                no = h + step;
                break;
            }
            yes = h + step;
        }
    } else {
        no = h;
        yes = p;
        for (int step = 1; h - step > p; step *= 2) {
            if (above(h - step)) {
                yes = h - step;
                break;
            }
            no = h - step;
        }
    }
    while (no - yes > 1) {
        const int mid = yes + (no - yes) / 2;
        if (above(mid)) yes = mid;
        else no = mid;
    }
    return yes;
}

}  // namespace

void LogisticCurve(long long browsed, long long unbrowsed, double* out) {
    double sk = 0, sm = 0, skm = 0;
    for (long long i = 1; i <= browsed; ++i) sk += std::log(static_cast<double>(i));
    for (long long i = 1; i <= unbrowsed; ++i) sm += std::log(static_cast<double>(i));
    for (long long i = 1; i <= browsed + unbrowsed; ++i) skm += std::log(static_cast<double>(i));
    CurveFrom(browsed, unbrowsed, sk, sm, skm, out);
}

int PartialSumIndex(double product) {
    const std::array<double, 10>& bound = PartialSumBounds();
    int j = 1;
    while (j < 10 && product <= bound[static_cast<std::size_t>(j)]) ++j;
    return j;
}

SiteLikelihood::SiteLikelihood() : sums_(static_cast<std::size_t>(10 * kSlots)) {}

SiteLikelihood::Shape SiteLikelihood::ShapeOf(const double* s) {
    Shape sh;
    for (int b = 1; b < kAxisPoints; ++b)
        if (s[b] > s[sh.peak]) sh.peak = b;
    sh.single = true;
    for (int b = 1; b <= sh.peak && sh.single; ++b) sh.single = s[b] >= s[b - 1];
    for (int b = sh.peak + 1; b < kAxisPoints && sh.single; ++b) sh.single = s[b] <= s[b - 1];
    while (sh.first < kAxisPoints && s[sh.first] == 0) ++sh.first;
    sh.last = kAxisPoints - 1;
    while (sh.last >= 0 && s[sh.last] == 0) --sh.last;
    return sh;
}

// One position a of the first curve (fa = f[a], offset = 1000 - a, so that
// the product with s[b] belongs to class slot b + offset). Every product
// goes to its partial sum; a product of 0 (in the tenth) changes nothing and
// is passed over.
void SiteLikelihood::row(double fa, const double* s, const Shape& sh, int offset) {
    const std::array<double, 10>& bound = PartialSumBounds();
    double* sums = sums_.data() + offset;
    if (!sh.single) {
        for (int b = 0; b < kAxisPoints; ++b) {
            const double p = fa * s[b];
            sums[(PartialSumIndex(p) - 1) * kSlots + b] += p;
        }
        return;
    }
    // The products above bound[j] lie on one run of b around the peak, and
    // the run grows with j: partial sum j takes the run of j without that of
    // j - 1, the tenth what lies outside the run of the ninth.
    const AddScaledFn add = AddScaled();
    const int p = sh.peak;
    int lo = p + 1, hi = p;  // the run of the last j, empty so far
    for (int j = 1; j <= 9; ++j) {
        const double bj = bound[static_cast<std::size_t>(j)];
        if (!(fa * s[p] > bj)) continue;
        // The run of j holds that of j - 1: its ends lie beyond those ends.
        const int l = FirstAbove(fa, s, bj, std::min(p, lo), lo_[j]);
        const int h = LastAbove(fa, s, bj, std::max(p, hi), hi_[j]);
        lo_[j] = l;
        hi_[j] = h;
        double* sj = sums + (j - 1) * kSlots;
        if (l <= lo - 1) add(sj, s, fa, l, lo - 1);
        if (hi + 1 <= h) add(sj, s, fa, hi + 1, h);
        lo = l;
        hi = h;
    }
    double* s10 = sums + 9 * kSlots;
    if (sh.first <= std::min(lo - 1, sh.last)) add(s10, s, fa, sh.first, std::min(lo - 1, sh.last));
    if (std::max(hi + 1, sh.first) <= sh.last) add(s10, s, fa, std::max(hi + 1, sh.first), sh.last);
}

void SiteLikelihood::run(const double* f, const double* s, const Shape& shape, double* out) {
    std::fill(sums_.begin(), sums_.end(), 0.0);
    for (int j = 1; j <= 9; ++j) {
        lo_[j] = shape.peak;
        hi_[j] = shape.peak;
    }
    for (int a = 0; a < kAxisPoints; ++a)
        if (f[a] != 0) row(f[a], s, shape, kAxisPoints - 1 - a);
    for (int t0 = 0; t0 < kDistanceClasses; ++t0) {
        double sum = 0;
        for (int j = 0; j < 10; ++j) sum += sums_[static_cast<std::size_t>(j * kSlots + t0)];
        out[t0] = sum / (kAxisPoints - std::abs(t0 - (kAxisPoints - 1)));
    }
}

namespace {

struct CountTable {
    std::vector<std::string> names;  // the four header names
    std::vector<std::string> species, sites;
    std::vector<long long> browsed, unbrowsed;
};

// A count field: a whole number from 0 to the largest 32-bit one (an empty
// field is 0).
bool CountOf(const std::string& text, long long& v) {
    double d = 0;
    if (!text.empty() && !StrictNumber(text, d)) return false;
    if (!(d >= 0 && d <= 2147483647.0) || d != std::floor(d)) return false;
    v = static_cast<long long>(d);
    return true;
}

std::string ReadCountTable(const std::string& path, CountTable& t, const Feedback& feedback) {
    NoteFileTaken(path);
    FieldReader r;
    if (path.empty() || !r.open(path)) return CannotOpenMessage(path);
    if (!NextRecord(r, t.names) || t.names.size() != 4)
        return "入力ファイルの第1行には変数名が4個必要です（種名$，サイト名$，非食害個体数，食害個体数）";
    std::vector<std::string> f;
    long long line = 1;
    while (NextRecord(r, f)) {
        ++line;
        if ((line & 4095) == 0) feedback.yield();
        const std::string where = "入力ファイルの" + PlainText(static_cast<double>(line)) + "行目";
        if (f.size() != 4) return where + "の項目数が4ではありません（空の行も1件のデータです）";
        long long unb = 0, br = 0;
        if (!CountOf(f[2], unb)) return where + "の非食害個体数が0以上の整数ではありません：" + f[2];
        if (!CountOf(f[3], br)) return where + "の食害個体数が0以上の整数ではありません：" + f[3];
        t.species.push_back(std::move(f[0]));
        t.sites.push_back(std::move(f[1]));
        t.unbrowsed.push_back(unb);
        t.browsed.push_back(br);
    }
    return {};
}

// ln n! for the counts a run needs, each summed from ln 1 upwards in one
// pass to the largest.
class FactorialLogs {
public:
    FactorialLogs(std::vector<long long> needed, const Feedback& feedback) {
        std::sort(needed.begin(), needed.end());
        needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
        n_ = std::move(needed);
        v_.resize(n_.size());
        double s = 0;
        long long i = 0;
        for (std::size_t k = 0; k < n_.size(); ++k) {
            for (; i < n_[k];) {
                ++i;
                s += std::log(static_cast<double>(i));
                if ((i & 0xFFFFF) == 0) feedback.yield();
            }
            v_[k] = s;
        }
    }
    double operator()(long long n) const {
        return v_[static_cast<std::size_t>(std::lower_bound(n_.begin(), n_.end(), n) - n_.begin())];
    }

private:
    std::vector<long long> n_;
    std::vector<double> v_;
};

// Rethrows on the calling thread what the ordered step of a parallel loop
// caught (the program ending during a yield), once the threads are joined.
class Deferred {
public:
    template <class Fn>
    bool run(Fn fn) {
        try {
            return fn();
        } catch (...) {
            error_ = std::current_exception();
            return false;
        }
    }
    void rethrow() {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::exception_ptr error_;
};

// ParallelOrdered whose ordered step may throw (the program ending during a
// yield): the throw ends the loop and goes on from here once the threads are
// joined. False after a stop: a throw, or the feedback asking to stop (the
// window closed) after an ordered step.
template <class Work, class Then>
bool OrderedSteps(int from, int to, unsigned threads, Work work, Then then, int ahead, const Feedback& feedback) {
    Deferred deferred;
    const bool done = ParallelOrdered(
        from, to, threads, work,
        [&](int item) {
            return deferred.run([&] {
                then(item);
                return !feedback.stopRequested();
            });
        },
        ahead);
    deferred.rethrow();
    return done;
}

void AppendPrints(std::string& out, const double* v, int n, const char* sep) {
    for (int i = 0; i < n; ++i) {
        out += sep;
        AppendNumberPrint(out, v[i]);
    }
}

// What the steps of one run share: the table read, its species and sites,
// the cross-site table of the pairs and the factorial logs of the counts.
struct OccurrenceWork {
    OccurrenceWork(const OccurrenceSettings& settings, const Feedback& progress) : s(settings), feedback(progress) {}

    const OccurrenceSettings& s;
    const Feedback& feedback;
    CountTable tab;
    int ni = 0;  // records, at most the largest int
    Categories spc, sic;
    int nsp = 0, nsite = 0;
    // The first record of each species at each site (site by site), -1 where
    // the species was not counted there.
    std::vector<int> first;
    // The row of each ordered pair of species in logSums and siteCount; -1
    // for a pair never counted together.
    std::vector<int> pairRow;
    std::vector<double> logSums;
    std::vector<int> siteCount;
    std::optional<FactorialLogs> lf;

    int firstAt(int site, int species) const { return first[static_cast<std::size_t>(site) * nsp + species]; }
    void curve(int r, double* out) const {
        const long long k = tab.browsed[static_cast<std::size_t>(r)], m = tab.unbrowsed[static_cast<std::size_t>(r)];
        CurveFrom(k, m, (*lf)(k), (*lf)(m), (*lf)(k + m), out);
    }
};

// The first record of each species at each site, and the ordered pairs of
// species counted together somewhere: only those get a row of the cross-site
// table (every other pair stays -1), with one site count each. False with
// the message where the table does not fit.
bool LayOutPairs(OccurrenceWork& w, std::string& message) {
    const int nsp = w.nsp, nsite = w.nsite;
    const NameLookup spIndex(w.spc.types, nsp), siteIndex(w.sic.types, nsite);
    const std::size_t sp2 = static_cast<std::size_t>(nsp) * static_cast<std::size_t>(nsp);
    w.first.assign(static_cast<std::size_t>(nsite) * static_cast<std::size_t>(nsp), -1);
    for (int r = 0; r < w.ni; ++r) {
        const std::size_t k = static_cast<std::size_t>(siteIndex(w.tab.sites[static_cast<std::size_t>(r)]) - 1);
        const std::size_t f = static_cast<std::size_t>(spIndex(w.tab.species[static_cast<std::size_t>(r)]) - 1);
        int& slot = w.first[k * static_cast<std::size_t>(nsp) + f];
        if (slot < 0) slot = r;
    }
    w.pairRow.assign(sp2, -1);
    int rows = 0;
    for (int k = 0; k < nsite; ++k) {
        std::vector<int> here;
        for (int f = 0; f < nsp; ++f)
            if (w.firstAt(k, f) >= 0) here.push_back(f);
        for (int f : here)
            for (int g : here) {
                int& row = w.pairRow[static_cast<std::size_t>(f) * nsp + g];
                if (row < 0) row = rows++;
            }
        w.feedback.yield();
        // The window closed: the run ends without a message.
        if (w.feedback.stopRequested()) {
            message.clear();
            return false;
        }
    }
    const double tableBytes = static_cast<double>(rows) * (8.0 * kDistanceClasses + 4) + 4.0 * static_cast<double>(sp2);
    if (w.s.memoryLimit > 0 ? tableBytes > w.s.memoryLimit : !FitsInMemory(tableBytes)) {
        message = TooLargeTableMessage("種の組合せ", tableBytes);
        return false;
    }
    try {
        w.logSums.assign(static_cast<std::size_t>(rows) * kDistanceClasses, 0.0);
        w.siteCount.assign(static_cast<std::size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        message = TooLargeTableMessage("種の組合せ", tableBytes);
        return false;
    }
    return true;
}

// The counts whose factorial logs the curves take: k, m and k + m of each record.
std::vector<long long> CountsNeeded(const CountTable& tab) {
    std::vector<long long> needed;
    needed.reserve(3 * tab.browsed.size());
    for (std::size_t r = 0; r < tab.browsed.size(); ++r) {
        const long long k = tab.browsed[r], m = tab.unbrowsed[r];
        needed.insert(needed.end(), {k, m, k + m});
    }
    return needed;
}

// Likelihoods on the logistic axis, record by record, into `out`, which the
// run commits with the other two files.
bool WriteLogisticFile(const OccurrenceWork& w, TextWriter& out, std::string& message) {
    if (!out.open(kLogisticFile)) {
        message = StartFolderWriteMessage(kLogisticFile);
        return false;
    }
    std::string line = FieldText(w.tab.names[0]) + ", " + FieldText(w.tab.names[1]);
    for (int a = 1; a <= kAxisPoints; ++a) {
        line += ',';
        AppendNumberPrint(line, AxisPosition(a));
    }
    out.writeLine(line);
    std::vector<double> c(kAxisPoints);
    for (int r = 0; r < w.ni; ++r) {
        w.feedback.on(1, NumberText(r + 1) + " サンプル");
        w.curve(r, c.data());
        out.write(FieldText(w.tab.species[static_cast<std::size_t>(r)]) + ", " +
                  FieldText(w.tab.sites[static_cast<std::size_t>(r)]));
        line.clear();
        AppendPrints(line, c.data(), kAxisPoints, ",");
        line += TextWriter::kLineEnd;
        out.writeRaw(line);
    }
    return true;
}

// Site likelihoods: every ordered pair of species counted at a site,
// computed on the worker threads, written into `out` and summed in order
// here. False with the message, or with none after a stop.
bool WriteSiteFile(OccurrenceWork& w, TextWriter& out, std::string& message) {
    const int nsp = w.nsp, nsite = w.nsite;
    const Feedback& feedback = w.feedback;
    if (!out.open(kBySiteFile)) {
        message = StartFolderWriteMessage(kBySiteFile);
        return false;
    }
    std::string head = "地点, 種１, 種２";
    for (int t = 1; t <= kDistanceClasses; ++t) {
        head += ',';
        AppendNumberText(head, ClassDistance(t));
    }
    out.writeLine(head);
    const unsigned threads = w.s.threads > 0 ? static_cast<unsigned>(w.s.threads) : WorkerThreads(4e6);
    const int ahead = static_cast<int>(2 * threads);
    struct Slot {
        SiteLikelihood kernel;
        std::vector<double> m = std::vector<double>(kDistanceClasses);
        std::vector<double> logs = std::vector<double>(kDistanceClasses);
        std::string text;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(ahead + 1));
    const double all = static_cast<double>(nsp) * nsp;
    long long counted = 0;  // pairs passed, a missing second species included
    for (int k = 0; k < nsite; ++k) {
        std::vector<int> here, recs;
        for (int f = 0; f < nsp; ++f) {
            const int r = w.firstAt(k, f);
            if (r < 0) continue;
            here.push_back(f);
            recs.push_back(r);
        }
        const int h = static_cast<int>(here.size());
        std::vector<double> curves(static_cast<std::size_t>(h) * kAxisPoints);
        std::vector<SiteLikelihood::Shape> shapes(static_cast<std::size_t>(h));
        for (int i = 0; i < h; ++i) {
            double* c = curves.data() + static_cast<std::size_t>(i) * kAxisPoints;
            w.curve(recs[static_cast<std::size_t>(i)], c);
            shapes[static_cast<std::size_t>(i)] = SiteLikelihood::ShapeOf(c);
        }
        const std::string& site = w.sic.categtype(k + 1);
        const std::string siteField = FieldText(site) + ", ";
        const bool done = OrderedSteps(
            0, h * h - 1, threads,
            [&](int item) {
                Slot& sl = slots[static_cast<std::size_t>(item % (ahead + 1))];
                const int fi = item / h, si = item % h;
                sl.kernel.run(curves.data() + static_cast<std::size_t>(fi) * kAxisPoints,
                              curves.data() + static_cast<std::size_t>(si) * kAxisPoints,
                              shapes[static_cast<std::size_t>(si)], sl.m.data());
                for (int t = 0; t < kDistanceClasses; ++t)
                    sl.logs[static_cast<std::size_t>(t)] = std::log(sl.m[static_cast<std::size_t>(t)]);
                sl.text.clear();
                AppendPrints(sl.text, sl.m.data(), kDistanceClasses, ",");
                sl.text += TextWriter::kLineEnd;
            },
            [&](int item) {
                const Slot& sl = slots[static_cast<std::size_t>(item % (ahead + 1))];
                const int f = here[static_cast<std::size_t>(item / h)], g = here[static_cast<std::size_t>(item % h)];
                const long long c = counted + static_cast<long long>(item / h) * nsp + g + 1;
                feedback(NumberText(Int(static_cast<double>(c) / all / nsite * 1000) / 10) + " %");
                feedback.on(1, site);
                feedback.on(2, w.spc.categtype(f + 1));
                feedback.on(3, w.spc.categtype(g + 1));
                out.write(siteField + FieldText(w.spc.categtype(f + 1)) + ", " + FieldText(w.spc.categtype(g + 1)));
                out.writeRaw(sl.text);
                const int row = w.pairRow[static_cast<std::size_t>(f) * nsp + g];
                double* sum = w.logSums.data() + static_cast<std::size_t>(row) * kDistanceClasses;
                for (int t = 0; t < kDistanceClasses; ++t) sum[t] += sl.logs[static_cast<std::size_t>(t)];
                ++w.siteCount[static_cast<std::size_t>(row)];
            },
            ahead, feedback);
        if (!done) {
            message.clear();
            return false;
        }
        counted += static_cast<long long>(h) * nsp;
    }
    return true;
}

// The geometric mean over the sites of each pair, written into the pair
// file's `out` and, with its most likely distance, to the list. False with
// the message, or with none after a stop.
bool WritePairFile(const OccurrenceWork& w, TextWriter& out, std::vector<std::string>& list, std::string& message) {
    const OccurrenceSettings& s = w.s;
    const int nsp = w.nsp;
    const std::size_t sp2 = static_cast<std::size_t>(nsp) * static_cast<std::size_t>(nsp);
    if (!out.open(kPairFile)) {
        message = StartFolderWriteMessage(kPairFile);
        return false;
    }
    const int from = s.directed ? 1 : kAxisPoints;  // first class written and scanned
    std::string head = "種１, 種２";
    for (int t = from; t <= kDistanceClasses; ++t) {
        head += ',';
        AppendNumberText(head, s.directed ? ClassDistance(t) : (t - kAxisPoints) * 0.02);
    }
    out.writeLine(head);
    const char* sep = s.directed ? "," : ", ";
    const int written = kDistanceClasses - from + 1;
    std::string never;  // the values of a pair never counted together
    {
        const std::vector<double> minus(static_cast<std::size_t>(written), -1.0);
        AppendPrints(never, minus.data(), written, sep);
    }
    const unsigned threads = s.threads > 0 ? static_cast<unsigned>(s.threads) : WorkerThreads(sp2 * 4000.0);
    const int ahead = static_cast<int>(2 * threads);
    struct Row {
        std::string text;
        std::vector<std::string> list;
        std::vector<double> v = std::vector<double>(kDistanceClasses);
    };
    std::vector<Row> slots(static_cast<std::size_t>(ahead + 1));
    const bool done = OrderedSteps(
        0, nsp - 1, threads,
        [&](int f) {
            Row& row = slots[static_cast<std::size_t>(f % (ahead + 1))];
            row.text.clear();
            row.list.clear();
            // The names as the file holds them (Shift_JIS), the numbers as they are.
            const std::string ff = Utf8ToSjis(FieldText(w.spc.categtype(f + 1)) + ", ");
            for (int g = 0; g < nsp; ++g) {
                const int pr = w.pairRow[static_cast<std::size_t>(f) * nsp + g];
                const std::string gg = Utf8ToSjis(FieldText(w.spc.categtype(g + 1)));
                row.text += ff;
                row.text += gg;
                std::string best = "同所で未観察";
                if (pr < 0) {
                    row.text += never;
                } else {
                    double* v = row.v.data();
                    const double* sum = w.logSums.data() + static_cast<std::size_t>(pr) * kDistanceClasses;
                    const double cnt = w.siteCount[static_cast<std::size_t>(pr)];
                    for (int t = 0; t < kDistanceClasses; ++t) v[t] = std::exp(sum[t] / cnt);
                    if (!s.directed) {
                        // class 1001 is distance 0; 1001 - m and 1001 + m are -.02m and +.02m
                        for (int m = 1; m <= 999; ++m) {
                            double& lo = v[kAxisPoints - 1 - m];
                            double& hi = v[kAxisPoints - 1 + m];
                            const double larger = hi > lo ? hi : lo;
                            lo = larger;
                            hi = larger;
                        }
                    }
                    AppendPrints(row.text, v + (from - 1), written, sep);
                    double top = 0;
                    for (int t = from; t <= kDistanceClasses; ++t) {
                        if (v[t - 1] > 0 && v[t - 1] > top) {
                            top = v[t - 1];
                            best = NumberText(ClassDistance(t));
                        }
                    }
                }
                row.text += TextWriter::kLineEnd;
                row.list.push_back(w.spc.categtype(f + 1) + ", " + w.spc.categtype(g + 1) + ", " + best);
            }
        },
        [&](int f) {
            Row& row = slots[static_cast<std::size_t>(f % (ahead + 1))];
            out.writeRaw(row.text);
            for (std::string& l : row.list) list.push_back(std::move(l));
            w.feedback.yield();
        },
        ahead, w.feedback);
    if (!done) {
        message.clear();
        return false;
    }
    return true;
}

}  // namespace

OccurrenceResult OccurrenceToDistanceRun(const OccurrenceSettings& s, const Feedback& feedback) {
    OccurrenceResult res;
    std::vector<std::string>& list = res.list;
    list = {"シカ食害調査の解析(被食個体数)", " ", "データファイル： " + s.input};
    auto fail = [&res](std::string m) { return Stopped(res, std::move(m)); };

    OccurrenceWork w(s, feedback);
    CountTable& tab = w.tab;
    const std::string& input = s.inputPath.empty() ? s.input : s.inputPath;
    if (std::string m = ReadCountTable(input, tab, feedback); !m.empty()) return fail(m);
    // A stop the feedback asks for (the window closed) ends the run without a
    // message; the files of the steps still to come are not written.
    if (feedback.stopRequested()) return fail({});
    for (const char* out : {kLogisticFile, kBySiteFile, kPairFile})
        if (SameFile(input, out)) return fail(OutputOverInputMessage(s.input));
    const long long n = static_cast<long long>(tab.species.size());
    const int ni = static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max()));
    w.ni = ni;

    for (auto [name, column, out] :
         {std::tuple{&tab.names[0], &tab.species, &w.spc}, std::tuple{&tab.names[1], &tab.sites, &w.sic}}) {
        const std::vector<std::string>* values = column;
        const CategoryResult c = category(
            *name, ni, [values](int i) { return std::string_view((*values)[static_cast<std::size_t>(i - 1)]); }, *out,
            1000, feedback, "");
        if (feedback.stopRequested()) return fail({});
        if (!c) {
            res.tooManyCategories = c.tooMany;
            return fail(c.message);
        }
    }
    w.nsp = w.spc.categnum;
    w.nsite = w.sic.categnum;

    list.push_back("データ数: " + NumberText(static_cast<double>(n)));
    list.push_back("種　数：" + NumberText(w.nsp));
    list.push_back("地点数：" + NumberText(w.nsite));
    list.push_back(s.directed ? "有方向の距離" : "無方向の距離");
    list.push_back(" ");
    list.push_back(" ");

    std::string m;
    if (!LayOutPairs(w, m)) return fail(m);
    w.lf.emplace(CountsNeeded(tab), feedback);
    // The three files replace their files together at the end, or none does:
    // a run stopped or failed midway leaves those of the run before.
    TextWriter logistic, bySite, pairs;
    if (!WriteLogisticFile(w, logistic, m) || !WriteSiteFile(w, bySite, m)) return fail(m);

    list.push_back("種間の方向付き距離の最尤推定");
    list.push_back("距離の値の幅：-20 ～ +20");
    list.push_back("種１ → 種２  プラスの場合は種２が食べられやすい");
    list.push_back("種１, 種２, 最尤距離（方向付き）");
    if (!WritePairFile(w, pairs, list, m)) return fail(m);
    TextWriter* const all[] = {&logistic, &bySite, &pairs};
    if (!CommitAll(all)) {
        const TextWriter* failed = FailedWriter(all);
        return fail(StartFolderWriteMessage(failed ? failed->path() : kPairFile));
    }
    return res;
}

}  // namespace tv
