// The dispersal kernel of DispKernel: the seeds (or saplings) counted at each
// trap are Poisson with mean sum_l exp(a d_l + b) over the trap's distances to
// its candidate parent trees; a and b are fitted by maximum likelihood
// (MinimizeDFP, ten random starts) on each repetition's resampled traps.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/sample_counts.h"
#include "core/uniform.h"
#include "core/vector_data.h"

namespace tv {

// The traps of one fit, with what every objective call needs of them.
struct KernelTraps {
    int traps = 0, K = 0;
    std::vector<double> y;            // counts
    std::vector<double> D;            // traps x K distances, row-major
    std::vector<double> lnFactorial;  // sum of ln i for i = 1..Int(y)
    std::vector<double> dmin;         // the trap's least distance
};

// The traps of model data (response: the count; columns: the distances).
KernelTraps KernelTrapsOf(const ModelData& m);

// The objective of the fit at (a, b): minus the Poisson log-likelihood. A
// positive a is taken as -a with a^2 added. A trap whose terms all underflow
// adds y (a d_min + b) - ln y!. The gradient is a hundredth of the central
// difference with steps of x / 2^16, at least 2^-16.
void DispKernelObjective(const KernelTraps& t, double& f, std::span<const double> x, std::span<double> g);

struct KernelFit {
    double a = 0, b = 0;
    double loglik = -1e300;
    int status = 0;
    bool estimated = false;  // a start ended on a finite estimate (FiniteEstimate)
};

// The best of ten fits from a = -u1, b = u2 - .5 (two draws each), with the
// cap of 10000 iterations; the earlier start stays on equal likelihoods, and
// a start that gives no finite estimate never stands as the best.
// Feedback: `shown` followed by "初期値 s" before each start; a stop it asks
// for ends the fits there (the caller asks the feedback again).
KernelFit FitKernel(const KernelTraps& t, UniformSource& uniform, const Feedback& progress = {},
                    const std::string& shown = {});

struct DispKernelSettings {
    ResampleChoice resampling;
    std::string file;            // the data file, as the log names it
    int count = 0;               // attribute of List4
    std::vector<int> distances;  // attributes of List2, in list order
    std::string countName;
    std::vector<std::string> distanceNames;
    double area = 1;  // Text4, above 0
};

using DispKernelResult = FitLogResult;

// Where the run's log lines go as they are made.
using KernelLogSink = std::function<void(const std::string&)>;

// The run: sample counts, then per repetition the best of ten fits, one log
// row "r,a,b - ln A,loglik[*],N',test,N_test". Stops, with nothing done, on a
// value that is not a number or a key that is no attribute, and at a
// repetition none of whose starts gives a finite estimate, with the message
// that names it and asks for the values to be rescaled: that repetition gets
// no row and the log no "終了". Each line goes to
// `log` as soon as it is made (the header once the checks have passed, a row
// once its repetition is fitted), or into the result's lines without one.
// Feedback: "繰返： r / R  初期値 s" before each start; the group count on
// channel 1. A stop asked for ends the run at the next start or within the
// minimiser (every 100 iterations), the repetition in work dropped, with an
// empty message and the lines made so far.
DispKernelResult DispKernelRun(const VectorData& d, const DispKernelSettings& s, UniformSource& uniform,
                               const Feedback& progress = {}, const KernelLogSink& log = {});

}  // namespace tv
