/*
 * Estimates how many founders brought a source population's alleles to a new site. For each
 * founder number F, every repetition scores the sum over loci of ln λ, where λ is the chance of
 * the destination's counts b among m genomes when G = ploidy × F genomes come from the source. λ
 * is either a mean over random draws of G genomes or an exact sum over all K^G allele assignments.
 * Source frequencies are the observed a/n (mode A) or are redrawn per trial from posterior CDFs
 * that PosteriorCdfs builds once. SettlerRun checks the run's size, then writes, for each F, the
 * mean and five quantiles of the repetitions' scores.
 */
#include "population/founder_estimate.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/binomial.h"
#include "core/numform.h"
#include "platform/random.h"

namespace tv {

namespace {

// Trials or assignments between two yields.
constexpr long long kYieldEvery = 100000;
// The numbers drawn at once from the process-wide generator.
constexpr std::size_t kDrawBlock = 2048;
// The most genomes for which ln(c / G) is tabled per founder number.
constexpr long long kLnqTable = 1 << 20;

// The largest float not above x: for a float r, r <= x exactly when r <=
// FloatAtMost(x).
float FloatAtMost(double x) {
    float f = static_cast<float>(x);
    // Rounding to nearest can land above x, and one step down then gives the float just below. For
    // x = 0.1 the nearest float is 0.100000001490116…, which is above the double 0.1, so the
    // result is the float before it.
    if (static_cast<double>(f) > x) f = std::nextafter(f, -HUGE_VALF);
    return f;
}

// The numbers of r[0..n) that are at most t.
long long CountAtMost(const float* r, std::size_t n, float t) {
    std::size_t i = 0;
    long long total = 0;
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(t);
    // Two accumulators take eight values per pass. DrawGenomes passes at most kDrawBlock values,
    // so each 32-bit lane count stays small.
    __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
    // A lane of a comparison that holds is all ones, -1 as an integer.
    for (; i + 8 <= n; i += 8) {
        acc0 = _mm_sub_epi32(acc0, _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(r + i), limit)));
        acc1 = _mm_sub_epi32(acc1, _mm_castps_si128(_mm_cmple_ps(_mm_loadu_ps(r + i + 4), limit)));
    }
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_add_epi32(acc0, acc1));
    total = static_cast<long long>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
#endif
    // The tail of fewer than eight values, or every value when SSE2 is not available, is counted
    // one by one.
    for (; i < n; ++i) total += r[i] <= t;
    return total;
}

// The sum of exponentials of terms that each underflow on their own, kept
// as their largest logarithm and the sum of the others shifted by it.
struct ShiftedSum {
    bool any = false;
    double top = 0, sum = 0;
    void add(double x) {
        if (!any) {
            any = true;
            top = x;
            sum = 1;
        } else if (x <= top) {
            sum += std::exp(x - top);
        } else {
            // A new largest term rescales the old sum by exp(top − x) and counts itself as 1, so
            // the value stays top + ln(sum). Adding −1000 and then −999 leaves top = −999 and sum
            // = e^−1 + 1 ≈ 1.368.
            sum = sum * std::exp(top - x) + 1;
            top = x;
        }
    }
};

// Divides every value by their sum.
void Normalise(std::vector<double>& f) {
    double s = 0;
    for (double v : f) s += v;
    for (double& v : f) v /= s;
}

// cum[k] is f[0] + … + f[k]: for f = {0.2, 0.3, 0.5} it is {0.2, 0.5, 1.0}. Rounding may leave the
// last sum a little below 1, which DrawGenomes allows for.
void RunningSums(const std::vector<double>& f, std::vector<double>& cum) {
    cum.resize(f.size());
    double s = 0;
    for (std::size_t k = 0; k < f.size(); ++k) cum[k] = s += f[k];
}

// A share as a percentage with one decimal: 0.1234 gives Int(123.4) / 10 = 12.3.
std::string Tenths(double share) { return NumberText(Int(share * 1000) / 10); }

}  // namespace

// lgamma(n + 1) is ln n!, which stays finite for counts far too large for the factorial itself.
double LnFactorial(long long n) { return std::lgamma(static_cast<double>(n) + 1); }

double MultinomLogLikelihood(std::span<const double> q, std::span<const long long> b, long long m) {
    // An allele of probability 1 that takes all m observed genomes makes the chance exactly 1, so
    // the result is exactly 0 with no rounding through the sum.
    for (std::size_t k = 0; k < q.size(); ++k)
        if (q[k] == 1 && b[k] == m) return 0;
    // An observed allele that cannot be drawn makes the whole observation impossible.
    for (std::size_t k = 0; k < q.size(); ++k)
        if (b[k] > 0 && q[k] == 0) return kImpossible;
    // Otherwise the result is ln m! + Σ (b ln q − ln b!) over the observed alleles. Alleles with b
    // = 0 add nothing, which also keeps a q of 0 out of the logarithm.
    double r = LnFactorial(m);
    for (std::size_t k = 0; k < q.size(); ++k)
        if (b[k] > 0) r += static_cast<double>(b[k]) * std::log(q[k]) - LnFactorial(b[k]);
    return r;
}

// For each allele line of each locus, weights R grid probabilities by the binomial likelihood of
// its a in n and turns the weights into a running cumulative distribution that ends near 1. The
// result is indexed by table line, and lines of no locus keep an empty vector.
std::vector<std::vector<double>> PosteriorCdfs(const AlleleTable& table, const std::vector<Locus>& loci, int R,
                                               const Feedback& feedback) {
    std::vector<std::vector<double>> cdfs(table.lines.size());
    std::vector<double> p(static_cast<std::size_t>(R));
    // Grid points are cell midpoints, so R = 4 gives 0.125, 0.375, 0.625 and 0.875, and neither 0
    // nor 1 is a grid point.
    for (int j = 1; j <= R; ++j) p[static_cast<std::size_t>(j - 1)] = (static_cast<double>(j) - 0.5) / R;
    for (const Locus& l : loci) {
        const int n = static_cast<int>(l.n);
        for (int i : l.lines) {
            feedback.yield();
            const int a = static_cast<int>(table.lines[static_cast<std::size_t>(i)].a);
            const double lnC = LogBinomialCoefficient(n, a);
            std::vector<double>& w = cdfs[static_cast<std::size_t>(i)];
            w.resize(p.size());
            double sum = 0;
            for (std::size_t j = 0; j < p.size(); ++j) sum += w[j] = BinomLikelihood(n, a, p[j], lnC);
            // The negated test also catches a NaN sum. The fallback uses the log of the binomial
            // kernel without its coefficient and shifts by the largest value, so the largest
            // weight becomes exactly 1 and the sum is at least 1.
            if (!(sum > 0)) {
                // Every point underflowed: the same curve up to a factor.
                double top = -HUGE_VAL;
                for (std::size_t j = 0; j < p.size(); ++j) {
                    w[j] = a * std::log(p[j]) + (n == a ? 0.0 : (n - a) * std::log(1 - p[j]));
                    top = std::max(top, w[j]);
                }
                sum = 0;
                for (double& v : w) sum += v = std::exp(v - top);
            }
            // Dividing by the sum inside the running total leaves w[j] as the posterior mass of
            // grid points 1 to j + 1.
            double run = 0;
            for (double& v : w) v = run += v / sum;
        }
    }
    return cdfs;
}

void DrawGenomes(UniformSource& uniform, std::span<const double> cum, long long g, std::vector<long long>& c) {
    const std::size_t K = cum.size();
    c.assign(K, 0);
    if (K == 0) return;
    // Any generator other than the process-wide one draws one number per genome and takes the
    // first allele whose running sum reaches it. A number above every sum goes to allele 0, as in
    // the blocked count below.
    if (!uniform.processWide()) {
        for (long long i = 0; i < g; ++i) {
            const double r = uniform();
            std::size_t k = 0;
            while (k < K && !(r <= cum[k])) ++k;
            ++c[k == K ? 0 : k];
        }
        return;
    }
    // Counted by thresholds: N_k genomes have r <= cum[k], so allele k has
    // N_k - N_(k-1), and the first allele also the g - N_K above them all.
    float limits[64];
    // Up to 64 thresholds fit in the stack array; more alleles use the heap vector.
    std::vector<float> more;
    float* t = limits;
    if (K > 64) {
        more.resize(K);
        t = more.data();
    }
    // Float thresholds at or below each double make r <= t[k] for a float r give the same answer
    // as r <= cum[k].
    for (std::size_t k = 0; k < K; ++k) t[k] = FloatAtMost(cum[k]);
    float block[kDrawBlock];
    for (long long left = g; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, kDrawBlock));
        RndFill(block, n);
        for (std::size_t k = 0; k < K; ++k) c[k] += CountAtMost(block, n, t[k]);
        left -= static_cast<long long>(n);
    }
    // With K = 3, g = 10 and counts at or below the thresholds N = {2, 5, 9}, the differences give
    // {2, 3, 4}, and the one genome above all thresholds goes to allele 0, giving {3, 3, 4}. The
    // loop runs downward so each subtraction still sees the cumulative count below it.
    const long long above = g - c[K - 1];
    for (std::size_t k = K - 1; k > 0; --k) c[k] -= c[k - 1];
    c[0] += above;
}

// Quantile positions are max(1, round-half-even(T·q)), capped at T and counted from 1 in the
// sorted values; T = 10 gives positions 1, 2, 5, 8 and 10. An empty span leaves out unchanged.
void Summarise(std::span<const double> ll, FounderPoints& out) {
    if (ll.empty()) return;
    double sum = 0;
    for (double v : ll) sum += v;
    const double T = static_cast<double>(ll.size());
    out.mean = sum / T;
    std::vector<double> sorted(ll.begin(), ll.end());
    std::sort(sorted.begin(), sorted.end());
    const double q[5] = {.05, .25, .5, .75, .95};
    for (int i = 0; i < 5; ++i) {
        const long long pos = std::max<long long>(1, RoundHalfEvenInt(T * q[i]));
        out.points[i] =
            sorted[static_cast<std::size_t>(std::min<long long>(pos, static_cast<long long>(ll.size())) - 1)];
    }
}

// ---------------------------------------------------------------- the estimate

struct FounderEstimate::Work {
    // One locus as the trials use it.
    struct LocusData {
        // LocusData keeps pointers into the loci, the table's lines and Work::cdfs, so the loci
        // and table given to the constructor must outlive the estimate.
        const Locus* locus = nullptr;
        std::size_t K = 0;
        std::vector<long long> a, b;
        std::vector<const std::string*> names;
        std::vector<const std::vector<double>*> cdf;  // mode B
        double lnFactM = 0;
        std::vector<double> lnFactB;
        std::vector<double> f, cum, lnf;  // mode A: the source frequencies
        long long G = -1;                 // the genomes lnq is tabled for
        std::vector<double> lnq;          // ln(c / G), c = 0..G
    };

    FounderSettings s;
    std::vector<std::vector<double>> cdfs;
    std::vector<LocusData> loci;
    // The migration probabilities of a trial in mode B and the counts.
    std::vector<double> f, cum, lnf;
    std::vector<long long> c;

    // A count of 0 would give ln 0, but countsLogLikelihood calls this only for counts above 0.
    double lnq(const LocusData& d, long long count, long long G) const {
        if (G <= kLnqTable) return d.lnq[static_cast<std::size_t>(count)];
        return std::log(static_cast<double>(count) / static_cast<double>(G));
    }

    void tableLnq(LocusData& d, long long G) {
        // The table is rebuilt only when G changes, so every repetition at one founder number
        // reuses it. Above kLnqTable it stays empty and lnq computes each logarithm.
        if (d.G == G) return;
        d.G = G;
        d.lnq.clear();
        if (G > kLnqTable) return;
        d.lnq.resize(static_cast<std::size_t>(G) + 1);
        for (long long i = 0; i <= G; ++i)
            d.lnq[static_cast<std::size_t>(i)] = std::log(static_cast<double>(i) / static_cast<double>(G));
    }

    // MultinomLogLikelihood(c / G, b, m), with the factorials and ln q taken
    // from their tables: the same doubles.
    double countsLogLikelihood(const LocusData& d, const std::vector<long long>& counts, long long G) const {
        for (std::size_t k = 0; k < d.K; ++k)
            if (counts[k] == G && d.b[k] == d.locus->m) return 0;
        for (std::size_t k = 0; k < d.K; ++k)
            if (d.b[k] > 0 && counts[k] == 0) return kImpossible;
        double r = d.lnFactM;
        for (std::size_t k = 0; k < d.K; ++k)
            if (d.b[k] > 0) r += static_cast<double>(d.b[k]) * lnq(d, counts[k], G) - d.lnFactB[k];
        return r;
    }

    // Mode B: one number per allele, the first grid point whose cumulative
    // posterior reaches it (0 when none does), then normalised.
    void drawProbabilities(const LocusData& d, UniformSource& uniform) {
        f.resize(d.K);
        const double R = s.resolution;
        for (std::size_t k = 0; k < d.K; ++k) {
            const double r = uniform();
            const std::vector<double>& cdf = *d.cdf[k];
            const auto it = std::lower_bound(cdf.begin(), cdf.end(), r);
            // Element index i is grid point i + 1. With R = 4, cdf {0.1, 0.4, 0.8, 1.0} and r =
            // 0.5, the first element not below r is at index 2, which gives (3 − 0.5) / 4 = 0.625.
            f[k] = it == cdf.end() ? 0 : (static_cast<double>(it - cdf.begin() + 1) - 0.5) / R;
        }
        // Independent draws per allele need not add to 1; normalising makes them the trial's
        // migration probabilities.
        Normalise(f);
        RunningSums(f, cum);
    }

    void trialLines(const LocusData& d, double value, const std::vector<double>& probs,
                    const std::vector<long long>& counts, const ReportLine& report) const {
        // Each trial writes one line plus five per allele, the 1 + 5K lines per trial that
        // ReportLineCount counts.
        report("　　　ひとつの組み合わせ案の対数尤度： " + NumberText(value));
        for (std::size_t k = 0; k < d.K; ++k) {
            report("　　　　遺伝子名 " + *d.names[k]);
            report("　　　　　母集団での遺伝子構成（実測）　a/n＝" + NumberText(static_cast<double>(d.a[k])) + " / " +
                   NumberText(static_cast<double>(d.locus->n)));
            report("　　　　　母集団から移住集団に入る確率＝" + NumberText(probs[k]));
            report("　　　　　移住集団での遺伝子の数＝ " + NumberText(static_cast<double>(counts[k])));
            report("　　　　　移住先で発見された遺伝子の数（実測）　b/m＝ " + NumberText(static_cast<double>(d.b[k])) +
                   " / " + NumberText(static_cast<double>(d.locus->m)));
        }
    }

    // ln λ of one locus: possible is false when λ is 0 and no term was above
    // kImpossible.
    struct LocusValue {
        bool possible = false;
        double ln = 0;
    };

    // Estimates λ as the mean, over s.trials random draws of G genomes, of the chance of the
    // observed counts. Mode A draws from the fixed source frequencies; mode B draws from
    // probabilities chosen anew for each trial. A stop request returns a Stop with no message.
    RunStatus sample(LocusData& d, long long G, UniformSource& uniform, const ReportLine& report,
                     const Feedback& feedback, LocusValue& out) {
        const int S = s.trials;
        tableLnq(d, G);
        double lambda = 0;
        ShiftedSum tiny;
        long long since = 0;
        for (int i = 1; i <= S; ++i) {
            if (++since > kYieldEvery) {
                since = 0;
                feedback.yield();
                if (feedback.stopRequested()) return RunStatus::Stop({});
            }
            if (!s.modeA) drawProbabilities(d, uniform);
            const std::vector<double>& probs = s.modeA ? d.f : f;
            DrawGenomes(uniform, s.modeA ? d.cum : cum, G, c);
            const double x = countsLogLikelihood(d, c, G);
            const double term = std::exp(x) / S;
            lambda += term;
            // Terms that underflow to 0 yet are possible go to tiny. They are used only if every
            // term underflows, and then ln λ = top + ln(sum / S).
            if (term == 0 && x > kImpossible) tiny.add(x);
            if (report) trialLines(d, x, probs, c, report);
        }
        if (lambda != 0) out = {true, std::log(lambda)};
        else if (tiny.any) out = {true, tiny.top + std::log(tiny.sum / S)};
        else out = {};
        return RunStatus::Done();
    }

    // Sums exactly over every assignment of the G genomes to the K alleles. Each term is the
    // assignment's probability, taken as the sum of ln f over positions, times the chance of the
    // observed counts given the assignment's counts c.
    RunStatus enumerate(LocusData& d, long long G, UniformSource& uniform, const ReportLine& report,
                        const Feedback& feedback, LocusValue& out) {
        const std::size_t K = d.K;
        // K^G assignments; the run refuses counts far below this bound.
        unsigned long long total = 1;
        // K^G is built one factor at a time and refused before it would pass 2^62.
        if (K > 1)
            for (long long g = 0; g < G; ++g) {
                if (total > (1ULL << 62) / K) return RunStatus::Stop("全組み合わせの数が多すぎます");
                total *= K;
            }
        tableLnq(d, G);
        // Position p holds allele digit[p]; position 1 changes fastest. A
        // single allele needs no positions: every sum of ln 1 is 0.
        std::vector<std::size_t> digit(K > 1 ? static_cast<std::size_t>(G) : 0, 0);
        // Every position starts at allele 0, so all G genomes count for allele 0. Each odometer
        // step keeps c equal to the allele counts of digit.
        c.assign(K, 0);
        c[0] = G;
        const std::vector<double>* probs = &d.f;
        const std::vector<double>* logs = &d.lnf;
        double lambda = 0;
        ShiftedSum tiny;
        long long since = 0;
        for (unsigned long long i = 1; i <= total; ++i) {
            if (++since > kYieldEvery) {
                since = 0;
                feedback("組み合わせ " + Tenths(static_cast<double>(i) / static_cast<double>(total)) + " %");
                if (feedback.stopRequested()) return RunStatus::Stop({});
            }
            // Mode B weighs each assignment with probabilities drawn anew for it.
            if (!s.modeA) {
                drawProbabilities(d, uniform);
                lnf.resize(K);
                for (std::size_t k = 0; k < K; ++k) lnf[k] = std::log(f[k]);
                probs = &f;
                logs = &lnf;
            }
            double sum = 0;
            for (std::size_t k : digit) sum += (*logs)[k];
            const double x = countsLogLikelihood(d, c, G);
            // An allele of probability 0 gives a sum of −∞. Such an assignment is treated as
            // impossible, as is one whose counts cannot yield the observation.
            const double t = (std::isinf(sum) || x == kImpossible) ? kImpossible : sum + x;
            const double term = std::exp(t);
            lambda += term;
            if (term == 0 && t > kImpossible) tiny.add(t);
            if (report) trialLines(d, t, *probs, c, report);
            // The next assignment.
            for (std::size_t& dg : digit) {
                // Each step moves this position's genome to the next allele and carries to the
                // next position when it wraps. K = 2, G = 2 visits digits (0,0), (1,0), (0,1),
                // (1,1) with counts {2,0}, {1,1}, {1,1}, {0,2}, then wraps to all zeros.
                --c[dg];
                if (++dg < K) {
                    ++c[dg];
                    break;
                }
                dg = 0;
                ++c[0];
            }
        }
        // The terms are not divided by a trial count here, so the underflow fallback is top +
        // ln(sum).
        if (lambda != 0) out = {true, std::log(lambda)};
        else if (tiny.any) out = {true, tiny.top + std::log(tiny.sum)};
        else out = {};
        return RunStatus::Done();
    }
};

FounderEstimate::FounderEstimate(const AlleleTable& table, const std::vector<Locus>& loci,
                                 std::vector<std::vector<double>> cdfs, const FounderSettings& settings)
    : w_(std::make_unique<Work>()) {
    // cdfs is moved into Work before pointers to its elements are taken. Nothing here resizes it
    // afterwards, so the pointers stay valid.
    w_->s = settings;
    w_->cdfs = std::move(cdfs);
    for (const Locus& l : loci) {
        Work::LocusData d;
        d.locus = &l;
        d.K = l.lines.size();
        for (int i : l.lines) {
            const AlleleLine& a = table.lines[static_cast<std::size_t>(i)];
            d.a.push_back(a.a);
            d.b.push_back(a.b);
            d.names.push_back(&a.allele);
            d.lnFactB.push_back(LnFactorial(a.b));
            if (!settings.modeA) d.cdf.push_back(&w_->cdfs.at(static_cast<std::size_t>(i)));
            d.f.push_back(static_cast<double>(a.a) / static_cast<double>(l.n));
        }
        d.lnFactM = LnFactorial(l.m);
        // The source frequencies a/n are normalised, so lines whose a values do not add to n still
        // give a distribution.
        Normalise(d.f);
        RunningSums(d.f, d.cum);
        for (double v : d.f) d.lnf.push_back(std::log(v));
        w_->loci.push_back(std::move(d));
    }
}

FounderEstimate::~FounderEstimate() = default;

RunStatus FounderEstimate::run(long long F, UniformSource& uniform, const ReportLine& report, FounderPoints& out,
                               const Feedback& feedback) {
    Work& w = *w_;
    // A repetition's score is the sum of its loci's ln λ, and a locus with λ = 0 sets the score to
    // kImpossible. The T scores stay in ll_ for Summarise.
    const int T = w.s.repetitions;
    ll_.clear();
    if (report) report("移住個体数 " + NumberText(static_cast<double>(F)));
    for (int t = 1; t <= T; ++t) {
        if (!w.s.modeA) feedback("頻度分布の繰返 " + Tenths(static_cast<double>(t) / T) + " %");
        if (report) report("　繰り返し " + NumberText(t));
        double l = 0;
        for (Work::LocusData& d : w.loci) {
            feedback.yield();
            if (feedback.stopRequested()) return RunStatus::Stop({});
            // G grows with F: a diploid locus at F = 3 draws 6 genomes.
            const long long G = d.locus->ploidy * F;
            if (report) {
                report("　　遺伝子座 " + d.locus->name);
                report("　　移住するゲノム総数 " + NumberText(static_cast<double>(G)));
            }
            Work::LocusValue v;
            const RunStatus r = w.s.enumerate ? w.enumerate(d, G, uniform, report, feedback, v)
                                              : w.sample(d, G, uniform, report, feedback, v);
            if (!r) return r;
            if (v.possible) l += v.ln;
            else l = kImpossible;
            if (report) report("　　　この遺伝子座の対数尤度＝" + NumberText(v.possible ? v.ln : kImpossible));
        }
        if (report) report("　　全遺伝子座の対数尤度＝" + NumberText(l));
        ll_.push_back(l);
    }
    out.founders = F;
    Summarise(ll_, out);
    return RunStatus::Done();
}

// ---------------------------------------------------------------- the run

double EnumerationCount(const std::vector<Locus>& loci, const FounderSettings& s) {
    // Counts the assignments an enumerating run would visit: the sum over F and loci of
    // K^(ploidy·F), times the repetitions. One locus with K = 2 and ploidy 2, F from 1 to 2 and 10
    // repetitions gives (4 + 16) × 10 = 200.
    const double T = s.repetitions;
    bool single = true;
    for (const Locus& l : loci) single = single && l.lines.size() == 1;
    if (single) {
        // One assignment per locus and founder number.
        const double founders = s.upper >= s.lower ? static_cast<double>(s.upper) - s.lower + 1 : 0;
        return founders * T * static_cast<double>(loci.size());
    }
    // Some K^G grows at least as 2^F: the sum soon becomes infinite.
    double total = 0;
    // The loop stops once the sum is infinite, which exceeds any limit already.
    for (long long F = s.lower; F <= s.upper && std::isfinite(total); ++F)
        for (const Locus& l : loci)
            total += std::pow(static_cast<double>(l.lines.size()), static_cast<double>(l.ploidy * F)) * T;
    return total;
}

// Predicts the report lines. Each founder number writes 1 line, each repetition 2 more, each locus
// 3 more, and each trial 1 + 5K, as run and trialLines write them.
double ReportLineCount(const std::vector<Locus>& loci, const FounderSettings& s) {
    if (s.upper < s.lower) return 0;
    const double T = s.repetitions;
    bool single = true;
    for (const Locus& l : loci) single = single && l.lines.size() == 1;
    const auto linesOf = [&](long long F) {
        double perRepetition = 2;
        for (const Locus& l : loci) {
            const double K = static_cast<double>(l.lines.size());
            const double trials =
                !s.enumerate ? static_cast<double>(s.trials) : std::pow(K, static_cast<double>(l.ploidy * F));
            perRepetition += 3 + trials * (1 + 5 * K);
        }
        return 1 + T * perRepetition;
    };
    const double founders = static_cast<double>(s.upper) - s.lower + 1;
    // Sampling, and an enumeration of single alleles, give every founder
    // number the same lines; otherwise some K^G grows at least as 2^F.
    if (!s.enumerate || single) return founders * linesOf(s.lower);
    double total = 0;
    for (long long F = s.lower; F <= s.upper && std::isfinite(total); ++F) total += linesOf(F);
    return total;
}

// Reads each box the settings use, rounding half to even and checking its range. The first bad box
// stops with a message naming it, and an empty string means success. s.modeA and s.enumerate must
// be set first, since they decide which boxes are read; text that is not a number fails every
// range.
std::string ReadSettlerBoxes(const SettlerBoxTexts& t, FounderSettings& s) {
    struct Box {
        const std::string* text;
        const char* name;
        double lo, hi;
        int* v;
        bool used;
    };
    const Box boxes[] = {
        {&t.resolution, "確率の解像度", 1, 1e8, &s.resolution, !s.modeA},
        {&t.lower, "考慮する個体数の範囲（下限）", 1, INT_MAX, &s.lower, true},
        {&t.upper, "考慮する個体数の範囲（上限）", 0, INT_MAX, &s.upper, true},
        {&t.repetitions, "試行繰りかえし回数", 1, 1e7, &s.repetitions, true},
        {&t.trials, "試行数", 1, INT_MAX, &s.trials, !s.enumerate},
    };
    for (const Box& b : boxes) {
        if (!b.used) continue;
        double v = 0;
        if (StrictNumber(*b.text, v)) v = RoundHalfEven(v);
        else v = -HUGE_VAL;
        if (!(v >= b.lo && v <= b.hi))
            return std::string("「") + b.name + "」には" + PlainText(b.lo) + "から" + PlainText(b.hi) +
                   "までの半角の数を入れてください";
        *b.v = static_cast<int>(v);
    }
    return {};
}

const char* const kSettlerHeader =
    "移住個体数, 平均対数尤度, 対数尤度5%, 対数尤度25%, 対数尤度50%(中央値), 対数尤度75%, 対数尤度95%";

// The columns follow kSettlerHeader: founders, mean, then the 5, 25, 50, 75 and 95 % points.
std::string ResultLine(const FounderPoints& p) {
    std::string line = NumberText(static_cast<double>(p.founders));
    line += ", " + NumberText(p.mean);
    for (double v : p.points) line += ", " + NumberText(v);
    return line;
}

// The size checks come before the posterior grids and the estimate, so a refused run does no
// simulation, and grids are built only in mode B. A run without a report passes an empty
// ReportLine, which run and its helpers test before writing.
RunStatus SettlerRun(const SettlerSettings& s, UniformSource& uniform, const ReportLine& line,
                     const Feedback& feedback) {
    const FounderSettings& e = s.estimate;
    line("初期移入個体数の推定");
    line(" ");
    line("データファイル： " + s.fileName);
    AlleleTable table;
    if (RunStatus r = ReadAlleleTable(s.path, s.fileName, table); !r) return r;
    std::vector<Locus> loci;
    if (RunStatus r = FormLoci(table, loci, feedback); !r) return r;
    line("遺伝子座数：" + NumberText(static_cast<double>(loci.size())));
    line("遺伝子数: " + NumberText(static_cast<double>(table.lines.size())));
    for (const Locus& l : loci) {
        const double ploidy = static_cast<double>(l.ploidy);
        line(" 遺伝子座：" + l.name);
        line("　　個体あたりゲノム数：" + NumberText(ploidy));
        line("　　移出元調査個体数：" + NumberText(static_cast<double>(l.n) / ploidy));
        line("　　移入先調査個体数：" + NumberText(static_cast<double>(l.m) / ploidy));
        line("　　遺伝子：" + l.alleleNames);
    }
    line(" ");
    line(" ");
    if (e.enumerate) {
        const double count = EnumerationCount(loci, e);
        if (count > kMaxAssignments)
            return RunStatus::Stop(std::string("全組み合わせの数") +
                                   (std::isfinite(count) ? "（" + PlainText(count) + "）" : "") + "が上限の" +
                                   PlainText(kMaxAssignments) +
                                   "を超えています．確率的サンプリングを選ぶか，考慮する個体数の範囲を狭めてください");
    }
    if (e.report) {
        const double count = ReportLineCount(loci, e);
        if (count > kMaxReportLines)
            return RunStatus::Stop(
                std::string("経過報告の行数") + (std::isfinite(count) ? "（" + PlainText(count) + "）" : "") +
                "が上限の" + PlainText(kMaxReportLines) +
                "を超えています．試行数か考慮する個体数の範囲を小さくするか，経過報告を外してください");
    }
    std::vector<std::vector<double>> cdfs;
    if (!e.modeA) {
        if (static_cast<double>(e.resolution) * static_cast<double>(table.lines.size()) > kMaxGridValues)
            return RunStatus::Stop("確率の解像度と遺伝子数の積が" + PlainText(kMaxGridValues) +
                                   "を超えています．確率の解像度を小さくしてください");
        cdfs = PosteriorCdfs(table, loci, e.resolution, feedback);
    }
    line(kSettlerHeader);
    FounderEstimate estimate(table, loci, std::move(cdfs), e);
    for (long long F = e.lower; F <= e.upper; ++F) {
        feedback.on(1, "移住個体数：" + NumberText(static_cast<double>(F)));
        FounderPoints p;
        if (RunStatus r = estimate.run(F, uniform, e.report ? line : ReportLine(), p, feedback); !r) return r;
        line(ResultLine(p));
    }
    return RunStatus::Done();
}

}  // namespace tv
