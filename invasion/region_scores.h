// The scoring of the regions for one pair of weight exponents: the species
// weights, the matrix of weighted mean comparison codes between the kept
// regions, the check that the regions are linked through comparisons, the
// filling of its gaps and its principal eigenvector as the regions' scores
// (the larger, the later the invasion).
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "invasion/order_codes.h"

namespace tv {

// The weight of species k against the target t: with o region pairs both
// compare and h of them alike, (h / o)^x o^y; 0 when o < 1 and 0 for the
// target itself.
double TargetWeight(const SpeciesAgreement& a, int t, int k, double x, double y);
// The same for every species (0-based vector, species k at k - 1).
std::vector<double> TargetWeights(const SpeciesAgreement& a, int t, double x, double y);
// What ScaleTargetWeights did to the weights.
struct WeightScaling {
    // The first species (1-based) whose weight is infinite: it agrees with
    // the target on no region pair and the hit exponent is negative. 0: none.
    int infinite = 0;
    // Whether the weights were divided by the largest, whose common
    // logarithm is then log10Largest.
    bool relative = false;
    double log10Largest = 0;
};
// Makes the weights w = TargetWeights(a, t, x, y) fit for the weighted
// sums of the order matrix. Where a weight overflows (or comes out NaN as
// 0 x Inf), the sums could overflow, or the positive weights underflow
// below the normal doubles, each weight is taken from its logarithm x ln(h / o) + y ln o less the
// largest one, so that the largest weighs 1 (a species that agrees on no
// pair weighs 0 with a positive x, 1 before scaling with x = 0): the matrix
// holds weighted means, which a common factor does not change. Otherwise,
// and with an infinite weight, w stays as it is.
WeightScaling ScaleTargetWeights(const SpeciesAgreement& a, int t, double x, double y, std::vector<double>& w);
// Without a target: BinomOverlap(o, o, o, o) over the o region pairs that
// species k compares, the chance to observe its orders again; 0 for a
// species that compares no pair.
double ReproducibilityWeight(const SpeciesAgreement& a, int k, const Feedback& feedback = {});
// The share of species done as the weight step shows it: k / s x 100
// rounded to one decimal, halves to even, and " %".
std::string WeightShareText(int k, int s);

// The kept regions' matrix: for each ordered pair (l, m), l = m included,
// the sum of the weights of the species that compare them (total) and the
// weighted mean of their codes (value, 0 where total is 0). Held column by
// column, as the eigenvector reads it.
struct RegionMatrix {
    int n = 0;
    std::vector<double> value, total;
    std::size_t cell(int l, int m) const {
        return static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(n) + static_cast<std::size_t>(l - 1);
    }
    double at(int l, int m) const { return value[cell(l, m)]; }
    double weightTotal(int l, int m) const { return total[cell(l, m)]; }
};

// The work space of BuildOrderMatrix, kept between evaluations.
struct PairSums {
    std::vector<double> forward, backward, total;
};

// OrderMatrix over the kept regions (their 1-based region numbers, in
// order), from every species whose weight is not 0. The sums over the
// species run in species order, as a loop over them would add them.
void BuildOrderMatrix(const PairCodes& codes, const std::vector<double>& weights, const std::vector<int>& kept,
                      RegionMatrix& out, PairSums& work);

// Whether every kept region is reached from the first through pairs with a
// weight total above 0 (a region is linked to another when some weighted
// species compares them). Shows `prefix` and the region number of the
// start while it walks.
bool RegionsLinked(const RegionMatrix& m, const std::string& prefix, const Feedback& feedback);

// Fills the cells without comparisons with the mean of all compared cells
// or, with rowMeans, of the compared cells of their row. Compared cells keep
// their values.
void FillGaps(RegionMatrix& m, bool rowMeans);

// The regions' scores: the principal eigenvector of the filled matrix.
std::vector<double> ScoresOf(const RegionMatrix& m, const Feedback& feedback = {});

// Kept positions (1-based) in descending order of score; equal scores keep
// the order of the positions.
std::vector<int> RankOrder(const std::vector<double>& score);

}  // namespace tv
