/*
 * Checks the percentile bootstrap. SamplePercentile gives one sample's percentile, and
 * ReadGroupLines and ReadBootstrapBoxes parse and check the text inputs. BootstrapPercentiles then
 * resamples each line of groups A and B, taking its draws from a UniformSource fed with fixed
 * values. For each line it logs five levels of the resampled percentile of A, B and A−B, then the
 * same for sums running over the lines so far. The tests trace these logs by hand, check stops and
 * check that values near the top of the doubles are refused rather than logged as infinities.
 */
#include "likelihood/percentile_bootstrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

TEST(PercentileBootstrap, SamplePercentile) {
    struct Case {
        std::vector<double> values;
        double p;
        double result;
    };
    // With h = n p, a whole h gives the mean of the h-th and (h+1)-th sorted values, and otherwise
    // the value at h rounded up. Four values at 0.5 give h = 2 and (2 + 3) / 2 = 2.5; five at 0.3
    // give h = 1.5 and the 2nd value, 2. 1e308 and 1.5e308 average to 1.25e308 although their sum
    // overflows.
    const Case cases[] = {
        {{3, 1, 5, 2, 4}, 0.5, 3},
        {{4, 2, 1, 3}, 0.5, 2.5},
        {{1, 2, 3, 4}, 0.25, 1.5},
        {{1, 2, 3, 4}, 0.75, 3.5},
        {{1, 2, 3, 4, 5}, 0.3, 2},
        {{7}, 0.5, 7},
        {{2, 2, 9, 2}, 0.5, 2},
        // h = n p is whole although n (1 - p) is not quite in doubles.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.9, 9.5},
        {{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 0.7, 7.5},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.95, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0.05, 1},
        // Means of values near the top of the doubles.
        {{1e308, 1e308}, 0.5, 1e308},
        {{1.5e308, 1e308, -1e308}, 0.5, 1e308},
        {{1.5e308, 1e308, 0, 0}, 0.25, 0},
        {{1.5e308, 1e308, 1e308, 0}, 0.75, 1.25e308},
    };
    // A copy goes to SamplePercentile, so whatever it does to the vector leaves the case's values
    // as listed for the failure message.
    for (const Case& c : cases) {
        std::vector<double> v = c.values;
        EXPECT_EQ(SamplePercentile(v, c.p), c.result) << c.values.size() << " values, p " << c.p;
    }
}

TEST(PercentileBootstrap, GroupLines) {
    struct Case {
        std::string text;
        GroupLines lines;
        std::string message;
    };
    // An empty field reads 0, an empty line is skipped and a trailing line end adds no line, but a
    // line of spaces is one 0. An error names the group and the line, counted from 1.
    const Case cases[] = {
        {"1, 2,3", {{1, 2, 3}}, ""},
        {"1,2,", {{1, 2, 0}}, ""},
        {"1\n\n2,3\r\n", {{1}, {2, 3}}, ""},
        {"1\r\n  \r\n4", {{1}, {0}, {4}}, ""},
        {"", {}, ""},
        {"1\n2,x", {}, "グループAの2行目に半角の数値でない値があります：x"},
    };
    for (const Case& c : cases) {
        GroupLines lines;
        const RunStatus r = ReadGroupLines(c.text, "A", lines);
        EXPECT_EQ(r.message, c.message) << c.text;
        if (c.message.empty()) {
            EXPECT_EQ(lines, c.lines) << c.text;
        }
    }
}

TEST(PercentileBootstrap, Boxes) {
    struct Case {
        std::string R, p;
        std::string message;
    };
    // 0.6 repetitions is accepted while 0 is not, and the percentile must lie strictly between 0
    // and 1.
    const Case cases[] = {
        {"1000", "0.5", ""},
        {"0.6", "0.25", ""},
        {"0", "0.5", "繰り返し数は1以上の半角の整数で入力してください"},
        {"many", "0.5", "繰り返し数は1以上の半角の整数で入力してください"},
        {"10", "0", "パーセンタイルは0より大きく1より小さい半角の数で入力してください"},
        {"10", "1", "パーセンタイルは0より大きく1より小さい半角の数で入力してください"},
        {"10", "", "パーセンタイルは0より大きく1より小さい半角の数で入力してください"},
    };
    for (const Case& c : cases) {
        BootstrapSettings s;
        EXPECT_EQ(ReadBootstrapBoxes(c.R, c.p, s).message, c.message) << c.R << " " << c.p;
    }
}

// Every draw takes each value once: A's percentile is 3, B's 2.5.
TEST(PercentileBootstrap, OneLineLog) {
    const GroupLines a = {{1, 2, 3, 4, 5}}, b = {{1, 2, 3, 4}};
    // Draws take these values in order, again from the start, and pick index floor(u n). The first
    // five pick each of A's five values once, and the next four each of B's four.
    UniformSource u({0.0, 0.2, 0.4, 0.6, 0.8, 0.0, 0.25, 0.5, 0.75});
    std::vector<std::string> log;
    BootstrapSettings s;
    s.repetitions = 40;
    ASSERT_TRUE(BootstrapPercentiles(a, b, s, u, log, Feedback()));
    const std::vector<std::string> expected = {
        "パーセンタイル値の検定0.5",
        "行　1",
        " 50パーセンタイル値のブートストラップ頻度分布",
        " グループＡ　2.5% 3",
        " グループＡ　 25% 3",
        " グループＡ　 50% 3",
        " グループＡ　 75% 3",
        " グループＡ 97.5% 3",
        " ",
        " 50パーセンタイル値のブートストラップ頻度分布",
        " グループＢ　2.5% 2.5",
        " グループＢ　 25% 2.5",
        " グループＢ　 50% 2.5",
        " グループＢ　 75% 2.5",
        " グループＢ 97.5% 2.5",
        " ",
        " 50パーセンタイル値のA-B差のブートストラップ頻度分布",
        " 2.5%～97.5%の区間がゼロをまたがなければ5%水準で有意",
        " グループＡ-Ｂ　2.5% 0.5",
        " グループＡ-Ｂ　 25% 0.5",
        " グループＡ-Ｂ　 50% 0.5",
        " グループＡ-Ｂ　 75% 0.5",
        " グループＡ-Ｂ 97.5% 0.5",
    };
    // Every repetition draws the same, so each level shows A's 3, B's 2.5 and their difference
    // 0.5.
    EXPECT_EQ(log, expected);
}

// Two lines, four repetitions: draws in the order repetition, line, group
// A before B; the running sums; the descending orders; position Int(4 x
// .025) = 0 names no repetition.
// A stop asked during the repetitions (the window closed) ends them at the
// next one, nothing logged.
TEST(PercentileBootstrap, StopsAtTheNextRepetition) {
    const GroupLines a = {{1, 2, 3, 4, 5}, {2, 3}}, b = {{1, 2, 3, 4}, {5, 6}};
    // Stops early and late within the 100000 repetitions.
    for (long long after : {5LL, 1200LL}) {
        SCOPED_TRACE(after);
        UniformSource u({0.0, 0.2, 0.4, 0.6, 0.8});
        std::vector<std::string> log;
        BootstrapSettings s;
        s.repetitions = 100000;
        testing::StoppingFeedback stop(after);
        const RunStatus r = BootstrapPercentiles(a, b, s, u, log, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(stop.told());
        EXPECT_LE(stop.yieldsAfterStop(), 1);
    }
}

TEST(PercentileBootstrap, TwoLinesAccumulate) {
    const GroupLines a = {{10, 20}, {1}}, b = {{0}, {5}};
    // Per repetition: two draws of A line 1, B line 1, A line 2, B line 2.
    UniformSource u({0.1, 0.9, 0, 0, 0,    // 15
                     0.6, 0.7, 0, 0, 0,    // 20
                     0.2, 0.3, 0, 0, 0,    // 10
                     0.8, 0.4, 0, 0, 0});  // 15
    std::vector<std::string> log;
    BootstrapSettings s;
    s.repetitions = 4;
    ASSERT_TRUE(BootstrapPercentiles(a, b, s, u, log, Feedback()));
    ASSERT_EQ(log.size(), 1u + 2 * 22 + 2 * 15);
    // Line 1, group A: 20, 15, 15, 10 from the largest; positions 3, 3, 2, 1, 0.
    EXPECT_EQ(log[3], " グループＡ　2.5% 15");
    EXPECT_EQ(log[5], " グループＡ　 50% 15");
    EXPECT_EQ(log[6], " グループＡ　 75% 20");
    // The position is Int(4 (1 − level)) in descending order. 97.5% gives Int(0.1) = 0, which
    // names no repetition and logs null.
    EXPECT_EQ(log[7], " グループＡ 97.5% null");
    // Line 1's running sums are its own values.
    EXPECT_EQ(log[23], " グループ年積算Ａ　2.5% 15");
    EXPECT_EQ(log[28], " グループ年積算Ｂ　2.5% 0");
    EXPECT_EQ(log[36], " グループ年積算Ａ-Ｂ　 75% 20");
    // Line 2: A 1, B 5, difference -4; sums 1 + line 1 and 5 + 0.
    EXPECT_EQ(log[38], "行　2");
    EXPECT_EQ(log[55], " グループＡ-Ｂ　2.5% -4");
    EXPECT_EQ(log[60], " グループ年積算Ａ　2.5% 16");
    EXPECT_EQ(log[63], " グループ年積算Ａ　 75% 21");
    EXPECT_EQ(log[65], " グループ年積算Ｂ　2.5% 5");
    // The differences of the sums are 16 − 5 = 11 and 21 − 5 = 16.
    EXPECT_EQ(log[70], " グループ年積算Ａ-Ｂ　2.5% 11");
    EXPECT_EQ(log[73], " グループ年積算Ａ-Ｂ　 75% 16");
}

TEST(PercentileBootstrap, ValuesNearTheTopOfTheDoubles) {
    struct Case {
        GroupLines a, b;
        std::string message;  // empty: the run goes through
    };
    // Differences and running sums beyond the doubles are refused, with the line or span named in
    // the message. 1e308 against 1e308, and sums that come back to 0, go through.
    const Case cases[] = {
        {{{1e308, 1e308}},
         {{-1e308}},
         "1行目のパーセンタイル値の差（A 1E+308，B -1E+308）が数値の範囲を超えて計算できません"},
        {{{1e308, 1e308}}, {{1e308}}, ""},
        {{{1}, {-1e308}},
         {{0}, {1e308}},
         "2行目のパーセンタイル値の差（A -1E+308，B 1E+308）が数値の範囲を超えて計算できません"},
        {{{1e308}, {1e308}}, {{0}, {0}}, "1から2行目までのパーセンタイル値の積算が数値の範囲を超えて計算できません"},
        {{{1e308}, {1e308}},
         {{1e308}, {1e308}},
         "1から2行目までのパーセンタイル値の積算が数値の範囲を超えて計算できません"},
        {{{1e308}, {-1e308}}, {{1e308}, {-1e308}}, ""},
    };
    for (const Case& c : cases) {
        UniformSource u({0.3, 0.7});
        // The log starts with one line, so a refusal can be shown to append nothing.
        std::vector<std::string> log = {"earlier"};
        BootstrapSettings s;
        s.repetitions = 3;
        const RunStatus r = BootstrapPercentiles(c.a, c.b, s, u, log, Feedback());
        EXPECT_EQ(r.message, c.message);
        if (!c.message.empty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(log, std::vector<std::string>{"earlier"});
            continue;
        }
        ASSERT_TRUE(r.ok);
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
            EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
        }
    }
}

TEST(PercentileBootstrap, PercentOfTheHeadings) {
    // A's 1 and B's 2 give the difference −1, and the headings show the percentile 0.3 both as
    // given and as 30.
    const GroupLines a = {{1}}, b = {{2}};
    UniformSource u({0.5});
    std::vector<std::string> log;
    BootstrapSettings s;
    s.repetitions = 2;
    s.percentile = 0.3;
    ASSERT_TRUE(BootstrapPercentiles(a, b, s, u, log, Feedback()));
    EXPECT_EQ(log[0], "パーセンタイル値の検定0.3");
    EXPECT_EQ(log[2], " 30パーセンタイル値のブートストラップ頻度分布");
    EXPECT_EQ(log[18], " グループＡ-Ｂ　2.5% -1");
}

}  // namespace
}  // namespace tv
