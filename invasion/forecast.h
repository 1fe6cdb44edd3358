// The year forecast of one species from the region scores: a straight line
// through the regions whose first-record year is known, and for the target
// species how well it predicts the records the hold-out hid.
#pragma once

#include <string>
#include <vector>

#include "invasion/order_codes.h"

namespace tv {

struct SpeciesForecast {
    bool estimable = false;
    int nt = 0, nv = 0;                     // training and validation regions
    double rt = -10, rv = -10, rall = -10;  // correlations; -10 where undefined
    double b = 0, a = 0;                    // year = b x score + a
    double yearAt(double score) const { return b * score + a; }
};

// Species k over the kept regions (their region numbers in kept order, and
// their scores): a region whose value is a year joins the training sample;
// for the target a region whose year the hold-out hid joins the validation
// sample with that year. The line runs through the means of years and
// scores with the ratio of their standard deviations (divisor n - 1) as
// its slope, so the slope is never negative. A species with fewer than two
// training regions, or whose years or scores do not vary, cannot be fitted:
// rt -10, slope and intercept 0. The target's combined correlation is that
// of both samples together; with combinedNeedsValidation it is -10 whenever
// the validation correlation is.
SpeciesForecast ForecastSpecies(const ValueTable& t, int k, const std::vector<int>& kept,
                                const std::vector<double>& score, bool combinedNeedsValidation = false);

}  // namespace tv
