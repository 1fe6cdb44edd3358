/*
 * Tests MinimizeDFP on smooth two-variable functions, checking its status codes and its iteration
 * counting. Each objective is a callback that sets a status, the value f and the gradient g at x.
 * The tests check convergence to known minima and exact iteration counts. They also check an
 * immediate return when the gradient is already tiny and a doubling line search that never
 * brackets on unbounded descent. Stopping through Feedback yields is checked too, and
 * FiniteEstimate with its message.
 */
#include "core/minimize_dfp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

// The smooth test functions with their exact gradients.
ObjectiveGradient Rosenbrock() {
    // Every objective sets status 0 and fills f and both gradient entries; the int argument goes
    // unused. Rosenbrock has its minimum f = 0 at (1, 1).
    return [](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
        status = 0;
        const double a = x[0], b = x[1];
        f = 100 * (b - a * a) * (b - a * a) + (1 - a) * (1 - a);
        g[0] = -400 * a * (b - a * a) - 2 * (1 - a);
        g[1] = 200 * (b - a * a);
    };
}

// Setting both gradient entries to zero gives b = 2 − 2a and 80 − 39a = 0, so the minimum is at
// (80/39, −82/39) with f = −121/39.
ObjectiveGradient Quadratic() {
    return [](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
        status = 0;
        const double a = x[0], b = x[1];
        f = (a - 1) * (a - 1) + 10 * (b + 2) * (b + 2) + a * b;
        g[0] = 2 * (a - 1) + b;
        g[1] = 20 * (b + 2) + a;
    };
}

// Beale has its minimum f = 0 at (3, 0.5).
ObjectiveGradient Beale() {
    return [](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
        status = 0;
        const double a = x[0], b = x[1];
        const double t1 = 1.5 - a + a * b, t2 = 2.25 - a + a * b * b, t3 = 2.625 - a + a * b * b * b;
        f = t1 * t1 + t2 * t2 + t3 * t3;
        g[0] = 2 * t1 * (b - 1) + 2 * t2 * (b * b - 1) + 2 * t3 * (b * b * b - 1);
        g[1] = 2 * t1 * a + 2 * t2 * 2 * a * b + 2 * t3 * 3 * a * b * b;
    };
}

TEST(MinimizeDFP, ReachesTheMinimaOfSmoothFunctions) {
    struct Case {
        const char* name;
        ObjectiveGradient objective;
        std::vector<double> start, minimum;
        double fmin;
    };
    const Case cases[] = {
        {"Rosenbrock", Rosenbrock(), {-1.2, 1}, {1, 1}, 0},
        {"quadratic", Quadratic(), {0, 0}, {80.0 / 39, -82.0 / 39}, -121.0 / 39},
        // From (1, 1) the cubic step of the first bracket cancels to a step
        // just below 0; taken as it came, every later value was NaN.
        {"Beale", Beale(), {1, 1}, {3, .5}, 0},
    };
    for (const Case& c : cases) {
        std::vector<double> x = c.start;
        DfpResult r = MinimizeDFP(x, 1000, c.objective);
        // Status 0 is a converged run; the later tests show status 2 when the iteration cap ends
        // it.
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_NEAR(x[0], c.minimum[0], 1e-8) << c.name;
        EXPECT_NEAR(x[1], c.minimum[1], 1e-8) << c.name;
        EXPECT_NEAR(r.f, c.fmin, 1e-12) << c.name;
        EXPECT_LT(r.iterations, 100) << c.name;
    }
}

TEST(MinimizeDFP, RosenbrockTakesNineteenIterations) {
    // scipy's BFGS needs 34 from the same start.
    std::vector<double> x = {-1.2, 1};
    DfpResult r = MinimizeDFP(x, 1000, Rosenbrock());
    // The exact count pins the line search path, so any change to step choice or the update shows
    // up here.
    EXPECT_EQ(r.iterations, 19);
}

TEST(MinimizeDFP, FlatStartReturnsAtOnce) {
    int calls = 0;
    // Gradient entries of 4e-11 and −5e-11 end the run after a single evaluation. x stays at (2,
    // 3) and f = 7 + 2 = 9.
    ObjectiveGradient flat = [&](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
        ++calls;
        status = 0;
        f = 7 + x[0];
        g[0] = 4e-11;
        g[1] = -5e-11;
    };
    std::vector<double> x = {2, 3};
    DfpResult r = MinimizeDFP(x, 1000, flat);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.f, 9);
    EXPECT_EQ(x, (std::vector<double>{2, 3}));
    EXPECT_EQ(calls, 1);
}

TEST(MinimizeDFP, UnboundedDescentDoublesTenTimesThenHitsTheCap) {
    // f = -x: no bracket ever; each iteration moves 512 along d = 1.
    int calls = 0;
    // Steps along d = 1 double as 1, 2, …, 512: ten trial evaluations and one at the start make 11
    // calls. With a cap of one iteration the run ends at 3 + 512 with status 2.
    ObjectiveGradient down = [&](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
        ++calls;
        status = 0;
        f = -x[0];
        g[0] = -1;
    };
    std::vector<double> x = {3};
    DfpResult r = MinimizeDFP(x, 1, down);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(x[0], 3 + 512);
    EXPECT_EQ(r.f, -515);
    EXPECT_EQ(calls, 1 + 10);

    x = {0};
    int yields = 0;
    Feedback::Hooks hooks;
    hooks.yield = [&] { ++yields; };
    // Over 1000 iterations the yield hook fires 10 times, once per 100 iterations, and x reaches
    // 512 × 1000.
    r = MinimizeDFP(x, 1000, down, Feedback(hooks));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.iterations, 1000);
    EXPECT_EQ(x[0], 512.0 * 1000);
    EXPECT_EQ(r.f, -512.0 * 1000);
    EXPECT_EQ(yields, 10);
}

// A stop asked for (the window closed) ends the minimisation at its next
// yield, x and f the point reached there.
TEST(MinimizeDFP, StopsAtTheNextYield) {
    ObjectiveGradient down = [](int& status, double& f, int, std::span<const double> x, std::span<double> g) {
        status = 0;
        f = -x[0];
        g[0] = -1;
    };
    std::vector<double> x = {0};
    testing::StoppingFeedback stop(2);
    // The result reports 200 iterations while x holds 199 moves of 512, and no yield follows the
    // stop.
    const DfpResult r = MinimizeDFP(x, 1000, down, stop.feedback());
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.iterations, 200);
    EXPECT_EQ(x[0], 512.0 * 199);
    EXPECT_EQ(r.f, -512.0 * 199);
    EXPECT_EQ(stop.yieldsAfterStop(), 0);
}

TEST(FiniteEstimate, AValueAndParametersThatAreAllFiniteNumbers) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        double f;
        std::vector<double> x;
        bool estimate;
    } cases[] = {
        {1, {0, -2}, true}, {-1e300, {1e308}, true}, {nan, {0, 1}, false},  {inf, {0, 1}, false},
        {-inf, {0}, false}, {1, {nan, 1}, false},    {1, {0, -inf}, false}, {0, {}, true},
    };
    // True only when f and every parameter are finite; an empty parameter list with a finite f
    // counts as finite.
    for (const Case& c : cases) EXPECT_EQ(FiniteEstimate(c.f, c.x), c.estimate) << c.f;
    EXPECT_EQ(NoFiniteEstimateMessage("繰返 2", "距離"),
              "繰返 2 のモデルは有限の推定値が得られませんでした（距離の値の桁が極端です）．"
              "単位を変えるなどして値の大きさを変えてから実行してください");
}

}  // namespace
}  // namespace tv
