/*
 * Checks the bounded search for the K best assignments of individuals to places, ranked once by
 * total score and once by worst score. It compares the search with three things: a plain
 * enumeration written here, a case file made by a brute force in python, and hand-worked cases.
 * Odometer visits every assignment and inserts each fitting, non-zero one with the tie rule the
 * search is held to. ExpectSame compares the two rankings entry by entry with exact equality. The
 * other tests cover stopping through the feedback, the written log, counting assignments within
 * bounds and refusing above the limit, and how the progress percentage is computed and how often
 * it is shown.
 */
#include "invasion/assignment_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "core/numform.h"
#include "tests/invasion/assignment_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testdata::Table;

// Packs the per-place lower and upper counts, indexed by place, into the bounds the search takes.
PlaceBounds Bounds(std::vector<int> lower, std::vector<int> upper) { return {std::move(lower), std::move(upper)}; }

// Every one of the P^N assignments in odometer order (the first individual
// turning fastest), each inserted below every stored entry whose key is not
// smaller: the search as defined, without cuts.
Rankings Odometer(const PresenceTable& t, const PlaceBounds& b, int K) {
    // pi holds one place index per individual, so the loop visits P^N vectors, e.g. 2^2 = 4 in the
    // two-by-two cases.
    const int N = t.individuals, P = t.places;
    Rankings r;
    // Each ranking starts with K unfilled entries whose ranking key is -1e300 and whose other
    // field is 0. A ranked assignment with a higher key displaces them, and ranks left unfilled
    // keep exactly these values, as EdgeCases and the log test expect.
    r.byTotal.assign(static_cast<std::size_t>(K), RankedAssignment{-1e300, 0, {}});
    r.byWorst.assign(static_cast<std::size_t>(K), RankedAssignment{0, -1e300, {}});
    std::vector<int> pi(static_cast<std::size_t>(N), 0);
    while (true) {
        // Counts how many individuals each place receives under pi; the bounds are checked on
        // these counts, inclusive at both ends.
        std::vector<int> n(static_cast<std::size_t>(P), 0);
        for (int p : pi) ++n[static_cast<std::size_t>(p)];
        bool fits = true;
        for (int p = 0; p < P; ++p)
            fits = fits && n[static_cast<std::size_t>(p)] >= b.lower[static_cast<std::size_t>(p)] &&
                   n[static_cast<std::size_t>(p)] <= b.upper[static_cast<std::size_t>(p)];
        const AssignmentScore s = ScoreAssignment(t, pi);
        // Assignments outside the bounds or with a zero score are skipped and never ranked, even
        // when nothing else fits.
        if (fits && !s.zero) {
            for (auto* ranking : {&r.byTotal, &r.byWorst}) {
                const bool byTotal = ranking == &r.byTotal;
                // Scans from the top for the first stored key strictly below the new one. An equal
                // key therefore goes beneath earlier entries, so among ties the assignment met
                // first ranks higher. Inserting and then popping keeps exactly K entries; if no
                // stored key is smaller, the assignment is dropped.
                for (int k = 0; k < K; ++k) {
                    const RankedAssignment& e = (*ranking)[static_cast<std::size_t>(k)];
                    if (byTotal ? e.total < s.total : e.worst < s.worst) {
                        ranking->insert(ranking->begin() + k, RankedAssignment{s.total, s.worst, pi});
                        ranking->pop_back();
                        break;
                    }
                }
            }
        }
        // Odometer step: individual 0 turns fastest and carries into the next on wraparound, so
        // for N = 2, P = 2 the order is {0,0}, {1,0}, {0,1}, {1,1}. When every digit wraps, k
        // reaches N and the enumeration ends.
        int k = 0;
        for (; k < N; ++k) {
            if (++pi[static_cast<std::size_t>(k)] < P) break;
            pi[static_cast<std::size_t>(k)] = 0;
        }
        if (k == N) break;
    }
    return r;
}

// Compares both rankings rank by rank, with exact equality of totals, worst values and places.
// Failures are labelled A for the total ranking and B for the worst ranking, followed by the rank
// index. Sizes must match first, since the loop indexes both.
void ExpectSame(const Rankings& got, const Rankings& want, const std::string& what) {
    for (int which = 0; which < 2; ++which) {
        const auto& g = which ? got.byWorst : got.byTotal;
        const auto& w = which ? want.byWorst : want.byTotal;
        ASSERT_EQ(g.size(), w.size()) << what;
        for (std::size_t k = 0; k < g.size(); ++k) {
            EXPECT_EQ(g[k].total, w[k].total) << what << (which ? " B" : " A") << k;
            EXPECT_EQ(g[k].worst, w[k].worst) << what << (which ? " B" : " A") << k;
            EXPECT_EQ(g[k].place, w[k].place) << what << (which ? " B" : " A") << k;
        }
    }
}

// Runs the search with default feedback, reports a failed status as a test failure, and returns
// the rankings either way.
Rankings Search(const PresenceTable& t, const PlaceBounds& b, int K) {
    Rankings r;
    RunStatus s = CombinationSearch(t, b, K, r, Feedback());
    EXPECT_TRUE(s.ok) << s.message;
    return r;
}

// A stop asked during the search (the window closed) ends it at its next
// progress text, without a message.
TEST(CombinationSearch, StopsAtTheNextProgressText) {
    // Equal shares everywhere: no branch can be cut, 4^12 assignments.
    const int N = 12, P = 4;
    // 48 equal shares and bounds of 0 to N at every place, so no bound binds and the run lasts
    // long enough for the stop to arrive before it ends.
    const PresenceTable t = Table(N, P, std::vector<double>(static_cast<std::size_t>(N * P), .25));
    const PlaceBounds b = Bounds(std::vector<int>(P, 0), std::vector<int>(P, N));
    testing::StoppingFeedback stop(1);
    Rankings r;
    // A stopped run reports not ok with an empty message, which sets it apart from a refusal.
    // yieldsAfterStop of 0 means the search did not hand control back again once the stop was
    // seen.
    const RunStatus s = CombinationSearch(t, b, 3, r, stop.feedback());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "");
    EXPECT_TRUE(stop.told());
    EXPECT_EQ(stop.yieldsAfterStop(), 0);
}

// A and B of the worked case: A (.75, .25), B (.25, .75), one each.
TEST(CombinationSearch, WorkedCase) {
    // Individual A has .75 at P1 and .25 at P2, and B the reverse; with one individual per place
    // only {0,1} and {1,0} fit. {0,1} totals 2·ln .75 = -.575364144903562 with worst ln .75 =
    // -.287682072451781, and {1,0} totals 2·ln .25 = -2.77258872223978. With K = 3 the third rank
    // stays unfilled.
    const PresenceTable t = Table(2, 2, {.75, .25, .25, .75});
    Rankings r = Search(t, Bounds({1, 1}, {1, 1}), 3);
    EXPECT_EQ(NumberText(r.byTotal[0].total), "-.575364144903562");
    EXPECT_EQ(NumberText(r.byTotal[0].worst), "-.287682072451781");
    EXPECT_EQ(r.byTotal[0].place, (std::vector<int>{0, 1}));
    EXPECT_EQ(NumberText(r.byTotal[1].total), "-2.77258872223978");
    EXPECT_EQ(r.byTotal[1].place, (std::vector<int>{1, 0}));
    EXPECT_TRUE(r.byTotal[2].place.empty());
    EXPECT_EQ(r.byWorst[0].place, (std::vector<int>{0, 1}));

    std::vector<std::string> log;
    // Place names come first, then individual names; the log lists each place followed by the
    // individual it received.
    CombinationLog(r, {"P1", "P2"}, {"A", "B"}, log);
    const std::vector<std::string> head = {" ",
                                           " ",
                                           "最適化の結果",
                                           "全体の対数尤度による最適化",
                                           " ",
                                           "全体尤度での順位：  1",
                                           "対数尤度： -.575364144903562",
                                           "最不適合変数の対数尤度： -.287682072451781",
                                           "図形と所属変数",
                                           "P1, A",
                                           "P2, B"};
    ASSERT_GE(log.size(), head.size());
    // Only the leading lines are compared in full; the rest of the log is checked by the two
    // searches below.
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(head.size())), head);
    // The third rank was not filled: its totals and bare place names.
    const std::vector<std::string> unfilledA = {
        " ", "全体尤度での順位：  3", "対数尤度： -1E+300", "最不適合変数の対数尤度：  0", "図形と所属変数", "P1",
        "P2"};
    // The total ranking's unfilled third entry shows its starting values, a total of -1E+300 and a
    // worst of 0, and lists its places with no individuals.
    auto at = std::search(log.begin(), log.end(), unfilledA.begin(), unfilledA.end());
    EXPECT_NE(at, log.end());
    const std::vector<std::string> unfilledB = {" ",
                                                "最不適合対応での順位：  3",
                                                "対数尤度：  0",
                                                "最不適合変数の対数尤度： -1E+300",
                                                "図形と所属変数",
                                                "P1",
                                                "P2",
                                                " ",
                                                " "};
    // Compared from the end: the worst ranking's unfilled third entry, with total 0 and worst
    // -1E+300, must close the log, followed by two blank lines.
    EXPECT_TRUE(std::equal(unfilledB.rbegin(), unfilledB.rend(), log.rbegin()));
}

// The rankings of a brute force written in python (every assignment, the
// insertion as defined) on random small cases with ties, bounds and zero
// probabilities.
TEST(CombinationSearch, AgreesWithPythonBruteForce) {
    // The case file lies under the test data directory given at build time by TOVELARI_TEST_DATA.
    std::ifstream f(std::string(TOVELARI_TEST_DATA) + "/data/combination_cases.txt");
    ASSERT_TRUE(f) << "combination_cases.txt";
    std::string line;
    int cases = 0;
    // Parses the whitespace-separated numbers after a line's leading tag, skipping exactly the
    // tag's length, and reads each token with strtod.
    auto numbers = [](const std::string& l, const char* tag) {
        std::istringstream s(l.substr(std::string(tag).size()));
        std::vector<double> v;
        std::string x;
        while (s >> x) v.push_back(std::strtod(x.c_str(), nullptr));
        return v;
    };
    while (std::getline(f, line)) {
        // Each case starts with "case N P K", followed by the lines q, w, lower and upper, then K
        // entries of the total ranking and K of the worst ranking.
        if (line.rfind("case ", 0) != 0) continue;
        int N = 0, P = 0, K = 0;
        std::istringstream(line.substr(5)) >> N >> P >> K;
        std::string q, w, lo, up;
        std::getline(f, q);
        std::getline(f, w);
        std::getline(f, lo);
        std::getline(f, up);
        PresenceTable t = Table(N, P, numbers(q, "q"), numbers(w, "w"));
        PlaceBounds b;
        // Bounds are stored as numbers in the file and truncated to int.
        for (double v : numbers(lo, "lower")) b.lower.push_back(static_cast<int>(v));
        for (double v : numbers(up, "upper")) b.upper.push_back(static_cast<int>(v));
        Rankings want;
        for (auto* ranking : {&want.byTotal, &want.byWorst})
            for (int k = 0; k < K; ++k) {
                std::getline(f, line);
                // Entry lines carry a one-character tag, stripped by the length of "A". The values
                // are total, worst, then the places; a negative first place marks an unfilled
                // entry with no places.
                std::vector<double> v = numbers(line, "A");
                RankedAssignment e{v[0], v[1], {}};
                if (v[2] >= 0)
                    for (std::size_t i = 2; i < v.size(); ++i) e.place.push_back(static_cast<int>(v[i]));
                ranking->push_back(e);
            }
        ExpectSame(Search(t, b, K), want, line + " case " + std::to_string(cases));
        ++cases;
    }
    // Guards against a truncated or misread file: exactly 300 cases must have been checked.
    EXPECT_EQ(cases, 300);
}

// Larger random cases against the plain enumeration: ties (probabilities of
// a few values, weights 1), zero probabilities and tight bounds, where the
// cuts by the rankings' last entries do most.
TEST(CombinationSearch, AgreesWithTheFullEnumeration) {
    // The seed is fixed, so the 400 cases are the same on every run.
    std::mt19937 rng(54);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int c = 0; c < 400; ++c) {
        // N of at most 7 and P of at most 5 keep the enumeration to at most 5^7 = 78,125
        // assignments per case.
        const int N = 1 + pick(7), P = 1 + pick(5), K = 1 + pick(12);
        std::vector<double> q;
        for (int i = 0; i < N; ++i) {
            std::vector<double> f;
            double sum = 0;
            for (int p = 0; p < P; ++p) {
                // Raw shares are 0, 0, 1, 2 or 3 with equal chance, so zeros and ties are
                // frequent. Each row is normalized to sum 1, and a row of all zeros becomes
                // uniform 1/P.
                f.push_back(static_cast<double>(std::max(0, pick(5) - 1)));
                sum += f.back();
            }
            for (double x : f) q.push_back(sum > 0 ? x / sum : 1.0 / P);
        }
        std::vector<double> w;
        const bool weighted = pick(3) == 0;
        // About one case in three uses weights from 0.5 to 2.5 in steps of .5; the rest use weight
        // 1.
        for (int i = 0; i < N; ++i) w.push_back(weighted ? 0.5 * (1 + pick(5)) : 1.0);
        PlaceBounds b;
        for (int p = 0; p < P; ++p) {
            // The lower bound is 1 with chance 1/4, otherwise 0, and the upper bound lies 0 to 3
            // above it. An upper bound of 0 closes that place, and tight bounds often leave no
            // assignment at all.
            b.lower.push_back(pick(4) == 0 ? 1 : 0);
            b.upper.push_back(b.lower.back() + pick(4));
        }
        const PresenceTable t = Table(N, P, q, w);
        ExpectSame(Search(t, b, K), Odometer(t, b, K), "case " + std::to_string(c));
    }
}

TEST(CombinationSearch, EdgeCases) {
    // Bounds no assignment meets: only unfilled ranks.
    Rankings none = Search(Table(2, 2, {.5, .5, .5, .5}), Bounds({2, 1}, {2, 2}), 2);
    // Two individuals cannot meet lower bounds of 2 and 1, which need three, so every entry keeps
    // its starting values.
    for (const auto& e : none.byTotal) EXPECT_TRUE(e.place.empty() && e.total == -1e300 && e.worst == 0);
    for (const auto& e : none.byWorst) EXPECT_TRUE(e.place.empty() && e.total == 0 && e.worst == -1e300);

    // A zero probability is never ranked, even where the bounds leave no other way.
    Rankings zero = Search(Table(2, 2, {1, 0, .5, .5}), Bounds({0, 1}, {1, 1}), 4);
    // Only {0,1} and {1,0} meet the bounds (place 1 exactly one, place 0 at most one). {1,0} puts
    // the first individual where its probability is 0, so {0,1} is the single ranked entry and
    // rank 2 stays empty.
    EXPECT_EQ(zero.byTotal[0].place, (std::vector<int>{0, 1}));
    EXPECT_TRUE(zero.byTotal[1].place.empty());

    // Equal totals: the one met first (the last individual turning slowest) ranks higher.
    Rankings tie = Search(Table(2, 2, {.5, .5, .5, .5}), Bounds({0, 0}, {2, 2}), 4);
    // All four assignments score the same, so both rankings keep the odometer order.
    const std::vector<std::vector<int>> order = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(tie.byTotal[static_cast<std::size_t>(k)].place, order[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(tie.byWorst[static_cast<std::size_t>(k)].place, order[static_cast<std::size_t>(k)]) << k;
    }

    // Weights multiply the terms: a poor fit of a heavy individual costs more.
    Rankings heavy = Search(Table(2, 2, {.9, .1, .8, .2}, {1, 3}), Bounds({1, 1}, {1, 1}), 2);
    // {0,1} totals ln .9 + 3·ln .2 ≈ -4.93 and {1,0} totals ln .1 + 3·ln .8 ≈ -2.97. So {1,0}
    // ranks first in both rankings, even though the first individual then sits on its .1.
    // EXPECT_EQ compares doubles exactly, so the expected total is built term by term.
    EXPECT_EQ(heavy.byTotal[0].place, (std::vector<int>{1, 0}));
    EXPECT_EQ(heavy.byTotal[0].total, (0 + std::log(.1)) + 3 * std::log(.8));
    EXPECT_EQ(heavy.byWorst[0].place, (std::vector<int>{1, 0}));
}

TEST(CombinationSearch, AssignmentsWithinBounds) {
    // Holds the bounds, the number of individuals n and the expected count, kept as a double as
    // the search returns it.
    struct Case {
        std::vector<int> lower, upper;
        int n;
        double count;
    };
    // For example, bounds {1,1} with 2 individuals give 2 orders, and counts 2, 1, 0 over 3
    // individuals give 3!/(2!·1!·0!) = 3.
    const Case cases[] = {
        {{1, 1}, {1, 1}, 2, 2},        {{0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}, 8, 491400},
        {{0, 0, 0}, {4, 4, 4}, 4, 81},  // no bound binds: P^N
        {{2, 1, 0}, {2, 1, 9}, 3, 3},   // the lower bounds take everyone
        {{2, 2, 0}, {2, 2, 9}, 3, 0},   // lower bounds above N
        {{2, 0, 1}, {2, 5, 1}, 5, 30},  // counts 2, 2, 1: 5! / (2! 2! 1!)
        {{0, 0}, {-1, 5}, 2, 0},        // a negative upper bound
        {{3, 0}, {1, 5}, 2, 0},         // lower above upper
    };
    for (const Case& c : cases) EXPECT_EQ(AssignmentsWithinBounds(Bounds(c.lower, c.upper), c.n), c.count) << c.n;
    // 20 individuals over 10 places: 10^20, refused naming the count.
    const PlaceBounds open = Bounds(std::vector<int>(10, 0), std::vector<int>(10, 20));
    // 10^20 is compared within double rounding. 200^200 lies far beyond the double range, and the
    // count is expected to come back as exactly 1e300.
    EXPECT_DOUBLE_EQ(AssignmentsWithinBounds(open, 20), 1e20);
    EXPECT_EQ(AssignmentsWithinBounds(Bounds(std::vector<int>(200, 0), std::vector<int>(200, 200)), 200), 1e300);
    Rankings r;
    PresenceTable t = Table(20, 10, std::vector<double>(200, .1));
    // The refusal comes back as a not-ok status whose message gives the count in the log's number
    // format, 1E+20.
    RunStatus s = CombinationSearch(t, open, 10, r, Feedback());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.message, "上下限を満たす配属の組み合わせが 1E+20 通りあり，多すぎて計算できません（10億通りまで）");
    // A search that fits runs.
    t = Table(9, 6, std::vector<double>(54, 1.0 / 6));
    // 6^9 = 10,077,696 assignments, within the limit the refusal message states, so this search
    // runs.
    EXPECT_TRUE(CombinationSearch(t, Bounds(std::vector<int>(6, 0), std::vector<int>(6, 9)), 2, r, Feedback()).ok);
}

TEST(CombinationSearch, Progress) {
    struct Case {
        // The four ints are passed in this order to CombinationProgress; value is the expected
        // percentage.
        int last, before, n, p;
        double value;
    };
    const Case cases[] = {
        {1, 1, 3, 2, 0},    {2, 2, 3, 2, 100}, {1, 2, 2, 3, 12.5},
        {2, 1, 2, 3, 37.5}, {1, 2, 2, 4, 6.6},  // 6.666... cut down
        {1, 0, 1, 4, 25},   {4, 0, 1, 4, 100},  // one individual: its share of the places
        {1, 1, 3, 1, 100},                      // one place
    };
    // The doubles are compared exactly, so each percentage must come back already cut to one
    // decimal, exactly as listed.
    for (const Case& c : cases)
        EXPECT_EQ(CombinationProgress(c.last, c.before, c.n, c.p), c.value) << c.last << c.before;
}

// The label is updated (and the window yields) at most every 30 ms.
TEST(CombinationSearch, ProgressAtMostEvery30ms) {
    int shown = 0;
    Feedback::Hooks h;
    // Counts each label text and checks that it ends in " %".
    h.show = [&shown](const std::string& text) {
        ++shown;
        EXPECT_EQ(text.substr(text.size() - 2), " %");
    };
    const PresenceTable t = Table(9, 6, std::vector<double>(54, 1.0 / 6));
    Rankings r;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        CombinationSearch(t, Bounds(std::vector<int>(6, 0), std::vector<int>(6, 3)), 10, r, Feedback(std::move(h))).ok);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // At most one text per 30 ms of elapsed time, plus one; a 300 ms run, for instance, may show
    // 11 texts.
    EXPECT_LE(shown, ms / 30 + 1);
}

}  // namespace
}  // namespace tv
