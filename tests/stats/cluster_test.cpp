// The regional cluster analysis: the region likelihoods, the search and its
// report, held to the values worked out by hand and to a reference search
// written with plain loops over every figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "core/numform.h"
#include "stats/cluster_input.h"
#include "stats/cluster_likelihood.h"
#include "stats/cluster_report.h"
#include "stats/cluster_run.h"
#include "stats/cluster_search.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

// ------------------------------------------------------------ likelihoods

TEST(ClusterLikelihood, LogFactorialTable) {
    struct Case {
        long long n;
        std::string text;
    };
    // Negative n, 0 and 1 all give 0, and 5 gives ln 120. The free function and a fresh table must
    // print the same text.
    for (const Case& c : {Case{0, " 0"}, Case{-1, " 0"}, Case{1, " 0"}, Case{5, " 4.78749174278205"}}) {
        EXPECT_EQ(NumberText(LogFactorial(c.n)), c.text) << c.n;
        LogFactorialTable table;
        EXPECT_EQ(NumberText(table(c.n)), c.text) << c.n;
    }
}

// The kept partial sums are the plain sum's doubles, also past the part kept
// whole (asked in no particular order).
TEST(ClusterLikelihood, LogFactorialTableKeepsThePlainSums) {
    LogFactorialTable table;
    // The sizes straddle 1 << 20 and come out of order. Equality is exact, so the table must
    // return the very double that LogFactorial returns, not one summed another way.
    for (long long n : {1000LL, 7LL, (1LL << 20) + 3000, (1LL << 20) - 1, 1LL << 20, (1LL << 20) + 1024, 40000LL})
        EXPECT_EQ(table(n), LogFactorial(n)) << n;
}

TEST(ClusterLikelihood, RegionProbabilityTable) {
    struct Case {
        long long a, b;
        std::string text;
    };
    // (3, 0) and (0, 3) give values that add to 1: .799999733333316 + .200000266666683. (0,
    // 1000000) gives .0005, the same value the all-miss region below reaches.
    for (const Case& c : {Case{0, 0, " .5"}, Case{3, 0, " .799999733333316"}, Case{0, 3, " .200000266666683"},
                          Case{0, 1000000, " .0005"}}) {
        EXPECT_EQ(NumberText(RegionProbability(c.a, c.b)), c.text) << c.a << " " << c.b;
        RegionProbabilities memo;
        EXPECT_EQ(NumberText(memo(c.a, c.b)), c.text) << c.a << " " << c.b;
    }
}

// Every weight of a region this large underflows: the shifted mean keeps the
// estimate a number, at the grid's first point.
TEST(ClusterLikelihood, RegionProbabilityOfAVeryLargeRegion) {
    // Each case is large enough that, per the comment above, every weight underflows. The estimate
    // must still be finite and strictly between 0 and 1, and the memo must return the identical
    // double.
    for (auto [a, b] : {std::pair{0LL, 1500000LL}, std::pair{1500000LL, 0LL}, std::pair{3000LL, 2000000LL}}) {
        const double p = RegionProbability(a, b);
        ASSERT_TRUE(std::isfinite(p)) << a << " " << b;
        EXPECT_GT(p, 0);
        EXPECT_LT(p, 1);
        RegionProbabilities memo;
        EXPECT_EQ(memo(a, b), p);
    }
    // An all-miss region gives .0005 and an all-hit one .9995, which is 1 - .0005.
    EXPECT_EQ(NumberText(RegionProbability(0, 1500000)), " .0005");
    EXPECT_EQ(NumberText(RegionProbability(1500000, 0)), " .9995");
}

TEST(ClusterLikelihood, MemoisedProbabilitiesAreThePlainDoubles) {
    RegionProbabilities memo;
    // Each pair is asked in both orders against a fresh computation; the swapped order reaches a
    // up to 888 and b up to 39. The memo must return the bit-identical double.
    for (long long a = 0; a <= 40; a += 3)
        for (long long b = 0; b <= 900; b += 37) {
            EXPECT_EQ(memo(a, b), RegionProbability(a, b)) << a << " " << b;
            EXPECT_EQ(memo(b, a), RegionProbability(b, a)) << b << " " << a;
        }
}

TEST(ClusterLikelihood, BinaryHitsAreValuesAboveZero) {
    const std::vector<int> label = {1, 1, 2, 2};
    // Under Binary a value counts as a hit when it is above zero, so {.5, -1, 3, 0} scores exactly
    // like {1, 0, 1, 0}.
    const Likelihood signs = PartitionLikelihood(ClusterModel::Binary, 2, label, {.5, -1, 3, 0}, {});
    const Likelihood plain = PartitionLikelihood(ClusterModel::Binary, 2, label, {1, 0, 1, 0}, {});
    ASSERT_EQ(signs.outcome, LikelihoodOutcome::Value);
    EXPECT_EQ(signs.G, plain.G);
    // Each region of two holds one hit and one miss, so p = RegionProbability(1, 1) and every
    // figure adds log p or log(1 - p). The parentheses set the order of additions because the
    // comparison is exact.
    const double p = RegionProbability(1, 1);
    EXPECT_EQ(plain.G, ((std::log(p) + std::log(1 - p)) + std::log(p)) + std::log(1 - p));
}

TEST(ClusterLikelihood, NormalOutcomes) {
    // Every region a single figure: no degrees of freedom.
    EXPECT_EQ(PartitionLikelihood(ClusterModel::Normal, 3, {1, 2, 3}, {1, 2, 3}, {}).outcome,
              LikelihoodOutcome::NoDegrees);
    // Equal values in each region of two: SS = 0.
    EXPECT_EQ(PartitionLikelihood(ClusterModel::Normal, 2, {1, 1, 2, 2}, {4, 4, 7, 7}, {}).outcome,
              LikelihoodOutcome::ZeroDeviation);
    // Two figures 2 apart: sigma = sqrt(2), each deviation 1; the single
    // figure adds only the constants.
    const Likelihood L = PartitionLikelihood(ClusterModel::Normal, 2, {1, 1, 2}, {1, 3, 10}, {});
    ASSERT_EQ(L.outcome, LikelihoodOutcome::Value);
    // The 1e-12 tolerance is far below the error of 6.2831853 as 2π, so the likelihood must use
    // this same constant for h, which is half its log.
    const double s = std::sqrt(2.0), h = 0.5 * std::log(6.2831853);
    // SS = 1 + 1 = 2 over n - r = 3 - 2 = 1 degree of freedom gives s² = 2. The two deviations
    // each add -1 / (2 s²), and each of the three figures adds -log s - h.
    EXPECT_NEAR(L.G, 2 * (-1 / (2 * s * s)) - 3 * std::log(s) - 3 * h, 1e-12);
    // Values so large that the sum overflows give no likelihood either.
    EXPECT_EQ(PartitionLikelihood(ClusterModel::Normal, 1, {1, 1, 1}, {-1e300, 1e300, 0}, {}).outcome,
              LikelihoodOutcome::NotFinite);
}

TEST(ClusterLikelihood, HitsAndTrials) {
    // One region of 1 hit in 2 trials and 3 in 4: a = 4, b = 2.
    const Likelihood L = PartitionLikelihood(ClusterModel::HitsTrials, 1, {1, 1}, {1, 3}, {2, 4});
    ASSERT_EQ(L.outcome, LikelihoodOutcome::Value);
    const double p = RegionProbability(4, 2);
    // c1 = log C(2, 1) = log 2 and c2 = log C(4, 3) = log 24 - log 6. Each figure then adds y log
    // p + (t - y) log(1 - p), with the region's p taken from a = 4 and b = 2.
    const double c1 = std::log(2.0), c2 = std::log(24.0) - std::log(6.0);
    EXPECT_NEAR(L.G, c1 + std::log(p) + std::log(1 - p) + c2 + 3 * std::log(p) + std::log(1 - p), 1e-12);
    // Fractional counts: the running sums are rounded after every addition,
    // halves to even (0 + .5 -> 0, 0 + 1.5 -> 2), and a figure whose misses
    // are 0 has no coefficient.
    const Likelihood F = PartitionLikelihood(ClusterModel::HitsTrials, 1, {1, 1}, {.5, 1.5}, {.5, 3});
    const double q = RegionProbability(2, 2);  // hits 0 then 2, misses 0 then 2 (0 + 1.5)
    // The second figure's coefficient uses the rounded counts: LogFactorial of 3 trials, 2 hits
    // and 2 misses. The weights on log q and log(1 - q) stay the raw .5 and 1.5.
    const double c = LogFactorial(3) - LogFactorial(2) - LogFactorial(2);
    EXPECT_NEAR(F.G, .5 * std::log(q) + (c + 1.5 * std::log(q) + 1.5 * std::log(1 - q)), 1e-12);
}

// ------------------------------------------------------------ cells and bounds

TEST(ClusterSearch, ElevenValuesInThreeDivisions) {
    // Cell = floor((rank - 1) / 11 * 3) + 1. Rank 4 gives floor(0.82) + 1 = 1, rank 5 gives
    // floor(1.09) + 1 = 2, rank 8 gives floor(1.91) + 1 = 2 and rank 9 gives floor(2.18) + 1 = 3,
    // so the divisions hold 4, 4 and 3 values.
    for (int rank = 1; rank <= 11; ++rank) EXPECT_EQ(MeshCell(rank, 11, 3), rank <= 4 ? 1 : rank <= 8 ? 2 : 3) << rank;
}

TEST(ClusterReport, ClusterMeshBounds) {
    std::vector<double> v11;
    for (int i = 1; i <= 11; ++i) v11.push_back(i * i);
    // Bounds sit at position P = e / d * (nd - 1) + 1 among the sorted values, as RefBound reads
    // it. For the first of two meshes over the 11 squares the upper P is 6, so the bound is the
    // midpoint of the 6th and 7th values, (36 + 49) / 2.
    ClusterMeshBounds first = MeshBoundsOf(v11, 0, 2), second = MeshBoundsOf(v11, 1, 2);
    EXPECT_EQ(first.lower, 1);
    EXPECT_EQ(first.upper, (36.0 + 49.0) / 2);
    EXPECT_EQ(second.lower, (36.0 + 49.0) / 2);
    EXPECT_EQ(second.upper, 121);
    const std::vector<double> v5 = {1, 2, 4, 8, 16};
    EXPECT_EQ(MeshBoundsOf(v5, 1, 3).lower, (2.0 + 4.0) / 2);  // position 2.33
    EXPECT_EQ(MeshBoundsOf(v5, 1, 3).upper, (4.0 + 8.0) / 2);  // 3.67: v3 and v4, not v4 and v5
    // Coordinates near the end of the double range: the midpoint of two
    // values whose sum overflows is still the number between them, so the
    // polygon file gets finite corners.
    const std::vector<double> huge = {-1.7e308, -1.5e308, -1e308, 1};
    // The first of two meshes ends at P = 2.5, between -1.5e308 and -1e308, whose plain sum
    // overflows. The expected -1.25e308 is their midpoint.
    const ClusterMeshBounds low = MeshBoundsOf(huge, 0, 2), high = MeshBoundsOf(huge, 1, 2);
    EXPECT_EQ(low.upper, -1.25e308);
    EXPECT_EQ(high.lower, -1.25e308);
    EXPECT_EQ(low.lower, -1.7e308);
    // The last mesh's upper P equals nd, so its bound is the greatest value itself. With a single
    // value every P is 1, and both bounds are that value.
    EXPECT_EQ(MeshBoundsOf(v5, 2, 3).upper, 16);
    EXPECT_EQ(MeshBoundsOf({7}, 0, 1).lower, 7);
    EXPECT_EQ(MeshBoundsOf({7}, 0, 1).upper, 7);
    // A second mesh whose position lies below 2 starts where the first ends,
    // not at the least value (2 of 2 values: position 1.5).
    EXPECT_EQ(MeshBoundsOf({0, 10}, 1, 2).lower, 5);
    // The values i * 3 plus 0 or 1 strictly increase. For every count of values and of meshes, the
    // meshes must tile the range: the first starts at the least value, the last ends at the
    // greatest, and each inner lower bound equals the upper bound before it.
    for (int nd = 1; nd <= 12; ++nd) {
        std::vector<double> v;
        for (int i = 0; i < nd; ++i) v.push_back(i * 3.0 + (i % 2));
        for (int d = 1; d <= nd; ++d) {
            EXPECT_EQ(MeshBoundsOf(v, 0, d).lower, v.front());
            EXPECT_EQ(MeshBoundsOf(v, d - 1, d).upper, v.back());
            for (int e = 1; e < d; ++e)
                EXPECT_EQ(MeshBoundsOf(v, e, d).lower, MeshBoundsOf(v, e - 1, d).upper) << nd << " " << d;
        }
    }
}

// ------------------------------------------------------------ the search

ClusterData Line(const std::vector<double>& x, const std::vector<double>& y) {
    ClusterData d;
    d.names = {"x"};
    d.x = {x};
    d.y = y;
    return d;
}

// Ranks the axes with s.L as the cap on divisions and runs the search. When texts is given, every
// feedback text is collected in it.
ClusterSearchResult Search(const ClusterData& data, const ClusterSettings& s,
                           std::vector<std::string>* texts = nullptr) {
    Feedback f;
    if (texts) f = Feedback([texts](const std::string& t) { texts->push_back(t); });
    return ClusterSearch(data, RankAxes(data, s.L), s, f);
}

TEST(ClusterSearch, RanksShareEqualValues) {
    // Equal values share a rank: the distinct values -2, 1 and 3 take ranks 1 to 3. maxdiv is the
    // lesser of 3 distinct values and the cap of 2.
    const ClusterData d = Line({3, 1, 3, -2, 1}, {0, 0, 0, 0, 0});
    const std::vector<ClusterAxis> axes = RankAxes(d, 2);
    EXPECT_EQ(axes[0].values, (std::vector<double>{-2, 1, 3}));
    EXPECT_EQ(axes[0].rank, (std::vector<int>{3, 2, 3, 1, 2}));
    EXPECT_EQ(axes[0].maxdiv, 2);
}

TEST(ClusterSearch, TwelveValuesFourPatterns) {
    std::vector<double> x, y;
    for (int i = 0; i < 12; ++i) {
        x.push_back(i);
        y.push_back(i % 3 == 0);
    }
    // With twelve distinct values and the default settings, the one axis gives four patterns, d =
    // 1 to 4, and the feedback receives one percentage per pattern.
    ClusterSettings s;
    std::vector<std::string> texts;
    ClusterSearchResult r = Search(Line(x, y), s, &texts);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(texts, (std::vector<std::string>{" 25%", " 50%", " 75%", " 100%"}));
    // The pattern of 4 divisions made the record of 3 regions.
    ASSERT_NE(r.records.count(3), nullptr);
    EXPECT_EQ(r.records.count(3)->partition.pattern->d, std::vector<int>{4});
    EXPECT_EQ(r.records.count(4), nullptr);
}

// A stop asked in the middle of a pattern's merges (the window closed) ends
// the search at the next candidate, not at the end of the pattern.
TEST(ClusterSearch, StopsWithinAPatternsMerges) {
    std::vector<double> x, y;
    for (int i = 0; i < 400; ++i) {
        x.push_back(i);
        y.push_back(i % 3 == 0);
    }
    ClusterSettings s;
    // 400 figures with L = 100 give 100 patterns, each with many merges, so the stop falls inside
    // a pattern. ok false with an empty message marks a stop rather than a refusal.
    s.L = 100;
    const ClusterData d = Line(x, y);
    testing::StoppingFeedback stop(3000);
    const ClusterSearchResult r = ClusterSearch(d, RankAxes(d, s.L), s, stop.feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(stop.told());
    // At most two more yields are tolerated after the stop.
    EXPECT_LE(stop.yieldsAfterStop(), 2);
}

TEST(ClusterSearch, SkippedPatternIsLogged) {
    ClusterData d;
    d.names = {"east", "north"};
    d.x = {{1, 2, 3, 4, 5, 6, 7}, {7, 1, 6, 2, 5, 3, 4}};
    d.y = {1, 0, 1, 0, 0, 1, 1};
    ClusterSettings s;
    // The patterns run (1, 1), (2, 1), (1, 2), (2, 2). Only (2, 2), with 7 / 4 = 1.75 figures per
    // mesh, falls below the default S and is logged.
    s.L = 2;
    ClusterSearchResult r = Search(d, s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"メッシュが細かすぎるので以下の組み合わせをスキップします",
                                               "　east の分割数： 2", "　north の分割数： 2", ""}));
    // (2, 1) and (1, 2) were handled: subsets 1 and 2 hold them, 3 nothing.
    ASSERT_NE(r.records.subset(1), nullptr);
    EXPECT_EQ(r.records.subset(1)->partition.pattern->d, (std::vector<int>{2, 1}));
    ASSERT_NE(r.records.subset(2), nullptr);
    EXPECT_EQ(r.records.subset(2)->partition.pattern->d, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.records.subset(3), nullptr);
}

TEST(ClusterSearch, ConstantVariableIsNeverDivided) {
    ClusterData d;
    d.names = {"x", "same"};
    d.x = {{1, 2, 3, 4, 5, 6, 7, 8}, {5, 5, 5, 5, 5, 5, 5, 5}};
    d.y = {1, 1, 0, 1, 0, 0, 1, 0};
    ClusterSettings s;
    // S = 0 lets every pattern be searched, so a missing bit 2 can only come from the constant
    // variable's maxdiv of 1.
    s.S = 0;
    const std::vector<ClusterAxis> axes = RankAxes(d, 4);
    EXPECT_EQ(axes[1].maxdiv, 1);
    ClusterSearchResult r = Search(d, s);
    ASSERT_TRUE(r);
    for (const auto& [B, rec] : r.records.bySubset) EXPECT_EQ(B & 2, 0u) << B;
    EXPECT_NE(r.records.subset(1), nullptr);
}

// Figures only in the meshes (1, 1) and (2, 2) of the 2 x 2 pattern.
TEST(ClusterSearch, CornerCellsMergeOnlyUnderTheCornerRule) {
    ClusterData d;
    d.names = {"x", "y"};
    d.x = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    d.y = {1, 0, 1, 1};
    ClusterSettings s;
    s.L = 2;
    s.S = 0;
    s.rule = MergeRule::Edge;
    ClusterSearchResult edge = Search(d, s);
    s.rule = MergeRule::Corner;
    ClusterSearchResult corner = Search(d, s);
    // (2, 1) and (1, 2) give two regions sharing an edge each; (2, 2) gives
    // two that touch at a corner.
    EXPECT_EQ(edge.candidates, 2);
    EXPECT_EQ(corner.candidates, 3);
    EXPECT_EQ(edge.records.subset(3), nullptr);
    ASSERT_NE(corner.records.subset(3), nullptr);
    // Under the corner rule the diagonal pair of (2, 2) merges into one region, recorded under
    // subset 3.
    EXPECT_EQ(corner.records.subset(3)->r, 1);
}

// Merging the first two or the last two of three figures in a row gives
// exactly the same likelihood here: the first pair is taken.
TEST(ClusterSearch, EqualCandidatesMergeTheFirstPair) {
    struct Case {
        ClusterModel model;
        std::vector<double> y;
    };
    for (const Case& c : {Case{ClusterModel::Binary, {1, 1, 1}}, Case{ClusterModel::Binary, {0, 1, 0}},
                          Case{ClusterModel::Normal, {0, 1, 2}}}) {
        const Likelihood a = PartitionLikelihood(c.model, 2, {1, 1, 2}, c.y, {});
        const Likelihood b = PartitionLikelihood(c.model, 2, {1, 2, 2}, c.y, {});
        // The test only means something when the two merges tie exactly, so the tie is asserted
        // first.
        ASSERT_EQ(a.G, b.G);
        ClusterSettings s;
        // With L = 3 and S = 0, the three figures fill three meshes only in the pattern d = 3,
        // which is the only source of a two-region record.
        s.L = 3;
        s.S = 0;
        s.model = c.model;
        ClusterSearchResult r = Search(Line({1, 2, 3}, c.y), s);
        ASSERT_NE(r.records.count(2), nullptr);
        const ClusterPartition& p = r.records.count(2)->partition;
        EXPECT_EQ(p.pattern->d, std::vector<int>{3});
        // The record keeps labels {1, 1, 2}. The pair (1, 2) is scored before (2, 3), and only a
        // strictly greater likelihood replaces the best so far.
        EXPECT_EQ((std::vector<int>{p.label(0), p.label(1), p.label(2)}), (std::vector<int>{1, 1, 2}));
    }
}

// The partition {1, 2} {3, 4} comes first from the pattern of 3 divisions
// and again, with exactly the same likelihood, from that of 4: the records
// keep the first, with its cells.
TEST(ClusterSearch, EqualRecordsKeepTheFirst) {
    ClusterSettings s;
    s.S = 0;
    // Under d = 3 the cells are floor((rank - 1) / 4 * 3) + 1 = 1, 1, 2, 3, and merging the last
    // two gives {1, 2} {3, 4}. d = 4 reaches the same partition later.
    ClusterSearchResult r = Search(Line({1, 2, 3, 4}, {1, 1, 0, 0}), s);
    ASSERT_TRUE(r);
    for (const AicRecord* rec : std::initializer_list<const AicRecord*>{&r.records.overall, r.records.subset(1)}) {
        ASSERT_TRUE(rec && rec->filled);
        EXPECT_EQ(rec->r, 2);
        EXPECT_EQ(rec->partition.pattern->d, std::vector<int>{3});
        // The third figure lies in cell 2 under d = 3 but in cell 3 under d = 4, so this checks
        // that the kept record's cells came with it.
        EXPECT_EQ(rec->partition.pattern->cell(2, 0), 2);
    }
    ASSERT_NE(r.records.count(2), nullptr);
    EXPECT_EQ(r.records.count(2)->partition.pattern->d, std::vector<int>{3});
}

TEST(ClusterSearch, OneMeshRecordsNothing) {
    ClusterSettings s;
    // L = 1 gives only the one-mesh pattern: one region and no pair to merge, hence no candidate
    // and no record.
    s.L = 1;
    ClusterSearchResult r = Search(Line({1, 2, 3, 4}, {1, 0, 1, 1}), s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.candidates, 0);
    EXPECT_EQ(r.records.count(1), nullptr);
    EXPECT_FALSE(r.records.overall.filled);
    EXPECT_TRUE(r.records.bySubset.empty());
}

// Meshes 1 and 3 hold figures, 2 is empty: with the edge rule they never
// touch, the merging of that pattern ends at two regions.
TEST(ClusterSearch, NoAdjacentPairEndsThePattern) {
    ClusterData d;
    d.names = {"x", "y"};
    // The values 0, 1, 2, 3 on both axes fall in cells 1, 1, 2, 2, so the figures fill only the
    // meshes (1, 1) and (2, 2) of the 2 x 2 pattern.
    d.x = {{0, 0, 1, 2, 2, 3}, {0, 0, 1, 2, 2, 3}};
    d.y = {1, 1, 0, 0, 1, 0};
    ClusterSettings s;
    s.L = 2;
    s.S = 0;
    ClusterSearchResult r = Search(d, s);
    ASSERT_TRUE(r);
    // No merge happens in (2, 2), so no record carries both bits and subset 3 stays empty.
    EXPECT_EQ(r.records.subset(3), nullptr);
}

// Candidates whose pooled deviation is 0 are neither recorded nor merged,
// and each gets a line; the pattern then ends where it stands.
TEST(ClusterSearch, ZeroDeviationCandidates) {
    ClusterSettings s;
    s.L = 2;
    s.S = 0;
    s.model = ClusterModel::Normal;
    // With L = 2, the only pattern with two regions has both of them constant, so its one merge
    // leaves SS = 0. That merge is logged, not recorded, and no record exists.
    ClusterSearchResult r = Search(Line({1, 2, 3, 4}, {5, 5, 5, 5}), s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.log, std::vector<std::string>{"分割数 2：　領域 1 と 2 の統合は標準偏差が0になるので評価しません"});
    EXPECT_EQ(r.records.count(1), nullptr);
    EXPECT_FALSE(r.records.overall.filled);
    // In the pattern of 3 divisions, {1, 2} {3, 4} {5}: merging the last two
    // leaves only constant regions; merging the first two is taken.
    s.L = 3;
    // Under d = 3 the five figures take cells 1, 1, 2, 2, 3, giving the y regions {5, 5}, {7, 7}
    // and {7}.
    ClusterSearchResult mixed = Search(Line({1, 2, 3, 4, 5}, {5, 5, 7, 7, 7}), s);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed.log, std::vector<std::string>{"分割数 3：　領域 2 と 3 の統合は標準偏差が0になるので評価しません"});
    ASSERT_NE(mixed.records.count(2), nullptr);
    const ClusterPartition& p = mixed.records.count(2)->partition;
    // Figures 1, 3 and 5 carry labels 1, 1 and 2, so the first two regions were merged.
    EXPECT_EQ((std::vector<int>{p.label(0), p.label(2), p.label(4)}), (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(std::isfinite(mixed.records.count(2)->G));
}

// ------------------------------------------------------------ the reference

// The search, its report and the region variables as the description reads,
// with plain loops: ranks by repeated scans, every candidate's labels built
// whole, its likelihood by PartitionLikelihood, records holding copies.
struct RefRecord {
    bool filled = false;
    // G starts below and aic above any likelihood and AIC these tests meet, so the first scored
    // candidate replaces them.
    double G = -1e30, aic = 1e20;
    int r = 0;
    std::vector<int> d;
    std::vector<std::vector<int>> cells;  // [i][j]
    std::vector<int> labels;              // per figure, 1..r
    std::vector<std::vector<int>> codes;  // [a][b], 1-based
};

struct RefResult {
    // stopped is set when a candidate has no degrees of freedom, which ends the reference there.
    // nearTie is set when two compared values differ by less than 1e-12 without being equal. C
    // counts the patterns as the product of the maxdiv values.
    bool stopped = false;
    bool nearTie = false;
    std::vector<std::string> log;
    std::map<long long, RefRecord> byCount;
    std::map<long long, RefRecord> bySubset;
    RefRecord overall;
    long long C = 0;
    std::vector<std::vector<double>> v;  // distinct values per variable
    std::vector<int> maxdiv;
};

// Enumerates every pattern of divisions, merges each one greedily, and keeps the best candidates
// per region count, overall, and per subset of divided variables. Every mergeable pair is scored
// with PartitionLikelihood on a whole copy of the labels.
RefResult ReferenceSearch(const ClusterData& data, const ClusterSettings& s) {
    RefResult out;
    const int n = data.n(), V = data.V();
    std::vector<std::vector<int>> rank(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(V)));
    // Ranks by repeated scans. The least remaining value gets the next rank, and every figure
    // holding it is set to 1e31 so it drops out. The scan ends when no value below the 1e30
    // sentinel is left, so data values must lie below 1e30.
    for (int j = 0; j < V; ++j) {
        std::vector<double> x = data.x[static_cast<std::size_t>(j)];
        std::vector<double> values;
        for (;;) {
            double least = 1e30;
            for (double e : x) least = e < least ? e : least;
            if (least == 1e30) break;
            values.push_back(least);
            for (int i = 0; i < n; ++i)
                if (x[static_cast<std::size_t>(i)] == least) {
                    rank[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<int>(values.size());
                    x[static_cast<std::size_t>(i)] = 1e31;
                }
        }
        out.v.push_back(values);
        // maxdiv is the lesser of the distinct value count and s.L.
        out.maxdiv.push_back(std::min(static_cast<int>(values.size()), s.L));
    }
    out.C = 1;
    for (int m : out.maxdiv) out.C *= m;
    // e counts like an odometer with one extra carry digit, and d = e + 1 with the first variable
    // fastest. Two variables of maxdiv 2 therefore give (1, 1), (2, 1), (1, 2), (2, 2), and the
    // loop ends when the carry digit turns 1.
    std::vector<int> e(static_cast<std::size_t>(V) + 1, 0);
    while (e[static_cast<std::size_t>(V)] == 0) {
        std::vector<int> d(static_cast<std::size_t>(V));
        int M = 1;
        for (int j = 0; j < V; ++j) M *= d[static_cast<std::size_t>(j)] = e[static_cast<std::size_t>(j)] + 1;
        // A pattern is searched only when n / M figures per mesh reach S; otherwise its divisions
        // go to the skip lines of the log.
        if (s.S <= static_cast<double>(n) / M) {
            std::vector<std::vector<int>> cell(static_cast<std::size_t>(n),
                                               std::vector<int>(static_cast<std::size_t>(V)));
            std::vector<long long> code(static_cast<std::size_t>(n), 0);
            // Each cell is floor((rank - 1) / nd * d) + 1. The mesh code packs the cells in mixed
            // radix d, so equal codes mean the same mesh.
            for (int i = 0; i < n; ++i) {
                long long place = 1;
                for (int j = 0; j < V; ++j) {
                    const double nd = static_cast<double>(out.v[static_cast<std::size_t>(j)].size());
                    const int c = static_cast<int>(
                                      std::floor((rank[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] - 1) /
                                                 nd * d[static_cast<std::size_t>(j)])) +
                                  1;
                    cell[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = c;
                    code[static_cast<std::size_t>(i)] += c * place;
                    place *= d[static_cast<std::size_t>(j)];
                }
            }
            // Labels number the occupied meshes 1 to u in code order, found by binary search in
            // the sorted unique codes.
            std::vector<long long> codes = code;
            std::sort(codes.begin(), codes.end());
            codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
            int u = static_cast<int>(codes.size());
            std::vector<int> label(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                label[static_cast<std::size_t>(i)] =
                    static_cast<int>(std::lower_bound(codes.begin(), codes.end(), code[static_cast<std::size_t>(i)]) -
                                     codes.begin()) +
                    1;
            // Representative cells: the lowest-numbered figure of each region.
            std::vector<std::vector<int>> rep(static_cast<std::size_t>(u) + 1);
            // Walking backwards leaves each region's representative as its lowest-numbered figure.
            // All figures of a region share its cells.
            for (int i = n - 1; i >= 0; --i)
                rep[static_cast<std::size_t>(label[static_cast<std::size_t>(i)])] = cell[static_cast<std::size_t>(i)];
            std::vector<std::vector<int>> adj(static_cast<std::size_t>(u) + 1,
                                              std::vector<int>(static_cast<std::size_t>(u) + 1));
            // cls 1 means the meshes differ by 1 in one variable only (an edge), 2 by at most 1 in
            // several (a corner), 3 by more. Code 1 marks a mergeable pair: under the edge rule
            // only for cls 1, under the corner rule for cls 1 or 2.
            for (int a = 1; a <= u; ++a)
                for (int b = 1; b <= u; ++b) {
                    int cls = 0;
                    if (a != b) {
                        int sum = 0;
                        bool far = false;
                        for (int j = 0; j < V; ++j) {
                            int dl = std::abs(rep[static_cast<std::size_t>(a)][static_cast<std::size_t>(j)] -
                                              rep[static_cast<std::size_t>(b)][static_cast<std::size_t>(j)]);
                            far = far || dl > 1;
                            sum += dl;
                        }
                        cls = far ? 3 : sum == 1 ? 1 : 2;
                    }
                    adj[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] =
                        s.rule == MergeRule::Edge ? (cls == 1 ? 1 : 2) : (cls <= 2 ? 1 : 2);
                }
            // B has bit j set for each variable divided in this pattern.
            long long B = 0;
            for (int j = 0; j < V; ++j)
                if (d[static_cast<std::size_t>(j)] > 1) B += 1LL << j;
            // Each pass scores every mergeable pair k < v, updates the records, then merges the
            // best pair. It ends at one region or when no pair could be scored.
            while (u > 1) {
                double best = -1e30;
                int bk = 0, bv = 0;
                std::vector<double> Gs;
                auto near = [&](double a, double b) {
                    if (a != b && std::fabs(a - b) < 1e-12) out.nearTie = true;
                };
                for (int k = 1; k <= u; ++k)
                    for (int v = k + 1; v <= u; ++v) {
                        if (adj[static_cast<std::size_t>(k)][static_cast<std::size_t>(v)] != 1) continue;
                        std::vector<int> cand = label;
                        // v folds into k, and labels above v move down one, keeping the labels 1
                        // to u - 1 contiguous.
                        for (int& l : cand) l = l == v ? k : (l > v ? l - 1 : l);
                        const Likelihood L = PartitionLikelihood(s.model, u - 1, cand, data.y, data.t);
                        // A no-degrees candidate ends the whole reference, and SameAsReference
                        // then expects ClusterRun to fail.
                        if (L.outcome == LikelihoodOutcome::NoDegrees) {
                            out.stopped = true;
                            return out;
                        }
                        // Zero-deviation and non-finite candidates are logged with the pattern and
                        // the pair. They are neither recorded nor eligible for merging.
                        if (L.outcome != LikelihoodOutcome::Value) {
                            std::string line = "分割数";
                            for (int j = 0; j < V; ++j)
                                line += (j ? "," : "") + NumberText(d[static_cast<std::size_t>(j)]);
                            line += "：　領域" + NumberText(k) + " と" + NumberText(v) +
                                    (L.outcome == LikelihoodOutcome::ZeroDeviation
                                         ? " の統合は標準偏差が0になるので評価しません"
                                         : " の統合は尤度が有限の値にならないので評価しません");
                            out.log.push_back(line);
                            continue;
                        }
                        const double G = L.G;
                        Gs.push_back(G);
                        const int r = u - 1;
                        // The codes after merging v into k, diagonal 0.
                        auto merged = [&] {
                            std::vector<std::vector<int>> m(static_cast<std::size_t>(r) + 1,
                                                            std::vector<int>(static_cast<std::size_t>(r) + 1));
                            // Between k and each other region, the new codes take the smaller of
                            // k's and v's codes, so a region mergeable with either side stays
                            // mergeable. Indices past v shift down.
                            for (int a = 1; a <= u; ++a)
                                for (int b = 1; b <= u; ++b) {
                                    if (a == v || b == v) continue;
                                    int c = adj[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
                                    if (a == k)
                                        c = std::min(c, adj[static_cast<std::size_t>(v)][static_cast<std::size_t>(b)]);
                                    if (b == k)
                                        c = std::min(c, adj[static_cast<std::size_t>(a)][static_cast<std::size_t>(v)]);
                                    const int na = a > v ? a - 1 : a, nb = b > v ? b - 1 : b;
                                    m[static_cast<std::size_t>(na)][static_cast<std::size_t>(nb)] = na == nb ? 0 : c;
                                }
                            return m;
                        };
                        RefRecord& rc = out.byCount[r];
                        near(G, rc.G);
                        // Only a strictly greater G or a strictly smaller AIC replaces a record,
                        // so the first of two exactly equal candidates stays. Values within 1e-12
                        // that are not equal raise nearTie instead, since rounding could order
                        // them differently in the two searches.
                        if (G > rc.G) rc = {true, G, 0, r, d, cell, cand, {}};
                        // AIC = 2r - 2G. For example, r = 1 with G = -5 gives 12, as the table
                        // line in SectionsEndAtTheFirstGap shows.
                        const double aic = 2.0 * r - 2.0 * G;
                        near(aic, out.overall.aic);
                        if (aic < out.overall.aic) out.overall = {true, G, aic, r, d, cell, cand, merged()};
                        RefRecord& rs = out.bySubset[B];
                        near(aic, rs.aic);
                        if (aic < rs.aic) rs = {true, G, aic, r, d, cell, cand, merged()};
                        if (G > best) {
                            best = G;
                            bk = k;
                            bv = v;
                        }
                    }
                // Every scored candidate is also checked against the chosen best for a near tie.
                for (double g : Gs) near(g, best);
                if (bk == 0) break;
                // To merge bv into bk, bk's row and column take the element-wise minimum with
                // bv's. Then bv's row and column are erased, and the labels are shifted as for a
                // candidate.
                for (int q = 1; q <= u; ++q) {
                    adj[static_cast<std::size_t>(bk)][static_cast<std::size_t>(q)] =
                        std::min(adj[static_cast<std::size_t>(bk)][static_cast<std::size_t>(q)],
                                 adj[static_cast<std::size_t>(bv)][static_cast<std::size_t>(q)]);
                    adj[static_cast<std::size_t>(q)][static_cast<std::size_t>(bk)] =
                        std::min(adj[static_cast<std::size_t>(q)][static_cast<std::size_t>(bk)],
                                 adj[static_cast<std::size_t>(q)][static_cast<std::size_t>(bv)]);
                }
                adj.erase(adj.begin() + bv);
                for (auto& row : adj) row.erase(row.begin() + bv);
                for (int& l : label) l = l == bv ? bk : (l > bv ? l - 1 : l);
                --u;
            }
        } else {
            out.log.push_back("メッシュが細かすぎるので以下の組み合わせをスキップします");
            for (int j = 0; j < V; ++j)
                out.log.push_back("　" + data.names[static_cast<std::size_t>(j)] + " の分割数：" +
                                  NumberText(d[static_cast<std::size_t>(j)]));
            out.log.push_back("");
        }
        // Advances the odometer, carrying into the next digit. The carry out of the last variable
        // lands in e[V].
        e[0] += 1;
        for (int j = 0; j < V; ++j)
            if (e[static_cast<std::size_t>(j)] >= out.maxdiv[static_cast<std::size_t>(j)]) {
                e[static_cast<std::size_t>(j)] = 0;
                e[static_cast<std::size_t>(j) + 1] += 1;
            }
    }
    // operator[] creates an entry for every region count and subset it meets. Only filled ones
    // stay, so the map sizes can be compared with the fast records.
    for (auto it = out.bySubset.begin(); it != out.bySubset.end();)
        it = it->second.filled ? std::next(it) : out.bySubset.erase(it);
    for (auto it = out.byCount.begin(); it != out.byCount.end();)
        it = it->second.filled ? std::next(it) : out.byCount.erase(it);
    return out;
}

std::string S(double x) { return NumberText(x); }

// The bound at position P of a division, as the report reads.
double RefBound(const std::vector<double>& v, double P, bool lower) {
    // The lower bound is the first value when P is exactly 1; otherwise it is the midpoint of the
    // values at floor(P) and floor(P) + 1, counted from 1. The upper bound is that midpoint until
    // floor(P) reaches nd, where it becomes the last value. The plain sum holds only for values
    // far from the overflow range.
    const int nd = static_cast<int>(v.size());
    const int f = static_cast<int>(std::floor(P));
    if (lower) return P == 1 ? v[0] : (v[static_cast<std::size_t>(f)] + v[static_cast<std::size_t>(f - 1)]) / 2;
    return f < nd ? (v[static_cast<std::size_t>(f)] + v[static_cast<std::size_t>(f - 1)]) / 2
                  : v[static_cast<std::size_t>(nd - 1)];
}

// Writes one line per mesh, with the first variable changing fastest: mesh number, region and its
// mean, figure count and mesh mean, then each variable's lower and upper bound. An empty mesh
// prints the no-region text twice, then zeros. With poly, each mesh also becomes a four-corner
// polygon, and the connectivity block lists the peak regions and the matrix of codes.
void RefSection(const ClusterData& data, const RefResult& ref, const RefRecord& rec, ClusterModel model,
                std::vector<std::string>& L, std::vector<std::string>* poly, bool withConnectivity) {
    const int n = data.n(), V = data.V();
    // Under HitsTrials a figure's value is its rate y / t; otherwise it is y.
    auto value = [&](int i) {
        return model == ClusterModel::HitsTrials
                   ? data.y[static_cast<std::size_t>(i)] / data.t[static_cast<std::size_t>(i)]
                   : data.y[static_cast<std::size_t>(i)];
    };
    std::vector<double> mean(static_cast<std::size_t>(rec.r) + 1);
    for (int l = 1; l <= rec.r; ++l) {
        double sum = 0;
        int c = 0;
        for (int i = 0; i < n; ++i)
            if (rec.labels[static_cast<std::size_t>(i)] == l) {
                sum += value(i);
                ++c;
            }
        mean[static_cast<std::size_t>(l)] = sum / c;
    }
    std::vector<int> e(static_cast<std::size_t>(V), 0);
    int M = 1;
    for (int dj : rec.d) M *= dj;
    for (int m = 1; m <= M; ++m) {
        double sum = 0;
        int count = 0, region = 0;
        for (int i = 0; i < n; ++i) {
            bool in = true;
            for (int j = 0; j < V; ++j)
                in = in && rec.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] ==
                               e[static_cast<std::size_t>(j)] + 1;
            if (!in) continue;
            sum += value(i);
            ++count;
            region = rec.labels[static_cast<std::size_t>(i)];
        }
        std::string line = S(m) + ", ";
        line += count ? S(region) + ", " + S(mean[static_cast<std::size_t>(region)]) + ", " + S(count) + ", " +
                            S(sum / count)
                      : "所属領域なし, 所属領域なし, " + S(0) + ", " + S(0);
        std::vector<double> lo, hi;
        for (int j = 0; j < V; ++j) {
            const std::vector<double>& v = ref.v[static_cast<std::size_t>(j)];
            const double nd = static_cast<double>(v.size()), dd = rec.d[static_cast<std::size_t>(j)];
            lo.push_back(RefBound(v, e[static_cast<std::size_t>(j)] / dd * (nd - 1) + 1, true));
            hi.push_back(RefBound(v, (e[static_cast<std::size_t>(j)] + 1) / dd * (nd - 1) + 1, false));
            line += ", " + S(lo.back()) + ", " + S(hi.back());
        }
        L.push_back(line);
        if (poly) {
            auto P = [](double x) { return NumberPrint(x); };
            // The corners run (lo x, lo y), (lo x, hi y), (hi x, hi y), (hi x, lo y), reading
            // variables 0 and 1, so poly is passed only with coordinates.
            std::string f = P(m) + ", " + (count ? P(region) : "") + ", " +
                            (count ? P(mean[static_cast<std::size_t>(region)]) : "") + ", " + P(count) + ", " +
                            P(count ? sum / count : 0) + ", polygon, " + P(m) + ", 4, " + P(lo[0]) + ", " + P(lo[1]) +
                            ", " + P(lo[0]) + ", " + P(hi[1]) + ", " + P(hi[0]) + ", " + P(hi[1]) + ", " + P(hi[0]) +
                            ", " + P(lo[1]);
            poly->push_back(f);
        }
        for (int j = 0; j < V; ++j) {
            if (++e[static_cast<std::size_t>(j)] < rec.d[static_cast<std::size_t>(j)]) break;
            e[static_cast<std::size_t>(j)] = 0;
        }
    }
    L.push_back("");
    L.push_back("");
    L.push_back("AIC最小の分割パターンでの領域間の連接性行列");
    if (withConnectivity) {
        L.push_back("サンプル数／メッシュ," + S(static_cast<double>(n) / M));
        L.push_back("頂上領域番号, 平均値");
        // A region is a peak when no mergeable neighbour (code 1) has a strictly greater mean.
        // Adjacent regions with equal means are therefore both peaks.
        for (int k = 1; k <= rec.r; ++k) {
            bool top = true;
            for (int l = 1; l <= rec.r; ++l)
                if (rec.codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] == 1 &&
                    mean[static_cast<std::size_t>(l)] > mean[static_cast<std::size_t>(k)])
                    top = false;
            if (top) L.push_back(S(k) + "," + S(mean[static_cast<std::size_t>(k)]));
        }
        L.push_back("");
        std::string h = "    ";
        for (int k = 1; k <= rec.r; ++k) h += ", 領域" + std::to_string(k);
        L.push_back(h);
        // Row l lists codes[c][l] across the columns c, the transpose of the stored order.
        for (int l = 1; l <= rec.r; ++l) {
            std::string row = "領域" + std::to_string(l);
            for (int c = 1; c <= rec.r; ++c)
                row += ", " + S(rec.codes[static_cast<std::size_t>(c)][static_cast<std::size_t>(l)]);
            L.push_back(row);
        }
    }
    L.push_back("連接性=0　結合ずみ");
    L.push_back("連接性=1　空間的関係では結合可能だが従属変数により結合せず");
    L.push_back("連接性=2　空間的関係において結合不可");
}

// Builds the whole expected report in order: the search log, the heading, file, dependent, and
// independents with their maxdiv, then the rule line and the AIC table. Next comes the overall
// best's mesh section, or only its headings and legend when there is none, then one section per
// subset mask. poly receives the polygon file when coordinates are on.
std::vector<std::string> ReferenceReport(const ClusterData& data, const RefResult& ref, const ClusterReportContext& c,
                                         std::vector<std::string>& poly) {
    std::vector<std::string> L = ref.log;
    for (const char* s : {" ", " ", "－－－－－－－－－－", "領域のクラスター分析", "－－－－－－－－－－", " "})
        L.push_back(s);
    L.push_back("ファイル名：　" + c.fileName);
    L.push_back("従属変数： " + c.dependent);
    L.push_back("独立変数： 変数名，最大区切数（空間解像度）");
    for (int j = 0; j < data.V(); ++j)
        L.push_back("　" + data.names[static_cast<std::size_t>(j)] + ", " + S(ref.maxdiv[static_cast<std::size_t>(j)]));
    L.push_back(c.rule == MergeRule::Edge ? "辺で接する場合のみ結合" : "辺と点で接する場合に結合");
    for (const char* s : {" ", " ", "＜全ての変数の組み合わせの中からの探索＞", " ",
                          "この空間解像度での最適な領域数を探索（AIC最小のもの）", "領域数, -2対数尤度, AIC "})
        L.push_back(s);
    // The table runs from one region upward and stops at the first count without a record, even if
    // larger counts have one.
    for (long long r = 1; r <= ref.C && ref.byCount.count(r); ++r) {
        const double G = ref.byCount.at(r).G;
        L.push_back(" " + S(static_cast<double>(r)) + ", " + S(-2 * G) + ", " + S(2.0 * r - 2.0 * G));
    }
    const std::string mesh = "メッシュ番号, 所属領域, 領域内確率・平均, メッシュ内サンプル数, メッシュ内確率・平均";
    std::string named = mesh;
    for (const std::string& nm : data.names) named += ", min_" + nm + ", max_" + nm;
    L.push_back(" ");
    L.push_back("AIC最小の分割パターンでのメッシュの情報");
    // With coordinates, the bound columns use fixed X and Y names; otherwise they use the variable
    // names.
    L.push_back(c.coordinates ? mesh + ", min_X, max_X, min_Y, max_Y" : named);
    poly.clear();
    if (c.coordinates) {
        poly = {"vector", "グループ化： " + c.fileName,
                mesh + ", type$, name$, NodeNum, x1, y1, x2, y2, x3, y3, x4, y4"};
    }
    if (ref.overall.filled) {
        RefSection(data, ref, ref.overall, c.model, L, c.coordinates ? &poly : nullptr, true);
    } else {
        L.push_back("");
        L.push_back("");
        L.push_back("AIC最小の分割パターンでの領域間の連接性行列");
        L.push_back("連接性=0　結合ずみ");
        L.push_back("連接性=1　空間的関係では結合可能だが従属変数により結合せず");
        L.push_back("連接性=2　空間的関係において結合不可");
    }
    L.push_back("");
    L.push_back("");
    // Subset sections also stop at the first missing mask: with masks 1, 2 and 4, only 1 and 2 are
    // written.
    for (long long B = 1; B <= (1LL << data.V()) && ref.bySubset.count(B); ++B) {
        const RefRecord& rec = ref.bySubset.at(B);
        L.push_back("＜変数の組み合わせごとの最適分割＞");
        for (int j = 0; j < data.V(); ++j)
            if (B & (1LL << j)) L.push_back("　変数「" + data.names[static_cast<std::size_t>(j)] + "」　を使用");
        L.push_back("-2対数尤度：" + S(-2 * rec.G));
        L.push_back("ＡＩＣ：" + S(rec.aic));
        L.push_back("領域数：" + S(rec.r));
        L.push_back("AIC最小の分割パターンでのメッシュの情報");
        L.push_back(named);
        RefSection(data, ref, rec, c.model, L, nullptr, true);
        L.push_back("");
        L.push_back("");
        L.push_back("");
    }
    return L;
}

struct RandomCase {
    ClusterModel model;
    MergeRule rule;
    int V;
    bool coordinates;
};

// Grid variables take 0 to 9 in steps of 1.5, so figures share ranks and meshes; continuous ones
// run from 0 to 100 with one decimal. The dependent follows the first variable. Under Binary, hits
// come with chance .8 above 4 and .25 otherwise; under Normal, y is 2 * east plus noise, rounded
// to two decimals.
ClusterData RandomData(std::mt19937& gen, const RandomCase& c, int n) {
    ClusterData d;
    std::uniform_int_distribution<int> grid(0, 6);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int j = 0; j < c.V; ++j) {
        d.names.push_back(c.coordinates ? (j == 0 ? "x1" : "y1") : "v" + std::to_string(j + 1));
        std::vector<double> x;
        // Some variables take few values, so that figures share meshes and
        // ranks; one in three is continuous.
        const bool few = (j + n) % 3 != 0;
        for (int i = 0; i < n; ++i) x.push_back(few ? grid(gen) * 1.5 : std::round(unit(gen) * 1000) / 10);
        d.x.push_back(x);
    }
    for (int i = 0; i < n; ++i) {
        const double east = d.x[0][static_cast<std::size_t>(i)];
        switch (c.model) {
            case ClusterModel::Binary: d.y.push_back(unit(gen) < (east > 4 ? .8 : .25) ? 1 : 0); break;
            case ClusterModel::Normal: d.y.push_back(std::round((east * 2 + unit(gen) * 10) * 100) / 100); break;
            case ClusterModel::HitsTrials: {
                // t is 1 to 6, and y = floor(unit * (t + 1)) lies in 0 to t, so hits never exceed
                // trials.
                const double t = 1 + static_cast<int>(unit(gen) * 6);
                d.t.push_back(t);
                d.y.push_back(std::floor(unit(gen) * (t + 1)));
                break;
            }
        }
    }
    return d;
}

// Runs the search and its report on `data` and holds records, labels, report
// lines, the polygon file and the region variables to the reference. A set in
// which two candidates come within 1e-12 of each other without being equal
// is passed over (false): the two searches would have to decide between them
// alike.
bool SameAsReference(const ClusterData& data, const ClusterSettings& s, bool coordinates) {
    const RefResult ref = ReferenceSearch(data, s);
    if (ref.nearTie) return false;
    // The lambda is called at once because gtest's fatal ASSERT macros return from the enclosing
    // function and need one that returns void. The outer function can still return true.
    [&] {
        ClusterReportContext ctx;
        ctx.fileName = "data.csv";
        ctx.dependent = "y";
        ctx.coordinates = coordinates;
        ctx.rule = s.rule;
        ctx.model = s.model;
        const ClusterRunResult run = ClusterRun(data, s, ctx, Feedback());
        // ClusterRun must fail exactly when the reference met a no-degrees candidate.
        ASSERT_EQ(ref.stopped, !run);
        if (ref.stopped) return;
        ASSERT_EQ(run.C, ref.C);

        // Records: region counts with their likelihoods and labels.
        for (long long r = 1; r <= ref.C; ++r) {
            // Every region count up to C must have a record in both searches or in neither, with
            // the same G, pattern, labels and cells.
            const RegionCountRecord* mine = run.records.count(r);
            ASSERT_EQ(mine != nullptr, ref.byCount.count(r) == 1) << r;
            if (!mine) continue;
            const RefRecord& want = ref.byCount.at(r);
            EXPECT_EQ(mine->G, want.G) << r;
            EXPECT_EQ(mine->partition.pattern->d, want.d) << r;
            for (int i = 0; i < data.n(); ++i) {
                ASSERT_EQ(mine->partition.label(i), want.labels[static_cast<std::size_t>(i)]) << r << " " << i;
                for (int j = 0; j < data.V(); ++j)
                    ASSERT_EQ(mine->partition.pattern->cell(i, j),
                              want.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
            }
        }
        // AIC records must match in G, AIC, pattern, labels and every merge code. An unfilled
        // reference only needs an unfilled match.
        auto sameAic = [&](const AicRecord& mine, const RefRecord& want) {
            ASSERT_EQ(mine.filled, want.filled);
            if (!want.filled) return;
            EXPECT_EQ(mine.G, want.G);
            EXPECT_EQ(mine.aic, want.aic);
            EXPECT_EQ(mine.partition.pattern->d, want.d);
            ASSERT_EQ(mine.r, want.r);
            for (int i = 0; i < data.n(); ++i)
                ASSERT_EQ(mine.partition.label(i), want.labels[static_cast<std::size_t>(i)]);
            for (int a = 1; a <= want.r; ++a)
                for (int b = 1; b <= want.r; ++b)
                    ASSERT_EQ(mine.code(a, b), want.codes[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
        };
        sameAic(run.records.overall, ref.overall);
        ASSERT_EQ(run.records.bySubset.size(), ref.bySubset.size());
        for (const auto& [B, want] : ref.bySubset) {
            const AicRecord* mine = run.records.subset(static_cast<std::uint64_t>(B));
            ASSERT_NE(mine, nullptr) << B;
            sameAic(*mine, want);
        }

        // The report, line by line, and the polygon file.
        std::vector<std::string> poly;
        const std::vector<std::string> want = ReferenceReport(data, ref, ctx, poly);
        ASSERT_EQ(run.log.size(), want.size());
        // Lines are compared one by one, so a failure names the first line that differs.
        for (std::size_t l = 0; l < want.size(); ++l) ASSERT_EQ(run.log[l], want[l]) << "line " << l;
        EXPECT_EQ(run.polygon, poly);

        // The region variables.
        VectorData file;
        // A point file with one attribute, keep, and figure i at node (i - 1, i - 1).
        // WithRegionVariables returns a new file and leaves read unchanged.
        VectorSize vs;
        vs.valn = 1;
        vs.objn = data.n();
        vs.maxline = 5;
        file.dimension(vs);
        for (int i = 0; i < data.n(); ++i) {
            file.addFigure("point", "p" + std::to_string(i + 1));
            file.setVal(i + 1, 1, "a");
            file.addPart("");
            file.addNode(i, i);
        }
        file.setHeader(VectorData::StandardHeader({"keep"}, 5), 1);
        const VectorData read = file;
        file = WithRegionVariables(read, run.records, run.C);
        EXPECT_EQ(read.valn(), 1);
        ASSERT_EQ(file.valn(), 1 + run.C);
        EXPECT_EQ(file.valname(1), "keep");
        // The names past valn continue with type$, so the C region columns sit between keep and
        // it.
        EXPECT_EQ(file.valname(static_cast<int>(run.C) + 2), "type$");
        for (long long r = 1; r <= run.C; ++r) {
            EXPECT_EQ(file.valname(static_cast<int>(r) + 1), "領域数" + std::to_string(r));
            for (int i = 0; i < data.n(); ++i) {
                const std::string v(file.val(i + 1, static_cast<int>(r) + 1));
                const auto it = ref.byCount.find(r);
                // A region count without a record gives 0 for every figure; otherwise each figure
                // gets its label.
                EXPECT_EQ(v, S(it == ref.byCount.end() ? 0 : it->second.labels[static_cast<std::size_t>(i)]));
            }
        }
        // Figure 3's attribute and node are carried over; its node is (2, 2).
        EXPECT_EQ(file.val(3, 1), "a");
        EXPECT_EQ(file.nodex(3, 1, 1), 2);
    }();
    return true;
}

// The fast search and its report against the reference, on random sets of
// 20 to 60 figures, for every model and rule.
TEST(ClusterReference, SameRecordsLabelsAndReport) {
    // A fixed seed makes the sets repeatable. 2 rules x 8 rounds give 16 sets per model, and at
    // least 6 of them must be free of near ties.
    std::mt19937 gen(20240501);
    std::uniform_int_distribution<int> size(20, 60);
    int compared[3] = {0, 0, 0};
    for (ClusterModel model : {ClusterModel::Binary, ClusterModel::Normal, ClusterModel::HitsTrials})
        for (MergeRule rule : {MergeRule::Edge, MergeRule::Corner})
            for (int round = 0; round < 8; ++round) {
                // V cycles through 1, 2 and 3, and coordinates come only with V = 2, since the
                // polygon corners read two variables.
                const RandomCase c{model, rule, 1 + round % 3, round % 3 == 1};
                const ClusterData data = RandomData(gen, c, size(gen));
                ClusterSettings s;
                s.model = model;
                s.rule = rule;
                // L runs from 2 to 5, and S alternates between 2 and 1.5, so some patterns are
                // skipped.
                s.L = 2 + round % 4;
                s.S = round % 2 ? 1.5 : 2;
                SCOPED_TRACE("model " + std::to_string(static_cast<int>(model)) + " rule " +
                             std::to_string(static_cast<int>(rule)) + " round " + std::to_string(round));
                if (SameAsReference(data, s, c.coordinates)) ++compared[static_cast<int>(model)];
            }
    // Every model is compared on several sets; the test means nothing otherwise.
    for (int model = 0; model < 3; ++model) EXPECT_GE(compared[model], 6) << model;
}

// Larger sets, where most candidates of a step are never evaluated: the
// same choices as the reference, which evaluates every one. (Sets of 0/1
// data this large nearly always hold candidates within 1e-12 of each other;
// the benchmark holds them to a python search of its own.)
TEST(ClusterReference, LargerSets) {
    struct Case {
        ClusterModel model;
        int n, L;
    };
    for (const Case& c : {Case{ClusterModel::Normal, 219, 6}, Case{ClusterModel::HitsTrials, 111, 5}}) {
        std::mt19937 gen(7 + c.n);
        bool compared = false;
        // Makes up to 12 attempts, alternating the rules, until one set is free of near ties.
        for (int attempt = 0; attempt < 12 && !compared; ++attempt) {
            const RandomCase rc{c.model, attempt % 2 ? MergeRule::Corner : MergeRule::Edge, 2, true};
            ClusterData data = RandomData(gen, rc, c.n);
            ClusterSettings s;
            s.model = c.model;
            s.rule = rc.rule;
            s.L = c.L;
            SCOPED_TRACE("model " + std::to_string(static_cast<int>(c.model)) + " attempt " + std::to_string(attempt));
            compared = SameAsReference(data, s, true);
        }
        EXPECT_TRUE(compared) << static_cast<int>(c.model);
    }
}

// ------------------------------------------------------------ the report

ClusterPartition PartitionOf(std::vector<int> d, std::vector<std::vector<int>> cells, std::vector<int> labels) {
    // Builds a partition by hand: cells flattened figure by figure, region0 numbering each figure
    // 0 to n - 1, regions0 set to the figure count, and the given labels.
    auto p = std::make_shared<ClusterPattern>();
    p->d = d;
    for (const auto& c : cells) p->cells.insert(p->cells.end(), c.begin(), c.end());
    for (std::size_t i = 0; i < labels.size(); ++i) p->region0.push_back(static_cast<int>(i));
    p->regions0 = static_cast<int>(labels.size());
    ClusterPartition part;
    part.pattern = p;
    part.labels = labels;
    return part;
}

// Subsets 1 and 2 are reported, 3 has no record, so 4 is not; a region count
// without a record ends the AIC table; two adjacent regions with equal means
// are both peaks.
TEST(ClusterReport, SectionsEndAtTheFirstGap) {
    ClusterData data;
    data.names = {"a", "b", "c"};
    data.x = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    data.y = {4, 4, 1};
    std::vector<ClusterAxis> axes = RankAxes(data, 3);
    ClusterRecords rec;
    // byCount gets slots 0 to 2, and only count 1 is filled, so the AIC table ends after that
    // line.
    rec.byCount.resize(3);
    // G = -5 gives -2G = 10 and AIC = 2 * 1 + 10 = 12, the expected table line.
    rec.byCount[1] = {true, -5, PartitionOf({3, 1, 1}, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, {1, 1, 1})};
    AicRecord two;
    two.filled = true;
    two.G = -3;
    two.aic = 10;
    two.r = 3;
    two.partition = PartitionOf({3, 1, 1}, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}}, {1, 2, 3});
    // The 3 x 3 codes by rows: regions 1 and 2 are mergeable (1), as are 2 and 3, while 1 and 3
    // cannot merge (2).
    two.codes = {0, 1, 2, 1, 0, 1, 2, 1, 0};
    rec.overall = two;
    rec.bySubset[1] = two;
    rec.bySubset[2] = two;
    rec.bySubset[4] = two;
    ClusterReportContext ctx;
    ctx.fileName = "f.csv";
    ctx.dependent = "y";
    ctx.coordinates = false;
    // C = 27: three variables, each with three distinct values and capped at 3.
    ctx.C = 27;
    const ClusterReport report = ClusterReportOf(data, axes, rec, ctx);
    const std::vector<std::string>& L = report.lines;
    EXPECT_EQ(std::count(L.begin(), L.end(), "＜変数の組み合わせごとの最適分割＞"), 2);
    EXPECT_EQ(std::count(L.begin(), L.end(), "　変数「c」　を使用"), 0);
    auto table = std::find(L.begin(), L.end(), "領域数, -2対数尤度, AIC ");
    ASSERT_NE(table, L.end());
    EXPECT_EQ(*(table + 1), "  1,  10,  12");
    EXPECT_EQ(*(table + 2), " ");
    // Regions 1 and 2 (mean 4) touch and both are peaks; 3 (mean 1) is not.
    auto peaks = std::find(L.begin(), L.end(), "頂上領域番号, 平均値");
    ASSERT_NE(peaks, L.end());
    EXPECT_EQ(*(peaks + 1), " 1, 4");
    EXPECT_EQ(*(peaks + 2), " 2, 4");
    EXPECT_EQ(*(peaks + 3), "");
    EXPECT_EQ(*(peaks + 4), "    , 領域1, 領域2, 領域3");
    EXPECT_EQ(*(peaks + 5), "領域1,  0,  1,  2");
    EXPECT_TRUE(report.polygon.empty());
}

// An empty mesh in the table and in "ClusterPolygon.csv".
TEST(ClusterReport, EmptyMeshLines) {
    ClusterData data;
    data.names = {"x1", "y1"};
    data.x = {{0, 0, 10}, {0, 0, 10}};
    data.y = {1, 0, 1};
    std::vector<ClusterAxis> axes = RankAxes(data, 2);
    ClusterRecords rec;
    AicRecord best;
    best.filled = true;
    best.G = -1;
    best.aic = 6;
    best.r = 2;
    best.partition = PartitionOf({2, 2}, {{1, 1}, {1, 1}, {2, 2}}, {1, 1, 2});
    best.codes = {0, 2, 2, 0};
    rec.overall = best;
    ClusterReportContext ctx;
    ctx.fileName = "p.csv";
    ctx.coordinates = true;
    const ClusterReport report = ClusterReportOf(data, axes, rec, ctx);
    // Three header lines plus one line per mesh of the 2 x 2 pattern.
    ASSERT_EQ(report.polygon.size(), 7u);
    EXPECT_EQ(report.polygon[1], "グループ化： p.csv");
    // Mesh 1 holds figures 1 and 2 (y 1 and 0): region 1, mean .5, two figures. x and y both run
    // from 0 to 5, where 5 is the midpoint of the two values 0 and 10.
    EXPECT_EQ(report.polygon[3], " 1 ,  1 ,  .5 ,  2 ,  .5 , polygon,  1 , 4,  0 ,  0 ,  0 ,  5 ,  5 ,  5 ,  5 ,  0 ");
    // Mesh 2, next along x, is empty: blank region and mean, zero count and zero mean, with x from
    // 5 to 10 and y from 0 to 5.
    EXPECT_EQ(report.polygon[4], " 2 , , ,  0 ,  0 , polygon,  2 , 4,  5 ,  0 ,  5 ,  5 ,  10 ,  5 ,  10 ,  0 ");
    auto head = std::find(
        report.lines.begin(), report.lines.end(),
        "メッシュ番号, 所属領域, 領域内確率・平均, メッシュ内サンプル数, メッシュ内確率・平均, min_X, max_X, min_Y, max_Y");
    ASSERT_NE(head, report.lines.end());
    // head + 1 is mesh 1, so head + 2 is the empty mesh 2 in the report's text form.
    EXPECT_EQ(*(head + 2), " 2, 所属領域なし, 所属領域なし,  0,  0,  5,  10,  0,  5");
    // Mesh 4 holds figure 3 alone: region 2, with mean 1.
    EXPECT_EQ(*(head + 4), " 4,  2,  1,  1,  1,  5,  10,  5,  10");
}

// Without any record the first section keeps its headings and legend and the
// polygon file its three lines.
TEST(ClusterReport, NoRecordAtAll) {
    ClusterData data;
    data.names = {"x1", "y1"};
    data.x = {{1, 1}, {1, 1}};
    data.y = {1, 0};
    ClusterReportContext ctx;
    ctx.fileName = "p.csv";
    ctx.C = 1;
    // C = 1 because both variables are constant, leaving one pattern.
    const ClusterReport report = ClusterReportOf(data, RankAxes(data, 4), ClusterRecords{}, ctx);
    EXPECT_EQ(report.polygon.size(), 3u);
    // The last ten lines: the mesh heading and column names, two blanks, the matrix heading and
    // the legend, then the two trailing blanks.
    const std::vector<std::string> tail(report.lines.end() - 10, report.lines.end());
    EXPECT_EQ(
        tail,
        (std::vector<std::string>{
            "AIC最小の分割パターンでのメッシュの情報",
            "メッシュ番号, 所属領域, 領域内確率・平均, メッシュ内サンプル数, メッシュ内確率・平均, min_X, max_X, min_Y, max_Y",
            "", "", "AIC最小の分割パターンでの領域間の連接性行列", "連接性=0　結合ずみ",
            "連接性=1　空間的関係では結合可能だが従属変数により結合せず", "連接性=2　空間的関係において結合不可", "",
            ""}));
}

// ------------------------------------------------------------ the inputs

VectorData Points(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows) {
    // Builds point figures whose attributes are set in the order of names and whose node for row i
    // is (i, 10 - i); these nodes are the source of the coordinate variables.
    VectorData d;
    VectorSize vs;
    vs.valn = static_cast<int>(names.size());
    vs.objn = static_cast<int>(rows.size());
    vs.maxline = 5;
    d.dimension(vs);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int j = d.addFigure("point", "p" + std::to_string(i + 1));
        for (std::size_t k = 0; k < rows[i].size(); ++k) d.setVal(j, static_cast<int>(k) + 1, rows[i][k]);
        d.addPart("");
        d.addNode(static_cast<double>(i), 10.0 - static_cast<double>(i));
    }
    d.setHeader(VectorData::StandardHeader(names, 5), static_cast<int>(names.size()));
    return d;
}

TEST(ClusterInput, Refusals) {
    // y appears twice. The first y has null at p2, while the last holds 0, 1, 1, so the column
    // that is read decides the trials cases below.
    const VectorData d =
        Points({"y", "t", "a", "y"}, {{"1", "2", "5", "0"}, {"null", "0", "6", "1"}, {"1", "3", "x", "1"}});
    struct Case {
        ClusterChoice choice;
        std::string message;  // "" for a run that passes
    };
    auto choose = [](bool coordinates, std::vector<std::string> ind, std::string dep, std::string trials,
                     ClusterModel m) {
        ClusterChoice c;
        c.coordinates = coordinates;
        c.independents = std::move(ind);
        c.dependent = std::move(dep);
        c.trials = std::move(trials);
        c.model = m;
        return c;
    };
    const std::vector<Case> cases = {
        // The last "y" counts: 0, 1, 1.
        {choose(true, {}, "y", "", ClusterModel::Binary), ""},
        {choose(true, {}, "z", "", ClusterModel::Binary), "従属変数名が正しくありません"},
        {choose(true, {}, "y", "u", ClusterModel::HitsTrials), "従属変数試行数変数名が正しくありません"},
        // An empty choice says which box to fill and how.
        {choose(false, {}, "y", "", ClusterModel::Binary),
         "独立変数を選んでください（変数リストで選んで「独立変数（必須）」の「→」を押します）"},
        {choose(true, {}, "", "", ClusterModel::Binary),
         "従属変数を選んでください（変数リストで選んで「従属変数（必須）」の「→」を押します）"},
        // A box of blanks only shows nothing: it is empty too.
        {choose(true, {}, " ", "", ClusterModel::Binary),
         "従属変数を選んでください（変数リストで選んで「従属変数（必須）」の「→」を押します）"},
        {choose(true, {}, "y", "\xE3\x80\x80", ClusterModel::HitsTrials),
         "試行回数の変数を選んでください（変数リストで選んで「試行回数」の「→」を押します）"},
        {choose(true, {}, "y", "", ClusterModel::HitsTrials),
         "試行回数の変数を選んでください（変数リストで選んで「試行回数」の「→」を押します）"},
        {choose(false, {"a"}, "y", "", ClusterModel::Normal),
         "変数 a の値が数値ではありません： 3 番目の図形 p3 の値 x"},
        {choose(false, {"t"}, "a", "", ClusterModel::Normal),
         "変数 a の値が数値ではありません： 3 番目の図形 p3 の値 x"},
        {choose(true, {}, "y", "t", ClusterModel::HitsTrials), "試行回数が0です： 2 番目の図形 p2"},
        {choose(true, {}, "t", "y", ClusterModel::HitsTrials), "試行回数が0です： 1 番目の図形 p1"},
    };
    for (const Case& c : cases) {
        ClusterColumns cols;
        ClusterData data;
        RunStatus r = ClusterFindColumns(d, c.choice, cols);
        // Gathering runs only when the columns were found, so each case's message comes from the
        // first step that refuses.
        if (r) r = ClusterGather(d, c.choice, cols, data);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(static_cast<bool>(r), c.message.empty()) << c.message;
    }
    // A missing value names the figure too.
    const VectorData m = Points({"y"}, {{"1"}, {"null"}});
    ClusterChoice c;
    ClusterColumns cols;
    ClusterData data;
    c.dependent = "y";
    ASSERT_TRUE(ClusterFindColumns(m, c, cols));
    EXPECT_EQ(ClusterGather(m, c, cols, data).message, "変数 y の値が数値ではありません： 2 番目の図形 p2 の値 null");
    // An independent name that is no attribute stops with a message naming it.
    c.coordinates = false;
    c.independents = {"x1"};
    RunStatus unknown = ClusterFindColumns(m, c, cols);
    EXPECT_FALSE(unknown);
    EXPECT_EQ(unknown.message,
              "独立変数 x1 は読み込んだファイルの属性変数にありません．変数リストから選び直してください");
}

TEST(ClusterInput, CountsUnderHitsAndTrials) {
    struct Case {
        std::string hits, trials, message;
    };
    // Hits above trials, or a negative count, refuse the figure. 3000000000 trials make the total
    // too large, while fractional counts of 1.5 in 2.5 pass.
    for (const Case& c :
         {Case{"3", "2",
               "当り回数と試行回数が正しくありません（負の値か，当り回数が試行回数を超えています）： 1 番目の図形 p1"},
          Case{"-1", "2",
               "当り回数と試行回数が正しくありません（負の値か，当り回数が試行回数を超えています）： 1 番目の図形 p1"},
          Case{"1", "3000000000", "試行回数の合計が大きすぎます"}, Case{"1.5", "2.5", ""}}) {
        const VectorData d = Points({"h", "t"}, {{c.hits, c.trials}, {"0", "1"}});
        ClusterChoice choice;
        choice.dependent = "h";
        choice.trials = "t";
        choice.model = ClusterModel::HitsTrials;
        ClusterColumns cols;
        ClusterData data;
        ASSERT_TRUE(ClusterFindColumns(d, choice, cols));
        EXPECT_EQ(ClusterGather(d, choice, cols, data).message, c.message);
    }
}

TEST(ClusterInput, CoordinatesAndLargeValues) {
    const VectorData d = Points({"y", "big"}, {{"1", "1"}, {"0", "1E+30"}});
    EXPECT_EQ(CoordinateNames(d), (std::vector<std::string>{"x1", "y1"}));
    ClusterChoice c;
    c.dependent = "y";
    ClusterColumns cols;
    ClusterData data;
    ASSERT_TRUE(ClusterFindColumns(d, c, cols));
    ASSERT_TRUE(ClusterGather(d, c, cols, data));
    // x1 and y1 come from the nodes (i, 10 - i) set by Points: {0, 1} and {10, 9}.
    EXPECT_EQ(data.x, (std::vector<std::vector<double>>{{0, 1}, {10, 9}}));
    c.coordinates = false;
    c.independents = {"big"};
    ASSERT_TRUE(ClusterFindColumns(d, c, cols));
    // 1E+30 in big is refused as an independent, and the message names figure 2.
    EXPECT_EQ(ClusterGather(d, c, cols, data).message,
              "独立変数 big の値が大きすぎます（1E+30 以上）： 2 番目の図形 p2");
}

TEST(ClusterRun, RefusesTooManyPatterns) {
    ClusterData d;
    // 8 variables of 10 values: 8^8 patterns.
    for (int j = 0; j < 8; ++j) {
        d.names.push_back("v" + std::to_string(j));
        std::vector<double> x;
        // (i * 3 + j) % 10 runs through all ten values for each j. Every variable therefore has 10
        // distinct values and a maxdiv of 8 under L = 8.
        for (int i = 0; i < 10; ++i) x.push_back((i * 3 + j) % 10);
        d.x.push_back(x);
    }
    d.y.assign(10, 1);
    ClusterSettings s;
    s.L = 8;
    // 8^8 = 16777216 patterns are refused with a message before any search.
    const ClusterRunResult r = ClusterRun(d, s, {}, Feedback());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "分割数の組み合わせが多すぎます．各変数の最大分割数か独立変数の数を減らしてください");
}

}  // namespace
}  // namespace tv
