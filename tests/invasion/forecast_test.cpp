#include "invasion/forecast.h"

#include <gtest/gtest.h>

#include "core/numform.h"
#include "tests/invasion/invasion_fixtures.h"

namespace tv {
namespace {

using testdata::Table;

TEST(Forecast, ReducedMajorAxisThroughTheMeans) {
    struct Case {
        std::vector<std::string> years;  // regions 1..3 at scores .1, .3, .2
        double rt;
    };
    const Case cases[] = {
        {{"1990", "2000", "未分布"}, 1},
        // Years swapped: the same line (the slope stays positive), r = -1.
        {{"2000", "1990", "未分布"}, -1},
    };
    for (const Case& c : cases) {
        const ValueTable t = Table({{c.years[0]}, {c.years[1]}, {c.years[2]}});
        const SpeciesForecast f = ForecastSpecies(t, 1, {1, 2, 3}, {0.1, 0.3, 0.2});
        ASSERT_TRUE(f.estimable);
        EXPECT_EQ(f.nt, 2);
        EXPECT_DOUBLE_EQ(f.rt, c.rt);
        EXPECT_DOUBLE_EQ(f.b, 50);
        EXPECT_DOUBLE_EQ(f.a, 1985);
        EXPECT_EQ(NumberText(f.yearAt(0.2)), " 1995");
    }
}

TEST(Forecast, NotEstimableWithoutTwoDifferentYearsAndScores) {
    struct Case {
        std::vector<std::string> values;
        std::vector<double> score;
        int nt;
    };
    const Case cases[] = {
        {{"1990", "未分布", "分布"}, {0.1, 0.3, 0.2}, 1},  // one training region
        {{"1990", "1990", "不明"}, {0.1, 0.3, 0.2}, 2},    // equal years
        {{"1990", "2000", "不明"}, {0.3, 0.3, 0.2}, 2},    // equal scores
        {{"不明", "分布", "未分布"}, {0.1, 0.3, 0.2}, 0},  // no year at all
    };
    for (const Case& c : cases) {
        const ValueTable t = Table({{c.values[0]}, {c.values[1]}, {c.values[2]}});
        const SpeciesForecast f = ForecastSpecies(t, 1, {1, 2, 3}, c.score);
        EXPECT_FALSE(f.estimable) << c.values[0] << c.values[1];
        EXPECT_EQ(f.nt, c.nt);
        EXPECT_EQ(f.rt, -10);
        EXPECT_EQ(f.b, 0);
        EXPECT_EQ(f.a, 0);
    }
}

TEST(Forecast, TheTargetsHiddenYearsValidate) {
    // Target species 1: regions 3 and 4 hidden by the hold-out.
    ValueTable t = Table({{"1990"}, {"2000"}, {"2004"}, {"2010"}, {"分布"}}, 1);
    const std::vector<double> score = {0.1, 0.3, 0.35, 0.5, 0.4};
    const SpeciesForecast whole = ForecastSpecies(t, 1, {1, 2, 3, 4, 5}, score);
    // Nothing hidden: no validation pairs, the combined r is the training r.
    EXPECT_EQ(whole.nv, 0);
    EXPECT_EQ(whole.rv, -10);
    EXPECT_EQ(whole.rall, whole.rt);
    ValidationSplit(t, 0.6);
    ASSERT_EQ(t.text(3, 1), "2004");
    ASSERT_EQ(t.text(4, 1), "未分布");
    ASSERT_EQ(t.text(5, 1), "不明");
    const SpeciesForecast f = ForecastSpecies(t, 1, {1, 2, 3, 4, 5}, score);
    EXPECT_EQ(f.nt, 3);
    EXPECT_EQ(f.nv, 1);
    EXPECT_EQ(f.rv, -10);  // one pair has no spread
    EXPECT_GT(f.rall, 0.9);
    // Another species is never validated.
    const SpeciesForecast other = ForecastSpecies(Table({{"1990"}, {"2000"}}, 0), 1, {1, 2}, {0.1, 0.2});
    EXPECT_EQ(other.rv, -10);
    EXPECT_EQ(other.rall, -10);
}

}  // namespace
}  // namespace tv
