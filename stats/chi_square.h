// The Monte Carlo chi-square test of counts observed per figure against the
// shares of a weight per figure (or equal chances): the observed total is
// scattered over the figures in every trial, and the observed statistic is
// reported beside upper points of the simulated ones.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"
#include "core/feedback.h"
#include "core/uniform.h"

namespace tv {

struct ChiSquareSettings {
    std::string observed;  // Text1: observed-count variable
    std::string expected;  // Text2: weight variable, empty for equal chances
    int trials = 10000;    // N, from ChiSquareTrials
    std::string fileName;  // Text7, for the log
};

// N from the trial box: the number rounded half to even, raised to 1000 when
// smaller (raised is then true). The message when the text is not a number
// or N lies beyond the 32-bit range; "" otherwise.
std::string ChiSquareTrials(const std::string& text, int& trials, bool& raised);

// The checks and the test. On success the 19 log lines are appended and the
// result is ""; otherwise the message of the refusal and nothing is logged.
// Everything the run needs is taken from d before its first yield. A stop the
// feedback asks for (the window closed) ends the trials with "" and nothing
// logged.
std::string ChiSquareRun(const VectorData& d, const ChiSquareSettings& settings, std::vector<std::string>& log,
                         UniformSource& uniform, const Feedback& progress = {});

// The statistic over observed (or simulated) counts and expected counts:
// the sum of squared relative deviations ((O - E) / E)^2.
double RelativeDeviationSum(const std::vector<double>& counts, const std::vector<double>& expected);

}  // namespace tv
