// The multi-route spread model: a stochastic patch-occupancy process over the
// figures of a habitat file. Each step, every patch in state 0 is invaded with
// a probability that joins dispersal from the nearest patch in state 1 (a
// function of distance), transport in a medium from the patches in state 1 (a
// function of the amount carried) and an external invasion fixed per patch,
// weighed by the patch's suitability; every patch in state 1 is lost with its
// extinction value. Run backward, state 1 stands for absence and the tables
// are read in the other orientation, so that the steps reconstruct the past.
//
// Patches are numbered by their index 0..n-1 here (patch j of the file is
// index j - 1); the tables keep their 1-based entries.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/uniform.h"
#include "population/habitat.h"

namespace tv {

// An extinction value at or below this marks own-patch failure: a patch in
// state 1 is drawn as one in state 0 (it stays with the invasion probability).
inline constexpr double kOwnPatchMarker = -1;
inline bool IsOwnPatchMarker(double e) { return e <= -0.5; }

// The per-patch inputs, patch j at index j.
struct SpreadPatches {
    std::vector<double> ext;         // external invasion value (not clamped)
    std::vector<double> env;         // suitability (not clamped)
    std::vector<double> extinction;  // 0..1, or the own-patch marker
};

enum class SpreadForm {
    Additive,       // P = logistic(a x + b m + c ext + d)
    SeveralRoutes,  // P = env (1 - (1 - q1)(1 - q2)(1 - ext))
};

struct SpreadSwitches {
    SpreadForm form = SpreadForm::SeveralRoutes;
    bool q1Logistic = true;  // false: q1 = exp(a x + c)
    bool q2Logistic = true;  // false: q2 = exp(b m + d)
    bool backward = false;
    // A medium table was named: with b != 0 the medium term is active.
    bool medium = false;
};

struct SpreadParams {
    double a = 0, b = 0, c = 0, d = 0;
};

// The route tables. distance(r, c): forward, from source r to patch c;
// medium(r, c): forward, carried into patch r from source c. Backward reads
// both the other way round.
struct SpreadTables {
    const SquareTable* distance = nullptr;
    const SquareTable* medium = nullptr;  // null: no medium table
};

// The terms of one patch in one step.
struct RouteTerms {
    double x = 0;      // distance term
    double m = 0;      // medium term
    int nearest = -1;  // backward: the nearest patch in state 1, -1 for none
    int source = -1;   // backward: the medium source, -1 for none
};

// The invasion probability of patch j from its terms. Not clamped: an
// exponential function with a positive exponent may give more than 1.
// Backward without a nearest patch the patch's own suitability enters, and
// without a medium source its own external value.
double InvasionProbability(int j, const RouteTerms& t, const SpreadPatches& p, const SpreadParams& q,
                           const SpreadSwitches& s);

// Told the terms of each patch, in patch order, before the patch's draw.
using TermsObserver = std::function<void(int j, const RouteTerms& t)>;

// What the steps of one run keep between them: the patches in state 1, the
// terms, and, built on first use, each patch's neighbours ordered by distance
// (the nearest first; among equal distances the patch the plain scan keeps
// comes first), so that a step stops at the first neighbour in state 1. A
// work serves the steps over one set of tables, which must not change while
// it does.
class SpreadWork {
public:
    // How a step finds the nearest patches; the tests compare the ways.
    struct Plan {
        bool orders = true;  // false: every step scans the patches in state 1
        // A step scans the neighbour orders until it has read this many times
        // (number in state 1 x n) entries, then finishes with the plain scan.
        double budget = 0.25;
    };
    SpreadWork() = default;
    explicit SpreadWork(Plan plan) : plan_(plan) {}

private:
    friend void SpreadStep(const SpreadTables&, const SpreadPatches&, const SpreadParams&, const SpreadSwitches&,
                           std::vector<std::uint8_t>&, SpreadWork&, UniformSource&, const TermsObserver*);
    void nearestForward(const SquareTable& d, const std::vector<std::uint8_t>& state);
    void nearestBackward(const SquareTable& d, const std::vector<std::uint8_t>& state);
    void mediumForward(const SquareTable& m, const std::vector<std::uint8_t>& state);
    void mediumBackward(const SquareTable& m);
    bool ordersFor(const SquareTable& d, bool backward);

    Plan plan_;
    std::vector<int> sources_;
    std::vector<RouteTerms> terms_;
    std::vector<std::uint8_t> next_;
    // Neighbour orders: n entries per patch.
    std::vector<std::int32_t> order_;
    const SquareTable* orderTable_ = nullptr;
    bool orderBackward_ = false;
    bool orderRefused_ = false;
    // Non-zero medium entries of each row, in column order (a sparse table).
    std::vector<std::int64_t> nzStart_;
    std::vector<std::int32_t> nzColumn_;
    const SquareTable* nzTable_ = nullptr;
    bool nzSparse_ = false;
};

// One step over state (0 or 1 per patch): every patch is judged on the state
// of the previous step and one uniform number is drawn for every patch, in
// patch order, whatever branch follows. On return state holds the new state.
void SpreadStep(const SpreadTables& t, const SpreadPatches& p, const SpreadParams& q, const SpreadSwitches& s,
                std::vector<std::uint8_t>& state, SpreadWork& work, UniformSource& uniform,
                const TermsObserver* observe = nullptr);

}  // namespace tv
