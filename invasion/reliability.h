// The reliability trials of the region scores: the comparisons of every
// ordered pair of regions are drawn again from the multinomial uncertainty
// of their counts, and the scores of each draw give every region a trial
// mean and a trial standard deviation.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/uniform.h"
#include "invasion/order_codes.h"

namespace tv {

// The probability grid of the trials: points (p1, p2, p3 = 1 - p1 - p2)
// with p1 and p2 running 0.02, 0.04, ... by repeated addition and p3 at
// least 0.02 (1128 points), and at each the expected code p1 + 2 p2 + 3 p3.
struct TrialGrid {
    std::vector<double> p1, p2, p3, code;
    std::vector<double> lnP1, lnP2, lnP3;
    std::size_t size() const { return code.size(); }
};
const TrialGrid& TheTrialGrid();

// The running sums, in grid order, of the multinomial probabilities of
// observing h earlier, o equal and l later comparisons at each grid point,
// divided by their sum (uniform for h = o = l = 0). `cumulative` has room
// for TheTrialGrid().size() values.
void TrialTable(int h, int o, int l, double* cumulative);

// The grid point a uniform number u picks from a table: the first whose
// running sum is at least u (the last point should none be).
std::size_t TrialPick(const double* cumulative, double u);

// Trial means, spreads and their mean, per region of the counts.
struct ReliabilityValues {
    std::vector<double> eigenmean, eigensd;
    double vectorshift = 0;
    bool present() const { return !eigenmean.empty(); }
};

// `trials` trials (at least 1): for each, `trialText` and the trial number
// as progress, then one uniform number for every ordered pair of regions
// (row by row, a region with itself included) picks the pair's grid point,
// whose expected code becomes the matrix element, and the principal
// eigenvector of the matrix is the trial's scores. The mean and the standard
// deviation (divisor T) of each region's scores, and the mean of the
// deviations. One table is built per distinct triple of counts. A stop the
// feedback asks for ends the trials with no values.
ReliabilityValues reliability(const OrderCounts& counts, int trials, UniformSource& uniform,
                              const std::string& trialText, const Feedback& feedback);

}  // namespace tv
