/*
 * Tests the resampling counts. DrawUnitCounts fills a SampleTable with how often each unit is
 * taken in each repetition under Bootstrap, All or Split, drawing from a UniformSource that can be
 * fed fixed draws. SampleCounts groups figures by a key variable and gives every figure its
 * group's count. ReadFigureValues and AssembleModelData turn one repetition's counts into model
 * and test rows, and ResampleTexts checks the repetition and ratio boxes.
 */
#include "core/sample_counts.h"

#include <gtest/gtest.h>

#include <numeric>

#include "../attributes/merge_fixtures.h"
#include "platform/random.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// Figures with a response, one explanatory value and a key.
VectorData Figures(const std::vector<std::string>& y, const std::vector<std::string>& x,
                   const std::vector<std::string>& key) {
    // The key goes into both key$ and num, so one set of figures can be grouped by text or by
    // number.
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < y.size(); ++i)
        figs.push_back(Point("f" + std::to_string(i + 1), {y[i], x[i], key[i], key[i]}));
    return Make({"y", "x", "key$", "num"}, figs);
}

// Counts of units 1 to rows in repetition r.
std::vector<int> Column(const SampleTable& t, int r) {
    std::vector<int> out;
    for (int k = 1; k <= t.rows; ++k) out.push_back(t(k, r));
    return out;
}

TEST(SampleCounts, SchemesOverUnits) {
    struct Case {
        SampleScheme scheme;
        double rate;
        std::vector<double> draws;
        std::vector<int> counts;
    };
    const Case cases[] = {
        // Picks 1 + Int(4u): 1, 1, 3, 4.
        {SampleScheme::Bootstrap, 0, {.1, .1, .6, .999}, {2, 0, 1, 1}},
        {SampleScheme::All, 0, {}, {1, 1, 1, 1}},
        // Two of four: the largest draw, then the first of two equal ones.
        {SampleScheme::Split, .5, {.3, .9, .3, .1}, {1, 1, 0, 0}},
        // m = 4 x .625 = 2.5 goes to the even 2, 4 x .875 = 3.5 to 4.
        {SampleScheme::Split, .625, {.3, .9, .3, .1}, {1, 1, 0, 0}},
        {SampleScheme::Split, .875, {.3, .9, .3, .1}, {1, 1, 1, 1}},
    };
    // A UniformSource built from a list hands out those draws in turn, so each case's counts
    // follow from its draws alone.
    for (const Case& c : cases) {
        UniformSource u(c.draws);
        SampleTable t = DrawUnitCounts(c.scheme, 4, 1, c.rate, u);
        EXPECT_EQ(Column(t, 1), c.counts);
    }
}

TEST(SampleCounts, SplitOfTenFigures) {
    SeedRandom(4);
    UniformSource u;
    // Split takes rate times units in each repetition: .5 of 10 is 5, and .25 of 10 is 2.5, which
    // goes to the even 2.
    for (auto [rate, taken] : {std::pair{.5, 5}, {.25, 2}}) {
        SampleTable t = DrawUnitCounts(SampleScheme::Split, 10, 6, rate, u);
        for (int r = 1; r <= 6; ++r) {
            std::vector<int> c = Column(t, r);
            EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0), taken) << rate;
        }
    }
    SeedRandom(0, false);
}

TEST(SampleCounts, GroupsShareTheirCounts) {
    // Keys A, B, A: two groups, both A figures alike in every repetition.
    VectorData d = Figures({"1", "0", "1"}, {"1", "2", "3"}, {"A", "B", "A"});
    ResampleChoice c;
    c.scheme = SampleScheme::Bootstrap;
    c.byGroup = true;
    c.key = "key$";
    c.repetitions = 2;
    UniformSource u({.1, .2, .9, .1});  // groups 1, 1 | 2, 1
    SampleCountsResult r = SampleCounts(d, c, u);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.groups, 2);
    // Repetition 1 draws group A twice, so both A figures get 2 and B gets 0; repetition 2 draws
    // each group once.
    EXPECT_EQ(Column(r.counts, 1), (std::vector<int>{2, 0, 2}));
    EXPECT_EQ(Column(r.counts, 2), (std::vector<int>{1, 1, 1}));

    // A numeric key orders its groups by value, the missing value last.
    d = Figures({"1", "0", "1"}, {"1", "2", "3"}, {"30", "null", "10"});
    c.key = "num";
    c.repetitions = 1;
    UniformSource v({.0, .0, .9});  // group 1 (10) twice, group 3 (null) once
    r = SampleCounts(d, c, v);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.groups, 3);
    // Groups are 10 (f3), 30 (f1), null (f2); group 1 twice and group 3 once give f1 0, f2 1, f3
    // 2.
    EXPECT_EQ(Column(r.counts, 1), (std::vector<int>{0, 1, 2}));

    // No variable is named zone, so the counts fail with the variable-name message.
    c.key = "zone";
    r = SampleCounts(d, c, v);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "変数名が正しくありません");
}

TEST(SampleCounts, ModelDataOfARepetition) {
    // f2 holds a missing value and is left out of both parts; f3 is taken
    // twice; in split mode the figures of count 0 are the test data.
    VectorData d = Figures({"1", "0", "1", "0"}, {"1.5", "null", "3", "-4"}, {"A", "B", "C", "D"});
    FigureValues v;
    ASSERT_TRUE(ReadFigureValues(d, 1, {2}, v));
    SampleTable t(4, 1);
    t(1, 1) = 0;
    t(2, 1) = 0;
    t(3, 1) = 2;
    t(4, 1) = 1;
    RepetitionData data;
    // With split set, each figure enters the model as often as its count, f3 twice with y 1 and x
    // 3, then f4; the count-0 figure f1 is the only test row, since f2's missing x keeps it out.
    // Without split there are no test rows.
    AssembleModelData(v, t, 1, true, data);
    EXPECT_EQ(data.model.rows, 3);
    EXPECT_EQ(data.model.y, (std::vector<double>{1, 1, 0}));
    EXPECT_EQ(data.model.X, (std::vector<double>{3, 3, -4}));
    EXPECT_EQ(data.test.rows, 1);
    EXPECT_EQ(data.test.X, (std::vector<double>{1.5}));
    AssembleModelData(v, t, 1, false, data);
    EXPECT_EQ(data.test.rows, 0);

    d = Figures({"1", "0"}, {"1", "2"}, {"A", "B"});
    // Figure 2's x becomes text, so reading the values fails and the message names f2 and x.
    d.setVal(2, 2, "abc");
    RunStatus r = ReadFigureValues(d, 1, {2}, v);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "図形 f2 の変数 x の値が数値ではありません：abc");
}

TEST(SampleCounts, RepetitionAndRatioBoxes) {
    struct Case {
        std::string reps, rate;
        SampleScheme scheme;
        std::string message;
        int R;
        double ratio;
    };
    // Repetitions 2.5 are taken as 2, and the rate is not judged for Bootstrap; a Split rate of 25
    // is a percentage, giving .25. Zero, words, 1e12 and rates outside 0 to 100 are refused with
    // their messages.
    const Case cases[] = {
        {"2.5", "x", SampleScheme::Bootstrap, "", 2, 0},
        {"3", "25", SampleScheme::Split, "", 3, .25},
        {"0", "50", SampleScheme::All, "くりかえし回数は１以上の半角の整数で指定してください", 0, 0},
        {"many", "50", SampleScheme::All, "くりかえし回数は１以上の半角の整数で指定してください", 0, 0},
        {"1e12", "50", SampleScheme::All, "くりかえし回数が大きすぎます", 0, 0},
        {"1", "half", SampleScheme::Split, "確率・比率は半角の数値で指定してください", 0, 0},
        {"1", "-5", SampleScheme::Split, "比率は０～１００％の範囲で指定してください", 0, 0},
        {"1", "100.5", SampleScheme::Split, "比率は０～１００％の範囲で指定してください", 0, 0},
    };
    for (const Case& c : cases) {
        int R = 0;
        double ratio = 0;
        EXPECT_EQ(ResampleTexts(c.reps, c.rate, c.scheme, 10, R, ratio), c.message) << c.reps << " " << c.rate;
        if (c.message.empty()) {
            EXPECT_EQ(R, c.R);
            EXPECT_EQ(ratio, c.ratio);
        }
    }
}

}  // namespace
}  // namespace tv
