// Maximum-value regression: the cases are ordered along a weighted sum of
// standardised independent variables, cut into groups of equal size, and the
// weights are searched that make the group extremes of the dependent variable
// correlate best with that axis; every model size is judged on bootstrap
// draws, and the chosen model's reliability and regression line are reported.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/uniform.h"

namespace tv {

struct MaxRegInput {
    std::vector<double> y;               // dependent value of every valid case
    std::vector<std::vector<double>> x;  // x[k][i]: listed variable k of case i
    std::vector<std::string> names;      // listed independent names
    std::string dependent;               // as typed
    int groupSize = 100;                 // G
    int bootstrap = 1000;                // B
    int largestModel = 2;                // C, 1 .. names.size()
    bool minimum = false;                // "最小": group minima
    std::string comment;
};

// The number of groups J: n / G to the nearest whole number, halves to even.
int MaxRegGroups(int n, int groupSize);
// Draws per candidate in the search: B / 10 to the nearest, at least 50.
int MaxRegSearchDraws(int bootstrap);

// The line of the position of r = 0 among the ascending correlations; ""
// when every one is 0.
std::string ZeroPositionLine(const std::vector<double>& ascending);

// A draw is repeated until it is accepted; after this many discarded draws in
// a row the run stops.
inline constexpr int kMaxDiscardedDraws = 1000;

// Runs the search and the reliability stage of every model size and appends
// the report to log. Feedback: `run` gets the run texts, `best` the best
// model so far. Returns "" when done, or the message of a stopped run (the
// lines written until then stay in log); a stop `run` asks for (the window
// closed) ends the search or the reliability stage with "" as well, its
// lines incomplete.
std::string MaxRegRun(const MaxRegInput& in, std::vector<std::string>& log, UniformSource& uniform,
                      const Feedback& run = {}, const Feedback& best = {});

}  // namespace tv
