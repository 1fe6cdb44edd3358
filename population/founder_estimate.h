// The founder-number estimate: how many individuals founded a population,
// judged by how likely the allele counts found at the destination are when
// the founders' genomes are drawn from the source population.
//
// For each candidate founder number F, each locus contributes the log of the
// mean likelihood λ of its destination counts over the founders' genomes,
// sampled S times or enumerated in full; the migration probabilities of the
// alleles are their source frequencies (mode A) or are drawn from the
// posterior of those frequencies on a grid of R points (mode B). T
// repetitions give the mean and the 5, 25, 50, 75 and 95 % points.
//
// Draw order of the process-wide generator, which a seeded run repeats: per
// repetition, locus and trial, in mode B one number per allele for the
// migration probabilities, then (sampling) one number per genome; an
// enumeration in mode B draws one number per allele for every assignment,
// in mode A nothing.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"
#include "population/allele_table.h"

namespace tv {

// The mark of an impossible outcome in the log-likelihoods.
inline constexpr double kImpossible = -1e300;

// ln n!.
double LnFactorial(long long n);

// The logarithm of the multinomial probability of the counts b (total m)
// under the probabilities q: 0 when some q_k is exactly 1 and b_k = m;
// otherwise kImpossible when some allele with b_k > 0 has q_k = 0; otherwise
// ln m! + Σ over the alleles with b_k > 0 of (b_k ln q_k − ln b_k!).
double MultinomLogLikelihood(std::span<const double> q, std::span<const long long> b, long long m);

// The posterior of the source frequency of every allele line on the grid
// p_j = (j − 0.5) / R, j = 1..R, as cumulative sums: w_j = BinomLikelihood(
// n_l, a_i, p_j), divided by Σ w, summed up to j. A curve whose every w_j
// underflows to 0 is taken from its logarithms shifted by their largest.
// One vector per line of the table, in file order.
std::vector<std::vector<double>> PosteriorCdfs(const AlleleTable& table, const std::vector<Locus>& loci, int R,
                                               const Feedback& feedback = {});

// The alleles of g migrant genomes drawn in turn: each takes the first
// allele k with r <= cum[k] (the first allele when none qualifies), counted
// into c (resized to cum.size()). From the process-wide generator the
// numbers are taken in blocks (RndFill), the same numbers in the same order.
void DrawGenomes(UniformSource& uniform, std::span<const double> cum, long long g, std::vector<long long>& c);

struct FounderSettings {
    int lower = 1, upper = 200;  // Text4, Text5: the founder numbers
    int repetitions = 1;         // Text6: T
    int trials = 10000;          // Text7: S, sampling only
    int resolution = 1000;       // Text3: R, mode B only
    bool modeA = true;           // Check2 ticked: source frequencies; else drawn from the posterior
    bool enumerate = false;      // Option1: every assignment; Option2: sampling
    bool report = false;         // Check3: the lines of every trial or assignment
};

// The result of one founder number.
struct FounderPoints {
    long long founders = 0;
    double mean = 0;
    double points[5] = {};  // 5 %, 25 %, 50 %, 75 %, 95 %
};

// The mean of the repetitions' log-likelihoods and the values at positions
// T·q (q = .05, .25, .5, .75, .95, rounded half to even, at least 1) of
// them in ascending order.
void Summarise(std::span<const double> ll, FounderPoints& out);

using ReportLine = std::function<void(const std::string&)>;

class FounderEstimate {
public:
    // cdfs: PosteriorCdfs of the table, needed in mode B only.
    FounderEstimate(const AlleleTable& table, const std::vector<Locus>& loci, std::vector<std::vector<double>> cdfs,
                    const FounderSettings& settings);
    ~FounderEstimate();
    FounderEstimate(const FounderEstimate&) = delete;
    FounderEstimate& operator=(const FounderEstimate&) = delete;

    // The T repetitions for F founders. With report set, the report lines go
    // to it (nothing else does). Feedback: a yield per locus and after every
    // 100000 trials or assignments; in mode B "頻度分布の繰返 x %" at each
    // repetition, in an enumeration "組み合わせ x %" at those yields.
    // Stops (without a message) when the feedback asks to.
    RunStatus run(long long F, UniformSource& uniform, const ReportLine& report, FounderPoints& out,
                  const Feedback& feedback = {});
    // The log-likelihoods of the repetitions of the last run.
    const std::vector<double>& repetitions() const { return ll_; }

private:
    struct Work;
    std::unique_ptr<Work> w_;
    std::vector<double> ll_;
};

// Σ over the founder numbers, the repetitions and the loci of K^G, the
// assignments an enumeration goes through (infinite beyond the doubles).
double EnumerationCount(const std::vector<Locus>& loci, const FounderSettings& s);
inline constexpr double kMaxAssignments = 1e9;
// The most grid values of the posterior (R times the allele lines).
inline constexpr double kMaxGridValues = 5e7;

// The lines the report of every trial or assignment (report set) adds to the
// list: per founder number its heading; per repetition its heading and its
// total; per locus its two heading lines, its value and 1 + 5 K lines per
// trial or assignment (infinite beyond the doubles).
double ReportLineCount(const std::vector<Locus>& loci, const FounderSettings& s);
// The most report lines, the bound of the longest lists the other windows
// fill (the sky division's cells, the photograph's points).
inline constexpr double kMaxReportLines = 1e7;

// The texts of the number boxes Text3 to Text7.
struct SettlerBoxTexts {
    std::string resolution, lower, upper, repetitions, trials;
};
// Reads the boxes into s (whose modeA and enumerate are set): whole numbers,
// halves to the even neighbour. The message names the first box that holds
// no number in its range; the resolution is read in mode B only, the trials
// when sampling only. Empty when all are good.
std::string ReadSettlerBoxes(const SettlerBoxTexts& t, FounderSettings& s);

struct SettlerSettings {
    std::string path;      // the table: Dir1's path and Text1
    std::string fileName;  // Text1, as the list and the messages name it
    FounderSettings estimate;
};

// The header line of the results.
extern const char* const kSettlerHeader;
// F, the mean and the five points as number texts joined by ", ".
std::string ResultLine(const FounderPoints& p);

// The run of the window: the heading lines, the table and its loci, the
// locus lines, the refusal of an enumeration beyond kMaxAssignments or of a
// report beyond kMaxReportLines, the posterior (mode B), the header and a result line per founder number, all
// given to `line` in order. Feedback: channel 0 (Label11) category's texts
// and the run's, channel 1 (Label10) "移住個体数：" and F. A refusal's
// message comes before the first result line.
RunStatus SettlerRun(const SettlerSettings& s, UniformSource& uniform, const ReportLine& line,
                     const Feedback& feedback = {});

}  // namespace tv
