/*
 * Tests the region-score steps along the path the code takes: a ValueTable of years and keywords
 * becomes PairCodes, then species agreement, then target weights that may be rescaled, then a
 * weighted order matrix between kept regions. That matrix is checked for connectivity, has its
 * gaps filled, and is reduced to scores and a rank order. Each stage is fed small tables whose
 * expected numbers can be traced by hand, except the order matrix, which is matched against a
 * direct restatement of its definition on random tables.
 */
#include "invasion/region_scores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/binomial.h"
#include "core/numform.h"
#include "tests/invasion/invasion_fixtures.h"

namespace tv {
namespace {

using testdata::Table;

TEST(SpeciesWeights, AgainstTheTarget) {
    // Target species 1 compares (1,2), (1,3), (2,3); species 2 agrees on two
    // of them, species 3 on none, species 4 compares none of them.
    const ValueTable t = Table(
        {{"1990", "1980", "2000", "不明"}, {"1995", "1985", "1990", "不明"}, {"2000", "1982", "1980", "1999"}}, 1);
    const SpeciesAgreement a = AgreementOf(PairCodes(t));
    ASSERT_EQ(a.validPairs(1, 2), 3);
    ASSERT_EQ(a.sameOrderPairs(1, 2), 2);
    ASSERT_EQ(a.sameOrderPairs(1, 3), 0);
    ASSERT_EQ(a.validPairs(1, 4), 0);
    struct Case {
        double x, y;
        std::vector<double> w;
    };
    // The cases fit weight = (agreeing/compared)^x × compared^y. For x = 1, y = 2, species 2 gets
    // 2/3 × 3^2 = 6. The target itself and species 4 (nothing compared) stay 0 in every case.
    const Case cases[] = {
        {6.65, 0, {0, std::pow(2.0 / 3, 6.65), 0, 0}},
        {0, 0, {0, 1, 1, 0}},  // 0^0 = 1, but no pairs weigh 0
        {1, 2, {0, 2.0 / 3 * 9, 0, 0}},
    };
    // EXPECT_EQ on doubles: each weight must equal the pow expression bit for bit.
    for (const Case& c : cases) EXPECT_EQ(TargetWeights(a, 1, c.x, c.y), c.w) << c.x << " " << c.y;
}

TEST(SpeciesWeights, ScaledWhereTheyLeaveTheDoubles) {
    // Target 1 over four regions (six pairs); species 2 the exact reverse
    // (h = 0), species 3 the same order (h = 6), species 4 one pair reversed
    // (h = 5).
    const ValueTable t = Table({{"1990", "2005", "1990", "1990"},
                                {"1995", "2000", "1995", "1995"},
                                {"2000", "1995", "2000", "2005"},
                                {"2005", "1990", "2005", "2000"}});
    const SpeciesAgreement a = AgreementOf(PairCodes(t));
    ASSERT_EQ(a.validPairs(1, 2), 6);
    ASSERT_EQ(a.sameOrderPairs(1, 2), 0);
    ASSERT_EQ(a.sameOrderPairs(1, 3), 6);
    ASSERT_EQ(a.sameOrderPairs(1, 4), 5);
    struct Case {
        double x, y;
        int infinite;
        bool relative;
        std::vector<double> w;  // after scaling
    };
    // Every species compares the same 6 pairs with the target, so 6^y is the factor that drives
    // the weights out of range.
    const double lg6 = std::log10(6.0);
    const Case cases[] = {
        // As they are: no weight leaves the doubles.
        {6.65, 0, 0, false, {0, 0, 1, std::pow(5.0 / 6, 6.65)}},
        {400, 0, 0, false, {0, 0, 1, std::pow(5.0 / 6, 400)}},
        {1, 2, 0, false, {0, 0, 36, 5.0 / 6 * 36}},
        // 0^-1: the reversed species would weigh infinitely.
        {-1, 0, 2, false, {}},
        {-0.5, 3, 2, false, {}},
        // 6^400 overflows (and 0 x Inf is NaN), 6^-500 underflows, 6^-400
        // is below the normal doubles: relative to the largest.
        {1, 400, 0, true, {0, 0, 1, 5.0 / 6}},
        {1, -500, 0, true, {0, 0, 1, 5.0 / 6}},
        {1, -400, 0, true, {0, 0, 1, 5.0 / 6}},
        {0, 400, 0, true, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<double> w = TargetWeights(a, 1, c.x, c.y);
        const std::vector<double> before = w;
        const WeightScaling r = ScaleTargetWeights(a, 1, c.x, c.y, w);
        EXPECT_EQ(r.infinite, c.infinite) << c.x << " " << c.y;
        EXPECT_EQ(r.relative, c.relative) << c.x << " " << c.y;
        // An unscaled result must leave the weights exactly as TargetWeights gave them. The listed
        // values are checked only when no weight is infinite.
        if (!c.relative) {
            EXPECT_EQ(w, before) << c.x << " " << c.y;
            if (c.infinite == 0) {
                EXPECT_EQ(w, c.w) << c.x << " " << c.y;
            }
            continue;
        }
        // Relative weights are divided by the largest (species 3, h = 6), so species 4 becomes
        // (5/6)^1 whatever y is. Tolerances absorb the division.
        ASSERT_EQ(w.size(), c.w.size());
        for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], c.w[k], 1e-12) << c.x << " " << c.y << " " << k;
        // The largest weight is reported as a base-10 exponent, y × log10(6), so the scale dropped
        // is still known.
        EXPECT_NEAR(r.log10Largest, c.y * lg6, 1e-9) << c.x << " " << c.y;
    }
}

TEST(SpeciesWeights, ReproducibilityGrowsWithComparedPairsAndIsZeroWithout) {
    const ValueTable t =
        Table({{"1990", "1980", "不明"}, {"1995", "1985", "不明"}, {"2000", "1970", "分布"}, {"不明", "1999", "分布"}});
    const SpeciesAgreement a = AgreementOf(PairCodes(t));
    ASSERT_EQ(a.validPairs(1, 1), 3);
    ASSERT_EQ(a.validPairs(2, 2), 6);
    const double w1 = ReproducibilityWeight(a, 1), w2 = ReproducibilityWeight(a, 2);
    double r = 0;
    // BinomOverlap returns its value through r. Species 1's weight must equal it for three
    // compared pairs.
    BinomOverlap(3, 3, 3, 3, r);
    EXPECT_EQ(w1, r);
    EXPECT_GT(w2, w1);
    EXPECT_EQ(ReproducibilityWeight(a, 3), 0);
}

TEST(SpeciesWeights, ShareTextInTenths) {
    EXPECT_EQ(WeightShareText(1, 3), " 33.3 %");
    EXPECT_EQ(WeightShareText(2, 3), " 66.7 %");
    // A whole share is printed without a decimal: " 100 %", not " 100.0 %".
    EXPECT_EQ(WeightShareText(3, 3), " 100 %");
    EXPECT_EQ(WeightShareText(1, 8), " 12.5 %");  // 125 tenths: no rounding needed
    EXPECT_EQ(WeightShareText(1, 16), " 6.2 %");  // 62.5 tenths to the even 62
}

// OrderMatrix by its definition: over every ordered pair and the species in
// order, the codes greater than 0 weighted.
RegionMatrix MatrixByDefinition(const PairCodes& codes, const std::vector<double>& w, const std::vector<int>& kept) {
    RegionMatrix m;
    m.n = static_cast<int>(kept.size());
    // Square n × n cells for the kept regions, indexed 1..n through cell(a, b); total mirrors
    // value.
    m.value.assign(static_cast<std::size_t>(m.n * m.n), 0.0);
    m.total = m.value;
    for (int a = 1; a <= m.n; ++a)
        for (int b = 1; b <= m.n; ++b) {
            double sum = 0, total = 0;
            for (int k = 1; k <= codes.species(); ++k) {
                const int c =
                    codes.code(k, kept[static_cast<std::size_t>(a - 1)], kept[static_cast<std::size_t>(b - 1)]);
                // Only codes above 0 are comparisons. Uncompared pairs add to neither the weighted
                // sum nor the weight total.
                if (c > 0) {
                    sum += c * w[static_cast<std::size_t>(k - 1)];
                    total += w[static_cast<std::size_t>(k - 1)];
                }
            }
            m.total[m.cell(a, b)] = total;
            // A cell no weighted species compares holds 0 with total 0.
            m.value[m.cell(a, b)] = total > 0 ? sum / total : 0;
        }
    return m;
}

// Fixed seed 11 makes the tables repeatable. About a third of the cells get a keyword, the rest
// years 1980 to 1987. The match must be exact, so BuildOrderMatrix has to add the species in the
// same order as the definition.
TEST(OrderMatrix, EqualsTheDefinitionToTheBit) {
    std::mt19937 rng(11);
    const char* keywords[] = {"分布", "未分布", "不明"};
    for (int n : {2, 3, 9, 40}) {
        const int s = 7;
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(n));
        for (auto& row : rows)
            for (int k = 0; k < s; ++k) {
                const int r = static_cast<int>(rng() % 10);
                row.push_back(r < 3 ? keywords[r] : std::to_string(1980 + static_cast<int>(rng() % 8)));
            }
        const ValueTable t = Table(rows, 3);
        const PairCodes codes(t);
        const std::vector<double> w = TargetWeights(AgreementOf(codes), 3, 2.5, 0.7);
        std::vector<int> kept;
        // Regions 2, 6, 10, … are dropped, so kept indices differ from matrix positions. With n =
        // 2 only region 1 remains.
        for (int i = 1; i <= n; ++i)
            if (i % 4 != 2) kept.push_back(i);
        RegionMatrix m;
        PairSums work;
        BuildOrderMatrix(codes, w, kept, m, work);
        const RegionMatrix expected = MatrixByDefinition(codes, w, kept);
        EXPECT_EQ(m.value, expected.value) << n;
        EXPECT_EQ(m.total, expected.total) << n;
    }
}

TEST(Connectivity, RegionsLinkedOnlyThroughOthersAreReached) {
    // X holds "分布" and Y "未分布" for every species: each is compared only
    // with the other, never with itself.
    const ValueTable t = Table({{"分布", "分布"}, {"未分布", "未分布"}});
    const PairCodes codes(t);
    RegionMatrix m;
    PairSums work;
    BuildOrderMatrix(codes, {1, 1}, {1, 2}, m, work);
    // With both weights 1 each cell is the code itself. X before Y is coded 3, the reverse 1, and
    // the diagonal is 0 because it is uncompared.
    EXPECT_EQ(m.value, (std::vector<double>{0, 3, 1, 0}));  // column by column
    std::vector<std::string> shown;
    EXPECT_TRUE(RegionsLinked(m, "連結性", Feedback([&](const std::string& s) { shown.push_back(s); })));
    EXPECT_EQ(shown, std::vector<std::string>{"連結性 1"});
    // The diagonal gaps take the mean of the compared cells, (3 + 1) / 2 = 2, giving
    // [[2,1],[3,2]].
    FillGaps(m, false);
    EXPECT_EQ(m.at(1, 1), 2);
    EXPECT_EQ(m.at(1, 2), 1);
    EXPECT_EQ(m.at(2, 1), 3);
    EXPECT_EQ(m.at(2, 2), 2);
    const std::vector<double> score = ScoresOf(m);
    // These digits lie within 1e-8 of (1/2, √3/2), the unit-length principal eigenvector of
    // [[2,1],[3,2]]. The text pins exactly what ScoresOf returns.
    EXPECT_EQ(PlainText(score[0]), "0.50000000737557");
    EXPECT_EQ(PlainText(score[1]), "0.866025399526151");
}

TEST(Connectivity, TwoGroupsWithoutACommonSpeciesFail) {
    // Regions 1, 2 know species 1 only, regions 3, 4 species 2 only.
    const ValueTable t = Table({{"1990", "不明"}, {"1995", "不明"}, {"不明", "2000"}, {"不明", "2001"}});
    RegionMatrix m;
    PairSums work;
    // Regions 1 and 2 share only species 1, and regions 3 and 4 only species 2. No cell joins the
    // two groups, so the check fails.
    BuildOrderMatrix(PairCodes(t), {1, 1}, {1, 2, 3, 4}, m, work);
    EXPECT_FALSE(RegionsLinked(m, "連結性", Feedback()));
    // Without region 3 and 4 the rest hangs together.
    BuildOrderMatrix(PairCodes(t), {1, 1}, {1, 2}, m, work);
    EXPECT_TRUE(RegionsLinked(m, "連結性", Feedback()));
    // A species of weight 0 links nothing.
    BuildOrderMatrix(PairCodes(Table({{"1990", "1990"}, {"1995", "不明"}, {"不明", "2000"}})), {1, 0}, {1, 2, 3}, m,
                     work);
    EXPECT_FALSE(RegionsLinked(m, "連結性", Feedback()));
}

TEST(FillGaps, OverallOrRowMeansAndComparedCellsStay) {
    RegionMatrix m;
    m.n = 3;
    // Rows (1, 0, 3), (0, 3, 0), (1, 1, 0); the cells that are not 0 compared.
    const double rows[3][3] = {{1, 0, 3}, {0, 3, 0}, {1, 1, 0}};
    m.value.assign(9, 0);
    m.total.assign(9, 0);
    for (int l = 1; l <= 3; ++l)
        for (int c = 1; c <= 3; ++c) {
            m.value[m.cell(l, c)] = rows[l - 1][c - 1];
            m.total[m.cell(l, c)] = rows[l - 1][c - 1] > 0 ? 1 : 0;
        }
    RegionMatrix overall = m, byRow = m;
    // Overall fill uses the mean of the five compared cells: (1 + 3 + 3 + 1 + 1) / 5 = 9/5.
    FillGaps(overall, false);
    // Row fill uses each row's own compared mean: row 1 (1 + 3) / 2 = 2, row 2 3, row 3 (1 + 1) /
    // 2 = 1.
    FillGaps(byRow, true);
    for (auto [l, c] : {std::pair{1, 2}, {2, 1}, {2, 3}, {3, 3}}) EXPECT_EQ(overall.at(l, c), 9.0 / 5) << l << c;
    EXPECT_EQ(byRow.at(1, 2), 2);
    EXPECT_EQ(byRow.at(2, 1), 3);
    EXPECT_EQ(byRow.at(2, 3), 3);
    EXPECT_EQ(byRow.at(3, 3), 1);
    for (RegionMatrix* r : {&overall, &byRow}) {
        EXPECT_EQ(r->at(1, 1), 1);
        EXPECT_EQ(r->at(1, 3), 3);
        EXPECT_EQ(r->at(2, 2), 3);
        EXPECT_EQ(r->at(3, 2), 1);
    }
}

TEST(Scores, AllCellsEqualGiveTheUniformVectorAndTiesKeepTheirOrder) {
    RegionMatrix m;
    m.n = 4;
    m.value.assign(16, 2.0);
    m.total.assign(16, 1.0);
    // Equal cells give four equal scores of unit length, 0.5 each.
    const std::vector<double> score = ScoresOf(m);
    for (double s : score) EXPECT_NEAR(s, 0.5, 1e-15);
    // Ranks run by descending score with ties in input order: 0.9 (4), then 0.5 (2, 5), then 0.3
    // (1, 3), all 1-based.
    EXPECT_EQ(RankOrder({0.3, 0.5, 0.3, 0.9, 0.5}), (std::vector<int>{4, 2, 5, 1, 3}));
}

}  // namespace
}  // namespace tv
