// The bootstrap test of a percentile between two unpaired groups: each line
// of the groups' texts is one comparison; the percentile of resamples of
// each line, their differences and (over several lines) their running sums
// are ordered and their 2.5 %, 25 %, 50 %, 75 % and 97.5 % points logged.
// The window is medbootst (likelihood/medbootst.h).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"

namespace tv {

// The values of a group, line by line.
using GroupLines = std::vector<std::vector<double>>;

// The lines of a group's text: lines end at CR LF, CR or LF; an empty line
// is skipped; the fields of a line are read by the comma-separated rules
// (blanks around a field dropped, an empty field 0, so a trailing comma adds
// a 0 and a line of blanks holds one 0). Refused: a field that is not a
// number, named with its group ("A" or "B") and its line.
RunStatus ReadGroupLines(const std::string& text, const std::string& group, GroupLines& lines);

// The percentile p (0 < p < 1) of the values v (reordered): with h = n p,
// the mean of the h-th and (h + 1)-th smallest values when h is whole
// (within 1e-9 n), otherwise the ceil(h)-th smallest; for p = .5 the median.
// The mean of two values near the top of the doubles is still finite.
double SamplePercentile(std::span<double> v, double p);

struct BootstrapSettings {
    long long repetitions = 1000;  // R (Text4)
    double percentile = 0.5;       // p (Text5)
};

// The boxes to settings: R a whole number (halves to even) of at least 1, p
// a number strictly between 0 and 1.
RunStatus ReadBootstrapBoxes(const std::string& repetitions, const std::string& percentile, BootstrapSettings& s);

// The run over groups of the same number of lines (L >= 1): R repetitions,
// each drawing for every line a resample of group A and then of group B,
// index Int(n u) + 1 from the uniform numbers in that order; the sets of
// percentiles, differences and (L > 1) running sums over the lines are
// ordered from the largest (equal values in repetition order), and the log
// lists for each line the points at positions Int(R f), f = .975, .75, .5,
// .25, .025 ("null" at a position 0), numbers in the plain text form.
// Progress: channel 0 the stage, channel 1 the per-mille count times 10.
// Refused: a run too large for memory; a difference of percentiles or a
// running sum beyond the doubles, before anything is logged. A stop the
// feedback asks for (the window closed) ends the repetitions without a
// message, nothing logged.
RunStatus BootstrapPercentiles(const GroupLines& a, const GroupLines& b, const BootstrapSettings& s,
                               UniformSource& uniform, std::vector<std::string>& log, const Feedback& progress);

}  // namespace tv
