/*
 * Checks figure distances in four ways: the stepping-stone levels of SteppingStones against a
 * brute-force single-linkage merge of the full distance matrix, the nearest-rank output against
 * the every-pair output sorted per row, runs disturbed by another window's file work or by a stop,
 * and the parsing and refusal of rank counts. The helpers build small point and line sets whose
 * figures are numbered from 1, while matrices and level rows are indexed from 0.
 */
#include "spatial/figure_distances.h"

#include <gtest/gtest.h>

#include <random>

#include "core/numform.h"
#include "core/vector_file.h"
#include "tests/core/file_fixture.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

// The merging of single linkage on a full matrix, step by step: the closest
// pair of two clusters (the last scanned among equal ones) is joined, every
// element between the two clusters takes its level, and the joined cluster's
// elements take the smallest of its members.
// Two points A and B with one attribute "v".
VectorData TwoPoints() {
    // Each point sits at x equal to the figure number addFigure returns and at y 0, so A and B lie
    // one unit apart, as the " 1" values expected below show.
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"v"}, 3), 1);
    for (const char* name : {"A", "B"}) {
        const int j = d.addFigure("point", name);
        d.setVal(j, 1, "1");
        d.addPart("");
        d.addNode(j, 0);
    }
    d.fitHeader();
    return d;
}

// Takes the matrix by value and returns the merged copy. For example, with d01 = 1, d02 = 3 and
// d12 = 2, step one joins 0 and 1 at 1, then row 2 takes min(3, 2) = 2 for both, and step two
// joins at 2, so m[0][2] ends as 2. The diagonal is never written to a level.
std::vector<std::vector<double>> DirectMerge(std::vector<std::vector<double>> m) {
    const int n = static_cast<int>(m.size());
    std::vector<int> label(static_cast<std::size_t>(n));
    for (int a = 0; a < n; ++a) label[static_cast<std::size_t>(a)] = a;
    auto at = [&](int a, int b) -> double& { return m[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; };
    auto lab = [&](int a) { return label[static_cast<std::size_t>(a)]; };
    // n points need n - 1 joins until one cluster is left.
    for (int step = 1; step < n; ++step) {
        // 1e300 stands above any distance the test produces, so the first pair of distinct
        // clusters always replaces it.
        double best = 1e300;
        int pa = -1, pb = -1;
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b)
                if (lab(a) != lab(b) && at(a, b) <= best) {
                    best = at(a, b);
                    pa = a;
                    pb = b;
                }
        // Labels, not indices, name the clusters, since pa and pb may lie inside larger clusters.
        const int A = lab(pa), B = lab(pb);
        // Both orders are written so the matrix stays symmetric.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if ((lab(x) == A && lab(y) == B) || (lab(x) == B && lab(y) == A)) at(x, y) = best;
        // B's members take label A, so the joined cluster keeps A's label for the steps that
        // follow.
        for (int x = 0; x < n; ++x)
            if (lab(x) == B) label[static_cast<std::size_t>(x)] = A;
        // Column pass: each outside row gets, in every joined column, the smallest distance it had
        // to any member; the row pass below does the same for columns.
        for (int x = 0; x < n; ++x) {
            if (lab(x) == A) continue;
            double low = 1e300;
            for (int c = 0; c < n; ++c)
                if (lab(c) == A && at(x, c) <= low) low = at(x, c);
            for (int c = 0; c < n; ++c)
                if (lab(c) == A) at(x, c) = low;
        }
        for (int y = 0; y < n; ++y) {
            if (lab(y) == A) continue;
            double low = 1e300;
            for (int c = 0; c < n; ++c)
                if (lab(c) == A && at(c, y) <= low) low = at(c, y);
            for (int c = 0; c < n; ++c)
                if (lab(c) == A) at(c, y) = low;
        }
    }
    return m;
}

// Every fourth figure is a two-node line with part "root", the rest are one-node points.
// Coordinates are uniform over 0..grid inclusive, and figures are named f1, f2, … in order.
VectorData RandomPoints(std::mt19937& rng, int n, int grid) {
    std::uniform_int_distribution<int> at(0, grid);
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"v"}, 5), 1);
    for (int j = 1; j <= n; ++j) {
        d.addFigure(j % 4 == 0 ? "line" : "point", "f" + std::to_string(j));
        d.setVal(j, 1, "1");
        d.addPart(j % 4 == 0 ? "root" : "");
        d.addNode(at(rng), at(rng));
        if (j % 4 == 0) d.addNode(at(rng), at(rng));
    }
    d.fitHeader();
    return d;
}

TEST(SteppingStones, TreeLevelsEqualTheDirectMerging) {
    std::mt19937 rng(17);
    for (int round = 0; round < 60; ++round) {
        // Few positions on a small grid: many equal distances.
        const VectorData target = RandomPoints(rng, 1 + round % 7, 4);
        const VectorData store = RandomPoints(rng, 1 + round % 5, 4);
        // target and store are joined into one set, and every pair among them is measured.
        const VectorData combined = CombinedFigures(target, store);
        const int n = combined.objn();
        std::vector<std::vector<double>> m(static_cast<std::size_t>(n),
                                           std::vector<double>(static_cast<std::size_t>(n)));
        // dist_f1f2 takes 1-based figure numbers, hence a + 1 and b + 1.
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                ASSERT_FALSE(Failed(dist_f1f2(m[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)], a + 1, b + 1,
                                              combined, combined)));
        // The direct distances are kept so each level can be checked to be no greater than them,
        // because merging only ever takes minima.
        const auto ordinary = m;
        const auto merged = DirectMerge(m);
        SteppingStones stones;
        ASSERT_FALSE(Failed(stones.build(combined, Feedback())));
        std::vector<double> level;
        for (int a = 0; a < n; ++a) {
            // levelsFrom fills level with the level from figure a to every other figure, indexed
            // like m.
            stones.levelsFrom(a, level);
            for (int b = 0; b < n; ++b) {
                if (a == b) continue;
                EXPECT_EQ(level[static_cast<std::size_t>(b)],
                          merged[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)])
                    << "round " << round << " pair " << a << "," << b;
                EXPECT_LE(level[static_cast<std::size_t>(b)],
                          ordinary[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
            }
        }
    }
}

// With 400 targets on a 31 × 31 grid many distances tie, so the order among equal distances is
// tested too.
TEST(FigureDistances, NearestRanksThroughTheIndexEqualTheFullRow) {
    std::mt19937 rng(3);
    const VectorData target = RandomPoints(rng, 400, 30);
    const VectorData store = RandomPoints(rng, 50, 30);
    FigureDistanceSettings s;
    s.save = DistanceSave::Nearest;
    s.k = "3";
    FigureDistanceResult indexed = FigureDistances(target, store, s, Feedback());
    ASSERT_TRUE(indexed.ok) << indexed.message;
    s.save = DistanceSave::EveryPair;
    FigureDistanceResult every = FigureDistances(target, store, s, Feedback());
    ASSERT_TRUE(every.ok);
    for (int j = 1; j <= store.objn(); ++j) {
        std::vector<std::pair<double, int>> row;
        for (int t = 1; t <= target.objn(); ++t) {
            double d = 0;
            // EveryPair writes the distance to target t in column valn() + t of store row j.
            ASSERT_TRUE(StrictNumber(every.output.val(j, store.valn() + t), d));
            row.push_back({d, t});
        }
        // A stable sort keeps lower target numbers first among equal distances, and the nearest
        // ranks must follow that order.
        std::stable_sort(row.begin(), row.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (int i = 0; i < 3; ++i) {
            // Rank i is a pair of columns: its distance text at valn() + 2i + 1 and the target's
            // name at valn() + 2i + 2.
            EXPECT_EQ(indexed.output.val(j, store.valn() + 2 * i + 1),
                      NumberText(row[static_cast<std::size_t>(i)].first));
            EXPECT_EQ(indexed.output.val(j, store.valn() + 2 * i + 2),
                      target.objname(row[static_cast<std::size_t>(i)].second));
        }
    }
}

// Every new value of the store's figures.
std::vector<std::string> NewValues(const FigureDistanceResult& r, const VectorData& store) {
    // Values come row by row, each row from the first new column after the store's own attributes.
    std::vector<std::string> out;
    for (int j = 1; j <= r.output.objn(); ++j)
        for (int i = store.valn() + 1; i <= r.output.valn(); ++i) out.emplace_back(r.output.val(j, i));
    return out;
}

class SteppingStoneRun : public testing::FileTest {};

// Another window that ends its run at one of this run's yields writes its
// result through the shared work file "temp3.tmp" and deletes it: the
// stepping-stone levels do not depend on any work file.
TEST_F(SteppingStoneRun, AnotherWindowsWorkFileDuringTheRunChangesNothing) {
    std::mt19937 rng(5);
    const VectorData target = RandomPoints(rng, 12, 20);
    const VectorData store = RandomPoints(rng, 9, 20);
    VectorData other = RandomPoints(rng, 30, 50);
    FigureDistanceSettings s;
    s.kind = DistanceKind::SteppingStone;
    const FigureDistanceResult quiet = FigureDistances(target, store, s, WindowFeedback());
    ASSERT_TRUE(quiet.ok) << quiet.message;
    // Both sets name their figures f1, f2, ...: the checks tell of each repeat.
    const std::vector<std::string> told = Shown();
    // Target names f1..f12 and store names f1..f9 overlap in nine names, one message each.
    ASSERT_EQ(told.size(), 9u);
    // Cleared so the disturbed run's messages can be compared with these alone.
    messages.shown.clear();

    int writes = 0;
    bool inside = false;
    // The hook runs at each yield of the run; inside keeps the nested file work from running the
    // hook again through its own yields.
    App::instance().setYieldHook([&] {
        if (inside) return;
        inside = true;
        int erf = 0;
        // A result of 0 from Told counts as one completed write.
        erf = Told(TrimmedCopy(other, "other.csv", FileContext{}));
        writes += erf == 0;
        inside = false;
    });
    const FigureDistanceResult busy = FigureDistances(target, store, s, WindowFeedback());
    // The hook is removed before any assertion can leave the test early, so it cannot reach later
    // tests.
    App::instance().setYieldHook({});
    ASSERT_TRUE(busy.ok) << busy.message;
    EXPECT_EQ(NewValues(busy, store), NewValues(quiet, store));
    EXPECT_EQ(Shown(), told);
    EXPECT_FALSE(Exists("temp3.tmp"));
    EXPECT_FALSE(Exists("tempf3.tmp.csv"));
}

// A stop asked during the run (the window closed) ends both kinds of
// distance at their next progress text, without a message.
TEST_F(SteppingStoneRun, BothKindsStopAtTheirNextText) {
    std::mt19937 rng(9);
    const VectorData target = RandomPoints(rng, 150, 400);
    const VectorData store = RandomPoints(rng, 150, 400);
    for (DistanceKind kind : {DistanceKind::Ordinary, DistanceKind::SteppingStone}) {
        SCOPED_TRACE(kind == DistanceKind::Ordinary ? "ordinary" : "stepping stone");
        FigureDistanceSettings s;
        s.kind = kind;
        // Skipping the checks keeps the repeated names f1, f2, … from adding messages.
        s.skipFigureChecks = [] { return true; };
        // An undisturbed run must succeed first, so the failure below comes from the stop alone.
        ASSERT_TRUE(FigureDistances(target, store, s, Feedback()).ok);
        testing::StoppingFeedback stop(10);
        const FigureDistanceResult r = FigureDistances(target, store, s, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(stop.told());
        // Nothing may yield once the stop is seen.
        EXPECT_EQ(stop.yieldsAfterStop(), 0);
    }
}

// The figure checks run on both files' figures together unless skipped: the
// same file on both sides repeats every name; the run goes on.
TEST_F(SteppingStoneRun, FigureChecksSeeTheNamesOfBothFiles) {
    VectorData d = TwoPoints();
    for (bool skip : {false, true}) {
        messages.shown.clear();
        FigureDistanceSettings s;
        s.kind = DistanceKind::SteppingStone;
        s.skipFigureChecks = [skip] { return skip; };
        // Passing d twice gives four figures, A, B, A, B, so the third and fourth repeat the first
        // two names.
        const FigureDistanceResult r = FigureDistances(d, d, s, WindowFeedback());
        ASSERT_TRUE(r.ok) << r.message;
        // Row by row: A to A 0, A to B 1, B to A 1, B to B 0.
        EXPECT_EQ(NewValues(r, d), (std::vector<std::string>{" 0", " 1", " 1", " 0"}));
        if (skip) EXPECT_TRUE(Shown().empty());
        else
            EXPECT_EQ(Shown(), (std::vector<std::string>{" 3番目の point A の図形名が重複しています",
                                                         " 4番目の point B の図形名が重複しています"}));
    }
}

TEST(FigureDistances, TooManyRanksAreRefusedStatingTheColumnsAskedFor) {
    VectorData d = TwoPoints();
    struct Case {
        const char* k;
        const char* columns;  // 1 attribute + 2 columns per rank
    };
    // Columns are 1 + 2k: 1e18 gives about 2E+18, 5e303 gives about 1E+304, and 1500000000 gives
    // exactly 3000000001, all over 2 rows.
    for (const Case& c : {Case{"1e18", "（ 2 行 × 2E+18 列）"}, Case{"5e303", "（ 2 行 × 1E+304 列）"},
                          Case{"1500000000", "（ 2 行 × 3000000001 列）"}}) {
        FigureDistanceSettings s;
        s.save = DistanceSave::Nearest;
        s.k = c.k;
        const FigureDistanceResult r = FigureDistances(d, d, s, Feedback());
        EXPECT_FALSE(r.ok) << c.k;
        EXPECT_NE(r.message.find(c.columns), std::string::npos) << c.k << ": " << r.message;
    }
}

TEST(FigureDistances, RankCountMustBeANumberOfAtLeastZero) {
    struct Case {
        const char* text;
        bool ok;
        long long k;
    };
    // Fractions are cut toward zero, surrounding spaces are allowed, and negative, non-numeric or
    // empty text is refused with a message.
    for (const Case& c : {Case{"3", true, 3}, Case{"3.7", true, 3}, Case{"0.7", true, 0}, Case{" 2 ", true, 2},
                          Case{"-1", false, 0}, Case{"abc", false, 0}, Case{"", false, 0}}) {
        // Starting at -5 shows that a successful parse really writes k.
        long long k = -5;
        const std::string m = ParseRankCount(c.text, k);
        EXPECT_EQ(m.empty(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(k, c.k) << c.text;
        }
    }
}

}  // namespace
}  // namespace tv
