#include "population/spread_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/geometry.h"

namespace tv {
namespace {

using State = std::vector<std::uint8_t>;

// A scripted source of distinct numbers: after a step, the next number tells
// how many the step drew.
std::vector<double> Ramp(int count, double first, double step) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) v.push_back(first + step * i);
    return v;
}

// The step as the model states it, loop by loop: the terms of every patch,
// its probability and its draw, on the state of the previous step.
State PlainStep(const SpreadTables& t, const SpreadPatches& p, const SpreadParams& q, const SpreadSwitches& s,
                const State& state, UniformSource& uniform, std::vector<RouteTerms>& terms) {
    const int n = static_cast<int>(state.size());
    State next(state.size(), 0);
    terms.assign(state.size(), RouteTerms{});
    const bool medium = s.medium && q.b != 0 && t.medium;
    for (int j = 1; j <= n; ++j) {
        RouteTerms& r = terms[static_cast<std::size_t>(j - 1)];
        if (q.a != 0) {
            r.x = 1e300;
            for (int k = 1; k <= n; ++k) {
                if (state[static_cast<std::size_t>(k - 1)] != 1) continue;
                if (!s.backward && (*t.distance)(k, j) < r.x) r.x = (*t.distance)(k, j);
                if (s.backward && (*t.distance)(j, k) <= r.x) {
                    r.x = (*t.distance)(j, k);
                    r.nearest = k - 1;
                }
            }
        }
        if (!medium) {
            r.source = 0;
        } else if (!s.backward) {
            for (int k = 1; k <= n; ++k) r.m = r.m + (*t.medium)(j, k) * state[static_cast<std::size_t>(k - 1)];
        } else {
            r.m = -1e300;
            for (int k = 1; k <= n; ++k) {
                if (state[static_cast<std::size_t>(k - 1)] == 1 && (*t.medium)(k, j) >= r.m) {
                    r.m = (*t.medium)(k, j);
                    r.source = k - 1;
                }
            }
        }
        double P;
        const std::size_t i = static_cast<std::size_t>(j - 1);
        if (s.form == SpreadForm::Additive) {
            const double z = q.a * r.x + q.b * r.m + q.c * p.ext[i] + q.d;
            P = z > 700 ? 1 : std::exp(z) / (std::exp(z) + 1);
        } else {
            double q1 = 0, q2 = 0;
            if (q.a != 0) q1 = s.q1Logistic ? 1 / (1 + std::exp(-(q.a * r.x + q.c))) : std::exp(q.a * r.x + q.c);
            if (q.b != 0) q2 = s.q2Logistic ? 1 / (1 + std::exp(-(q.b * r.m + q.d))) : std::exp(q.b * r.m + q.d);
            if (!s.backward) {
                P = p.env[i] * (1 - (1 - q1) * (1 - q2) * (1 - p.ext[i]));
            } else {
                const double env = r.nearest >= 0 ? p.env[static_cast<std::size_t>(r.nearest)] : p.env[i];
                const double ext = r.source >= 0 ? p.ext[static_cast<std::size_t>(r.source)] : p.ext[i];
                P = env * (1 - (1 - ext) * (1 - q2) * (1 - q1));
            }
        }
        const double u = uniform();
        const double e = p.extinction[i];
        if (e <= -0.5 || state[i] != 1) next[i] = u <= P;
        else next[i] = u > e;
    }
    return next;
}

SquareTable Table(int n, const std::vector<double>& rows) {
    SquareTable t(n, 0);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) t(r, c) = rows[static_cast<std::size_t>((r - 1) * n + c - 1)];
    return t;
}

SpreadPatches Patches(int n, double ext = 0, double env = 1, double e = 0) {
    SpreadPatches p;
    p.ext.assign(static_cast<std::size_t>(n), ext);
    p.env.assign(static_cast<std::size_t>(n), env);
    p.extinction.assign(static_cast<std::size_t>(n), e);
    return p;
}

// One patch's probability from given terms.
TEST(SpreadModel, InvasionProbability) {
    struct Case {
        const char* what;
        SpreadForm form;
        bool q1Logistic, backward;
        SpreadParams q;
        RouteTerms t;
        double ext, env;
        double want;
    };
    const double e700 = std::exp(700.0);
    const Case cases[] = {
        {"z = 700 is evaluated", SpreadForm::Additive, true, false, {0, 0, 0, 700}, {}, 0, 1, e700 / (e700 + 1)},
        {"z above 700 gives 1", SpreadForm::Additive, true, false, {0, 0, 0, 700.000001}, {}, 0, 1, 1},
        {"additive: every term enters",
         SpreadForm::Additive,
         true,
         false,
         {-1, 2, 3, 0.5},
         {2, 0.25, -1, -1},
         0.5,
         0.1,
         std::exp(0.5) / (std::exp(0.5) + 1)},
        {"additive ignores suitability", SpreadForm::Additive, true, false, {0, 0, 0, 0}, {}, 0, 0.1, 0.5},
        // a = 0 turns the distance route off although x = 0 would give q1 = 1.
        {"a = 0: no q1", SpreadForm::SeveralRoutes, true, false, {0, 0, 100, 0}, {0, 0}, 0, 1, 0},
        {"logistic q1", SpreadForm::SeveralRoutes, true, false, {-1, 0, 3, 0}, {3, 0}, 0, 0.8, 0.8 * 0.5},
        {"q1 with ext", SpreadForm::SeveralRoutes, true, false, {-1, 0, 3, 0}, {3, 0}, 0.5, 1, 1 - 0.5 * 0.5},
        // An exponential q is not clamped, nor is P.
        {"exponential q1 above 1",
         SpreadForm::SeveralRoutes,
         false,
         false,
         {1, 0, 0, 0},
         {1, 0},
         0,
         1,
         1 - (1 - std::exp(1.0))},
        // No present patch with a < 0: x = 1e300 and q1 = 0 in both forms of q1.
        {"no source, logistic",
         SpreadForm::SeveralRoutes,
         true,
         false,
         {-1, 0, 1000, 0},
         {1e300, 0},
         0.3,
         1,
         1 - (1 - 0.3)},
        {"no source, exponential",
         SpreadForm::SeveralRoutes,
         false,
         false,
         {-1, 0, 1000, 0},
         {1e300, 0},
         0.3,
         1,
         1 - (1 - 0.3)},
        {"no source, additive d",
         SpreadForm::Additive,
         true,
         false,
         {-1e-300, 0, 0, 2},
         {1e300, 0},
         0,
         1,
         std::exp(-1e-300 * 1e300 + 2) / (std::exp(-1e-300 * 1e300 + 2) + 1)},
        // b != 0 and m = 0: q2 is the function of d alone.
        {"q2 of d alone", SpreadForm::SeveralRoutes, true, false, {0, 1, 0, 0}, {0, 0}, 0, 1, 0.5},
        // Backward: the nearest patch's suitability and the source's ext.
        {"backward nearest and source",
         SpreadForm::SeveralRoutes,
         true,
         true,
         {-1, 0, 3, 0},
         {3, 0, 1, 2},
         0,
         1,
         0.4 * (1 - (1 - 0.7) * (1 - 0.5))},
        {"backward without nearest or source",
         SpreadForm::SeveralRoutes,
         true,
         true,
         {0, 0, 0, 0},
         {0, 0, -1, -1},
         0,
         1,
         0.9 * (1 - (1 - 0.2))},
    };
    for (const Case& c : cases) {
        SpreadPatches p = Patches(3, c.ext, c.env);
        if (c.backward) {
            p.env = {0.9, 0.4, 0.1};
            p.ext = {0.2, 0.5, 0.7};
        }
        SpreadSwitches s;
        s.form = c.form;
        s.q1Logistic = c.q1Logistic;
        s.backward = c.backward;
        EXPECT_EQ(InvasionProbability(0, c.t, p, c.q, s), c.want) << c.what;
    }
}

struct StepCase {
    const char* what;
    int n;
    std::vector<double> distance;  // n x n, row after row
    SpreadPatches patches;
    SpreadParams q;
    SpreadSwitches s;
    State state;
    std::vector<double> draws;
    State want;
};

// Steps whose outcome follows from the probabilities and the scripted draws.
TEST(SpreadModel, StepCases) {
    const double no = 1e300;
    SpreadSwitches backward;
    backward.backward = true;
    SpreadPatches own = Patches(1, 0, 1, kOwnPatchMarker);
    SpreadPatches suit = Patches(3);
    suit.env = {0.2, 0.4, 0.9};
    SpreadPatches lone = Patches(2, 0.5, 0.6);
    lone.env[1] = 0.2;
    const StepCase cases[] = {
        // No extinction: a present patch stays while u > 0, and only an exact
        // 0 loses it.
        {"e = 0 keeps", 1, {0}, Patches(1), {}, {}, {1}, {1e-9}, {1}},
        {"e = 0 and u = 0", 1, {0}, Patches(1), {}, {}, {1}, {0}, {0}},
        {"e = 1 loses", 1, {0}, Patches(1, 0, 1, 1), {}, {}, {1}, {0.999}, {0}},
        {"fixed e: u > e keeps", 1, {0}, Patches(1, 0, 1, 0.3), {}, {}, {1}, {0.3000001}, {1}},
        {"fixed e: u = e loses", 1, {0}, Patches(1, 0, 1, 0.3), {}, {}, {1}, {0.3}, {0}},
        // The own-patch marker draws a present patch like an absent one, its
        // own distance being the diagonal: 0, a given value, or 1e300.
        {"own patch, diagonal 0", 1, {0}, own, {-1000, 0, 500, 0}, {}, {1}, {0.999}, {1}},
        {"own patch, diagonal .3", 1, {0.3}, own, {-1000, 0, 500, 0}, {}, {1}, {0.999}, {1}},
        {"own patch, no diagonal", 1, {no}, own, {-1000, 0, 500, 0}, {}, {1}, {0.5}, {0}},
        // Forward invasion: the nearest present patch by row = source.
        {"forward by row",
         3,
         {0, .1, 9, 9, 0, 9, 9, 9, 0},
         Patches(3),
         {-1000, 0, 500, 0},
         {},
         {1, 0, 0},
         {0.5, 0.5, 0.5},
         {1, 1, 0}},
        {"forward reads the column",
         3,
         {0, 9, 9, .1, 0, 9, 9, 9, 0},
         Patches(3),
         {-1000, 0, 500, 0},
         {},
         {1, 0, 0},
         {0.5, 0.5, 0.5},
         {1, 0, 0}},
        // Backward: two sources at the same least distance; the later one
        // is the nearest and its suitability (0.4) gives P = 0.4 x 0.5.
        {"backward tie, u at P",
         3,
         {0, 9, 9, 9, 0, 9, 5, 5, 0},
         suit,
         {-1, 0, 5, 0},
         backward,
         {1, 1, 0},
         {0.5, 0.5, 0.2},
         {1, 1, 1}},
        {"backward tie, u above P",
         3,
         {0, 9, 9, 9, 0, 9, 5, 5, 0},
         suit,
         {-1, 0, 5, 0},
         backward,
         {1, 1, 0},
         {0.5, 0.5, 0.2000001},
         {1, 1, 0}},
        // Backward without a nearest patch: the patch's own suitability
        // (patch 2: 0.2 x 0.5, where patch 1's would give 0.3).
        {"backward, no source", 2, {0, 1, 1, 0}, lone, {-1, 0, 5, 0}, backward, {0, 0}, {0.3, 0.2}, {1, 0}},
    };
    for (const StepCase& c : cases) {
        SquareTable d = Table(c.n, c.distance);
        SpreadTables t{&d, nullptr};
        for (bool orders : {false, true}) {
            State state = c.state;
            SpreadWork work(SpreadWork::Plan{orders, 1e9});
            std::vector<double> draws = c.draws;
            draws.push_back(0.123);
            UniformSource u(draws);
            SpreadStep(t, c.patches, c.q, c.s, state, work, u);
            EXPECT_EQ(state, c.want) << c.what;
            EXPECT_EQ(u(), 0.123) << c.what << ": one draw per patch";
        }
    }
}

// Fixed extinction 1: the patch is lost in one step and invaded again in the
// next from its present neighbour.
TEST(SpreadModel, LostAndInvadedAgain) {
    SquareTable d = Table(2, {0, 0.1, 0.1, 0});
    SpreadPatches p = Patches(2, 0, 1, 1);
    p.extinction[0] = 0;
    SpreadParams q{-1000, 0, 500, 0};
    State state{1, 1};
    SpreadWork work;
    UniformSource u({0.5});
    SpreadStep({&d, nullptr}, p, q, {}, state, work, u);
    EXPECT_EQ(state, (State{1, 0}));
    SpreadStep({&d, nullptr}, p, q, {}, state, work, u);
    EXPECT_EQ(state, (State{1, 1}));
}

// The medium terms: forward the sum of the row over the sources, backward
// the greatest entry of the column over the sources (the later on a tie).
TEST(SpreadModel, MediumTerms) {
    SquareTable d = Table(3, {0, 1, 1, 1, 0, 1, 1, 1, 0});
    SquareTable m = Table(3, {0, 2, 5, 4, 0, 5, 6, 6, 0});
    struct Case {
        bool backward, active;
        double b;
        State state;
        std::vector<double> mTerm;
        std::vector<int> source;
    };
    const Case cases[] = {
        {false, true, 1, {1, 1, 0}, {2, 4, 12}, {}},
        {false, true, 1, {0, 0, 0}, {0, 0, 0}, {}},
        {false, false, 1, {1, 1, 0}, {0, 0, 0}, {}},
        {false, true, 0, {1, 1, 0}, {0, 0, 0}, {}},
        {true, true, 1, {1, 1, 0}, {4, 2, 5}, {1, 0, 1}},
        {true, true, 1, {0, 0, 1}, {6, 6, 0}, {2, 2, 2}},
        {true, true, 1, {0, 0, 0}, {-1e300, -1e300, -1e300}, {-1, -1, -1}},
        // Without the medium term every patch's source is patch 1.
        {true, false, 1, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}},
        {true, true, 0, {1, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SpreadSwitches s;
        s.backward = c.backward;
        s.medium = c.active;
        std::vector<RouteTerms> seen;
        TermsObserver observe = [&](int, const RouteTerms& t) { seen.push_back(t); };
        State state = c.state;
        SpreadWork work;
        UniformSource u({0.5});
        SpreadStep({&d, &m}, Patches(3), {0, c.b, 0, 0}, s, state, work, u, &observe);
        ASSERT_EQ(seen.size(), 3u);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(seen[static_cast<std::size_t>(j)].m, c.mTerm[static_cast<std::size_t>(j)]) << j;
            if (c.backward) {
                EXPECT_EQ(seen[static_cast<std::size_t>(j)].source, c.source[static_cast<std::size_t>(j)]) << j;
            }
        }
    }
}

// Random small tables with many equal entries, missing distances, negative
// and zero values: every way of finding the nearest patches (the plain scan,
// the neighbour orders, and the orders giving way to the scan part of the
// way) gives the terms, the draws and the states of the loops above.
TEST(SpreadModel, AgreesWithThePlainLoops) {
    std::mt19937 gen(5);
    const double distances[] = {0, 1, 1, 2, 3, 0.5, 1e300, 1e300, -1, 7e299};
    const double amounts[] = {0, 0, 0, 0, 1, 2, 0.5, -1, -0.0, 3};
    const double extinctions[] = {0, 0, 1, 0.3, 0.7, kOwnPatchMarker, -0.7};
    auto pick = [&](const auto& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, std::size(from) - 1)(gen)];
    };
    std::uniform_real_distribution<double> unit(0, 1);
    const SpreadWork::Plan plans[] = {{false, 0.25}, {true, 1e9}, {true, 0.01}, {true, 0.25}};
    for (int trial = 0; trial < 400; ++trial) {
        const int n = std::uniform_int_distribution<int>(1, 9)(gen);
        // Half of the medium tables sparse (their non-zero entries listed).
        const bool sparse = unit(gen) < 0.5;
        std::vector<double> dv, mv;
        for (int i = 0; i < n * n; ++i) {
            dv.push_back(pick(distances));
            mv.push_back(sparse && unit(gen) < 0.85 ? 0 : pick(amounts));
        }
        SquareTable d = Table(n, dv), m = Table(n, mv);
        SpreadPatches p;
        for (int j = 0; j < n; ++j) {
            p.ext.push_back(unit(gen) < 0.5 ? 0 : unit(gen) * 0.4);
            p.env.push_back(unit(gen) < 0.5 ? 1 : unit(gen));
            p.extinction.push_back(pick(extinctions));
        }
        SpreadParams q{unit(gen) < 0.2 ? 0 : -unit(gen) * 3, unit(gen) < 0.3 ? 0 : unit(gen) * 2 - 1, unit(gen) * 4,
                       unit(gen) * 2 - 1};
        SpreadSwitches s;
        s.form = unit(gen) < 0.3 ? SpreadForm::Additive : SpreadForm::SeveralRoutes;
        s.q1Logistic = unit(gen) < 0.7;
        s.q2Logistic = unit(gen) < 0.7;
        s.backward = unit(gen) < 0.5;
        s.medium = unit(gen) < 0.7;
        State start;
        for (int j = 0; j < n; ++j) start.push_back(unit(gen) < 0.4);
        std::vector<double> draws;
        for (int i = 0; i < 97; ++i) draws.push_back(unit(gen));

        // Four steps each way.
        State plain = start;
        UniformSource pu(draws);
        std::vector<std::vector<RouteTerms>> plainTerms;
        std::vector<State> plainStates;
        for (int step = 0; step < 4; ++step) {
            std::vector<RouteTerms> terms;
            plain = PlainStep({&d, &m}, p, q, s, plain, pu, terms);
            plainTerms.push_back(terms);
            plainStates.push_back(plain);
        }
        const double plainNext = pu();
        for (const SpreadWork::Plan& plan : plans) {
            State state = start;
            UniformSource u(draws);
            SpreadWork work(plan);
            for (int step = 0; step < 4; ++step) {
                std::vector<RouteTerms> seen;
                TermsObserver observe = [&](int, const RouteTerms& t) { seen.push_back(t); };
                SpreadStep({&d, &m}, p, q, s, state, work, u, &observe);
                const std::string where = "trial " + std::to_string(trial) + " step " + std::to_string(step) +
                                          " orders " + std::to_string(plan.orders) + " budget " +
                                          std::to_string(plan.budget);
                ASSERT_EQ(state, plainStates[static_cast<std::size_t>(step)]) << where;
                ASSERT_EQ(seen.size(), static_cast<std::size_t>(n)) << where;
                for (int j = 0; j < n; ++j) {
                    const RouteTerms& a = seen[static_cast<std::size_t>(j)];
                    const RouteTerms& b = plainTerms[static_cast<std::size_t>(step)][static_cast<std::size_t>(j)];
                    ASSERT_EQ(a.x, b.x) << where << " patch " << j;
                    ASSERT_EQ(std::signbit(a.x), std::signbit(b.x)) << where << " patch " << j;
                    ASSERT_EQ(a.m, b.m) << where << " patch " << j;
                    ASSERT_EQ(std::signbit(a.m), std::signbit(b.m)) << where << " patch " << j;
                    if (s.backward) {
                        ASSERT_EQ(a.nearest, b.nearest) << where << " patch " << j;
                        ASSERT_EQ(a.source, b.source) << where << " patch " << j;
                    }
                }
            }
            // Both drew the same count: the next number is the same.
            EXPECT_EQ(u(), plainNext) << trial;
        }
    }
}

// A table large enough to be ordered on several threads gives the terms and
// states of the plain scan, in both directions.
TEST(SpreadModel, LargeTableOrderedInParallel) {
    const int n = 700;
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> dist(0, 40);
    SquareTable d(n, 0);
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) d(r, c) = r == c ? 0 : dist(gen) * 0.25;
    SpreadPatches p = Patches(n, 0, 0.9, 0.1);
    for (bool backward : {false, true}) {
        SpreadSwitches s;
        s.backward = backward;
        State start(static_cast<std::size_t>(n), 0);
        for (int j = 0; j < n; j += 37) start[static_cast<std::size_t>(j)] = 1;
        std::vector<double> draws = Ramp(997, 0.0005, 0.001);
        std::vector<std::vector<RouteTerms>> got[2];
        State end[2];
        for (int orders = 0; orders < 2; ++orders) {
            State state = start;
            UniformSource u(draws);
            SpreadWork work(SpreadWork::Plan{orders == 1, 1e9});
            for (int step = 0; step < 3; ++step) {
                std::vector<RouteTerms> seen;
                TermsObserver observe = [&](int, const RouteTerms& t) { seen.push_back(t); };
                SpreadStep({&d, nullptr}, p, {-1, 0, 1, 0}, s, state, work, u, &observe);
                got[orders].push_back(seen);
            }
            end[orders] = state;
        }
        EXPECT_EQ(end[0], end[1]) << backward;
        for (int step = 0; step < 3; ++step)
            for (int j = 0; j < n; ++j) {
                const RouteTerms& a = got[0][static_cast<std::size_t>(step)][static_cast<std::size_t>(j)];
                const RouteTerms& b = got[1][static_cast<std::size_t>(step)][static_cast<std::size_t>(j)];
                ASSERT_EQ(a.x, b.x) << backward << " " << step << " " << j;
                ASSERT_EQ(a.nearest, b.nearest) << backward << " " << step << " " << j;
            }
    }
}

// The step draws one number per patch in every branch: absent patches,
// present ones with extinction, and the own-patch marker.
TEST(SpreadModel, OneDrawPerPatchAndStep) {
    const int n = 6;
    std::vector<double> dv(n * n, 1);
    for (int j = 0; j < n; ++j) dv[static_cast<std::size_t>(j * n + j)] = 0;
    SquareTable d = Table(n, dv);
    SpreadPatches p = Patches(n);
    p.extinction = {0, 0.5, 1, kOwnPatchMarker, 0, 0.2};
    std::vector<double> ramp = Ramp(200, 0.001, 0.004);
    UniformSource u(ramp);
    State state{1, 1, 0, 1, 0, 1};
    SpreadWork work;
    for (int step = 0; step < 5; ++step) SpreadStep({&d, nullptr}, p, {-1, 0, 1, 0}, {}, state, work, u);
    EXPECT_EQ(u(), ramp[5 * n]);
}

}  // namespace
}  // namespace tv
