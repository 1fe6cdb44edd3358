// The first half of the distance likelihood method: counts of unbrowsed and
// browsed individuals of plant species at survey sites become likelihood
// curves on the logistic axis (the logit of the browsing probability), the
// curves of two species counted at one site give the likelihood of their
// directed distance on that axis, and the site likelihoods of a pair are
// combined over the sites by their geometric mean.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

// Positions of the logistic axis (a = 1..1001, x from -10 to 10 by .02) and
// distance classes (t = 1..2000, d from -20 to 19.98 by .02).
inline constexpr int kAxisPoints = 1001;
inline constexpr int kDistanceClasses = 2000;

// x_a = (a - 1) * .02 - 10.
double AxisPosition(int a);
// d_t = (t - 1) * .02 - 20.
double ClassDistance(int t);

// The probability of k browsed and m unbrowsed individuals when each is
// browsed with probability p, through its logarithm:
// k ln p + m ln(1 - p) - ln k! - ln m! + ln (k + m)!, each factorial's
// logarithm summed from ln 1 upwards. It may underflow to 0.
double BinomialProbability(double p, long long k, long long m);

// The curve of one record: BinomialProbability at the 1001 positions of the
// axis, p = e^x / (e^x + 1), into out[0..1000].
void LogisticCurve(long long browsed, long long unbrowsed, double* out);

// The partial sum (1..10) that a product of two curves is added to: the
// tenth of its negative logarithm, cut to 1..10 (0 belongs to 10).
int PartialSumIndex(double product);

// The site likelihood of two curves (first species f, second species s):
// for class t, the mean of the products f[a] * s[b] over the positions with
// b - a = t - 1001, summed in the ten partial sums by magnitude (each in
// ascending a) that are then added from the first to the tenth. out[t - 1]
// for t = 1..2000.
class SiteLikelihood {
public:
    SiteLikelihood();
    // s must stay unchanged between shape() and run(): the shape of the
    // second curve is found once and serves every first curve.
    struct Shape {
        int peak = 0;              // first position of the largest value
        bool single = false;       // rises to the peak and falls after it
        int first = 0, last = -1;  // positions of the values other than 0
    };
    static Shape ShapeOf(const double* s);
    void run(const double* f, const double* s, const Shape& shape, double* out);

private:
    void row(double fa, const double* s, const Shape& shape, int offset);
    std::vector<double> sums_;       // partial sum j (1..10) of class slot t0 at (j - 1) * 2001 + t0
    int lo_[10] = {}, hi_[10] = {};  // where the last row found its bounds
};

// What the run reads of its window.
struct OccurrenceSettings {
    std::string input;       // Text1, as typed (a bare name is in the current folder)
    std::string inputPath;   // the file opened: the one picked, from its folder (empty: input)
    bool directed = true;    // Check1
    double memoryLimit = 0;  // bytes the cross-site table may take; 0: half of the machine's memory
    int threads = 0;         // 0: as many as the work is worth
};

// The files of a run, in the current folder.
inline constexpr const char* kLogisticFile = "LikelihoodOnLogistic.csv";
inline constexpr const char* kBySiteFile = "SpDistanceLikeliBySite.csv";
inline constexpr const char* kPairFile = "SpDistanceLikelihood.csv";

struct OccurrenceResult : RunStatus {
    bool tooManyCategories = false;  // category stopped the run ("カテゴリ過多")
    std::vector<std::string> list;   // the result list, from its first line
};

// The run: reads the count table, writes the three files and gives the
// result list. Feedback: channel 0 the progress (Label11), 1 the record and
// the site (Label6), 2 and 3 the species of the pair in work (Label25,
// Label26). Every refusal comes before the first file is written. The three
// files replace their files together when the run ends well: a stop the
// feedback asks for (the window closed) ends the run without a message, and
// it, like a file that cannot be written, leaves all three as they were.
OccurrenceResult OccurrenceToDistanceRun(const OccurrenceSettings& s, const Feedback& feedback);

}  // namespace tv
