// MinimizeDFP: the variable-metric minimiser of the likelihood fits (the
// logistic regression of stats/ and the dispersal kernel of population/).
// A Davidon-Fletcher-Powell method: an inverse-Hessian estimate H, started at
// the identity, gives the search direction; a line search doubles its step
// until the minimum is bracketed and then refines it by cubic interpolation;
// H takes the rank-two correction after every move.
//
//   std::vector<double> x = {-1.2, 1};
//   DfpResult r = MinimizeDFP(x, 1000, [](int& status, double& f, int n,
//                                         std::span<const double> x, std::span<double> g) { ... });
//   // r.status 0: converged; 2: the cap was reached and x is the last point.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/feedback.h"

namespace tv {

// The objective of a fit: writes its value at x into f and the n partial
// derivatives into g, leaving x as it is. `status` is the minimiser's own
// status variable; the objectives of the system set it to 0.
using ObjectiveGradient =
    std::function<void(int& status, double& f, int n, std::span<const double> x, std::span<double> g)>;

struct DfpResult {
    // 0: stopped by a convergence test; 2: the iteration cap was reached.
    int status = 0;
    // The objective at the returned point.
    double f = 0;
    // Iterations begun (the one that returned included) and objective calls.
    int iterations = 0;
    int evaluations = 0;
    // The feedback asked to stop (the window closed): x is the point reached.
    bool stopped = false;
};

// Minimises the objective from the start point in x (n = x.size() >= 1) for at
// most `cap` iterations; x holds the point reached. Every 100 iterations the
// feedback yields once; a stop it asks for ends the minimisation there.
//
// One guard beyond the textbook method: a cubic step that is not a number or
// falls outside its bracket [t_a, t_b] (the cancellation in -B + sqrt(B^2 -
// 3As) when B is large and positive) is taken again in the form
// -s / (B + sqrt(B^2 - 3As)), the same minimum without the cancellation, or at
// the bracket's midpoint when that fails too. Without it a step just outside
// the bracket makes the next bracket empty and every later value NaN.
DfpResult MinimizeDFP(std::vector<double>& x, int cap, const ObjectiveGradient& objective,
                      const Feedback& feedback = {});

// Whether a fit ended on an estimate: its objective value f and every
// parameter finite numbers. Data near the ends of the double range overflow
// the start and the steps of the minimiser, which then ends on parameters
// that are not numbers and a value that means nothing; such a fit never
// stands as the best of its starts or models.
bool FiniteEstimate(double f, std::span<const double> params);

// The refusal of a run in which no fit of one model gave a finite estimate:
// "<model> のモデルは有限の推定値が得られませんでした（<values>の値の桁が極端です）．
// 単位を変えるなどして値の大きさを変えてから実行してください".
std::string NoFiniteEstimateMessage(std::string_view model, std::string_view values);

}  // namespace tv
