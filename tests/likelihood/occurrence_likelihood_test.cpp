/*
 * Tests the tool that turns each figure's trials and occurrences into probability masses over
 * equal intervals of the probability axis, and optionally adds an AboveExpected value measured
 * against an expected probability. Survey builds the input data set, Settings picks its columns by
 * number and sets the interval count, and Value and Masses read numbers back from the output data
 * set. The tests check grid sizes, masses worked out by hand or taken from the beta distribution,
 * null results, refused values, thread counts, and the order in which the dialog boxes are
 * checked.
 */
#include "likelihood/occurrence_likelihood.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/numform.h"
#include "merge_fixtures.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// Figures with trials "o", occurrences "u" and expected probability "e".
VectorData Survey(const std::vector<std::vector<std::string>>& rows) {
    // Figures are named f1, f2, … in row order, so a message about the second row names figure f2.
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < rows.size(); ++i) figs.push_back(Point("f" + std::to_string(i + 1), rows[i]));
    // Variables are numbered from 1 in this order: o is 1, u is 2, e is 3 and name$ is 4. Settings
    // refers to the columns by these numbers.
    return Make({"o", "u", "e", "name$"}, figs);
}

// With oneTrial the trials column is 0 (none chosen), as for presence and absence rows whose o is
// empty. Without above, expected is 0 and no AboveExpected column is made.
LikeliDistSettings Settings(long long intervals, bool above = false, bool oneTrial = false) {
    LikeliDistSettings s;
    s.trials = oneTrial ? 0 : 1;
    s.occurrences = 2;
    s.expected = above ? 3 : 0;
    s.aboveName = "AboveExpected";
    s.intervals = intervals;
    return s;
}

// A cell that is not a strict number fails the test but not the run, and reads as 0.
double Value(const VectorData& d, int j, int k) {
    double v = 0;
    EXPECT_TRUE(StrictNumber(d.val(j, k), v)) << "figure " << j << " variable " << k << ": " << d.val(j, k);
    return v;
}

// The interval masses of figure j (the variables after the first `from`).
std::vector<double> Masses(const VectorData& d, int j, int from) {
    // Reads from variable from + 1 up to the last one, so the result holds only masses when no
    // AboveExpected column follows them.
    std::vector<double> m;
    for (int k = from + 1; k <= d.valn(); ++k) m.push_back(Value(d, j, k));
    return m;
}

TEST(LikeliDist, GridSize) {
    // Up to 100 intervals the grid has 1000 points; above that it has 10 points per interval, e.g.
    // 101 gives 1010 and 150 gives 1500.
    const std::pair<long long, long long> cases[] = {{1, 1000}, {10, 1000}, {100, 1000}, {101, 1010}, {150, 1500}};
    for (auto [n, G] : cases) EXPECT_EQ(LikeliDistGrid(n), G) << n;
}

TEST(LikeliDist, PresenceAbsenceMassesAndHeader) {
    // One occurrence gives a likelihood proportional to p. On tenth J its mass is (J² −
    // (J−1)²)/100 = (2J−1)/100, e.g. 0.01 for J = 1 and 0.19 for J = 10. No occurrence gives 1 −
    // p, so the order is reversed: (21−2J)/100.
    const VectorData in = Survey({{"", "1", "", "a"}, {"", "0", "", "b"}});
    VectorData out;
    ASSERT_TRUE(LikeliDistRun(in, Settings(10, false, true), out, Feedback()));
    // The 4 input variables plus 10 interval columns make 14. Each interval column is named by its
    // midpoint, " .05" to " .95", and variable 15 is the structure column type$.
    ASSERT_EQ(out.valn(), 14);
    EXPECT_EQ(out.valname(5), " .05");
    EXPECT_EQ(out.valname(14), " .95");
    EXPECT_EQ(out.valname(15), "type$");
    for (int J = 1; J <= 10; ++J) {
        EXPECT_EQ(out.val(1, 4 + J), NumberText((2 * J - 1) / 100.0)) << J;
        EXPECT_EQ(out.val(2, 4 + J), NumberText((21 - 2 * J) / 100.0)) << J;
    }
    // The data set as read is left as it was.
    EXPECT_EQ(in.valn(), 4);
    // name$ keeps its place as variable 4 of the output.
    EXPECT_EQ(out.val(1, 4), "a");
}

TEST(LikeliDist, AboveExpected) {
    struct Case {
        std::string expected;
        std::string above;  // "" for a number near `value`
        double value;
    };
    // For 5 occurrences in 10 trials, an expected 0.5 gives 0.5, 0 gives 1, and 0.0004 and 0.9996
    // give values near 1 and 0. null in any letter case, or an empty cell, gives null.
    const Case cases[] = {
        {"0.5", "", 0.5},    {"0", "", 1},        {"0.0004", "", 1},   {"0.9996", "", 0},
        {"null", "null", 0}, {"Null", "null", 0}, {"NULL", "null", 0}, {"", "null", 0},
    };
    for (const Case& c : cases) {
        const VectorData in = Survey({{"10", "5", c.expected, "x"}});
        VectorData out;
        // Zero intervals means no mass columns, so AboveExpected is the fifth and only new
        // variable.
        ASSERT_TRUE(LikeliDistRun(in, Settings(0, true), out, Feedback())) << c.expected;
        ASSERT_EQ(out.valn(), 5);
        EXPECT_EQ(out.valname(5), "AboveExpected");
        if (c.above.empty()) EXPECT_NEAR(Value(out, 1, 5), c.value, 1e-12) << c.expected;
        else EXPECT_EQ(out.val(1, 5), c.above) << c.expected;
    }
}

TEST(LikeliDist, ThreeIntervalsTakeTheirPoints) {
    // L proportional to p on 1000 midpoints: the intervals of 333, 334 and
    // 333 points hold 333^2 / 2, (667^2 - 333^2) / 2 and the rest of 500000.
    const VectorData in = Survey({{"1", "1", "", ""}});
    VectorData out;
    // With 1000 midpoints, p summed over all of them is about 500000 in grid units. The 333, 334
    // and 333 points of the three intervals split that sum as the expected values below.
    ASSERT_TRUE(LikeliDistRun(in, Settings(3), out, Feedback()));
    // The first interval, 0 to 1/3, is named by its midpoint 1/6.
    EXPECT_EQ(out.valname(5), " .166666666666667");
    const std::vector<double> m = Masses(out, 1, 4);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_NEAR(m[0], 333.0 * 333 / 2 / 500000, 1e-12);
    EXPECT_NEAR(m[1], (667.0 * 667 - 333.0 * 333) / 2 / 500000, 1e-12);
    EXPECT_NEAR(m[2], 1 - 667.0 * 667 / 2 / 500000, 1e-12);
}

// Interval masses against differences of the beta distribution's cdf
// (scipy.stats.beta(u + 1, o - u + 1)), large counts included: 1,000 in
// 2,000 trials overflow the binomial coefficient.
TEST(LikeliDist, MassesMatchTheBetaDistribution) {
    struct Case {
        const char *o, *u;
        std::vector<double> masses;
    };
    // The last case puts almost all mass in the two intervals beside p = 0.5 and mass below the
    // double range farther out. The tolerance of 1e-5 matches the digits of the reference values.
    const Case cases[] = {
        {"7",
         "3",
         {0.00502435, 0.05125725, 0.13782275, 0.21180925, 0.23080515, 0.18961085, 0.11570275, 0.04756125, 0.00997475,
          0.00043165}},
        {"5", "0", {0.8220214844, 0.1623535156, 0.01538085938, 0.000244140625}},
        {"40", "12", {0.05209434509, 0.8424200512, 0.1054189138, 6.668987226e-05, 3.233524559e-12}},
        {"2000", "1000", {0, 1.43794437e-196, 3.552210995e-78, 7.89848897e-20, 0.5, 0.5, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const VectorData in = Survey({{c.o, c.u, "", ""}});
        VectorData out;
        ASSERT_TRUE(LikeliDistRun(in, Settings(static_cast<long long>(c.masses.size())), out, Feedback())) << c.o;
        const std::vector<double> m = Masses(out, 1, 4);
        ASSERT_EQ(m.size(), c.masses.size());
        for (std::size_t J = 0; J < m.size(); ++J)
            EXPECT_NEAR(m[J], c.masses[J], 1e-5) << c.u << " of " << c.o << " interval " << J + 1;
    }
}

TEST(LikeliDist, FiguresWithoutADistributionKeepNull) {
    // Negative occurrences, no trials, more occurrences than trials; counts
    // taken to whole numbers (2.5 is 2, so 3 of 2.5 is refused as well).
    const VectorData in = Survey({{"3", "-1", "0.5", ""},
                                  {"0", "0", "0.5", ""},
                                  {"2", "3", "0.5", ""},
                                  {"2.5", "3", "0.5", ""},
                                  {"4", "2", "0.5", ""}});
    VectorData out;
    // Two intervals with AboveExpected make columns 5 to 7. Figures 1 to 4 have no distribution
    // and hold null in all three. Figure 5 (2 of 4) splits its mass evenly and sits at 0.5 against
    // the expected 0.5.
    ASSERT_TRUE(LikeliDistRun(in, Settings(2, true), out, Feedback()));
    for (int j = 1; j <= 4; ++j)
        for (int k = 5; k <= 7; ++k) EXPECT_EQ(out.val(j, k), "null") << j << " " << k;
    EXPECT_NEAR(Value(out, 5, 5), 0.5, 1e-12);
    EXPECT_NEAR(Value(out, 5, 6), 0.5, 1e-12);
}

TEST(LikeliDist, ValuesThatAreNotNumbersAreRefused) {
    struct Case {
        std::vector<std::string> row;
        std::string message;
    };
    const Case cases[] = {
        {{"null", "1", "0.5", ""}, "図形 f2 の変数 o の値が数値ではありません：null"},
        {{"3", "", "0.5", ""}, "図形 f2 の変数 u の値が数値ではありません："},
        {{"3", "1", "half", ""}, "図形 f2 の変数 e の値が数値ではありません：half"},
    };
    for (const Case& c : cases) {
        // The first row is valid, so the refusal comes from the second figure and its message
        // names f2, followed by the offending text (empty for an empty cell).
        const VectorData in = Survey({{"2", "1", "0.5", ""}, c.row});
        VectorData out;
        const RunStatus r = LikeliDistRun(in, Settings(10, true), out, Feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(LikeliDist, ThreadsGiveTheSameFile) {
    std::vector<std::vector<std::string>> rows;
    // 300 figures cycle through 1 to 17 trials, 0 to 6 occurrences (some more than their trials)
    // and expected values 0 to 0.9. Every output row must match between 1 and 4 threads.
    for (int i = 0; i < 300; ++i)
        rows.push_back({std::to_string(i % 17 + 1), std::to_string(i % 7), std::to_string(i % 10 / 10.0), ""});
    const VectorData in = Survey(rows);
    LikeliDistSettings one = Settings(7, true), many = one;
    one.threads = 1;
    many.threads = 4;
    VectorData a, b;
    ASSERT_TRUE(LikeliDistRun(in, one, a, Feedback()));
    ASSERT_TRUE(LikeliDistRun(in, many, b, Feedback()));
    for (int j = 1; j <= in.objn(); ++j) EXPECT_EQ(testdata::Row(a, j), testdata::Row(b, j)) << j;
}

TEST(LikeliDist, BoxesAreRefusedInOrder) {
    const VectorData d = Make({"o", "u", "e", "t$"}, {Point("a", {"1", "1", "0.5", "x"})});
    struct Case {
        LikeliDistBoxes boxes;
        std::string message;  // "" for a run
    };
    // Arguments in order: one trial per figure, trials name, occurrences name, above wanted,
    // expected name, intervals wanted, interval count. The new column name is left empty.
    const auto boxes = [](bool one, std::string t, std::string u, bool above, std::string e, bool iv, std::string n) {
        return LikeliDistBoxes{one, std::move(t), std::move(u), above, std::move(e), "", iv, std::move(n)};
    };
    // Each case fails at the first box that is wrong in check order: occurrences missing, then
    // trials, occurrences, expected, interval count, and the new name. The interval count is
    // checked only when intervals are wanted. When neither intervals nor above are wanted, the
    // new-variable message is given instead. "2.5" is accepted.
    const Case cases[] = {
        {boxes(true, "", "", true, "e", true, "10"), kNoOccurrencesMessage},
        {boxes(false, "t$", "u", true, "e", true, "10"), "調査回数は数値です"},
        {boxes(false, "x", "u", true, "e", true, "10"), "総調査回数の変数名が正しくありません"},
        {boxes(false, "o", "t$", true, "e", true, "10"), "出現回数は数値です"},
        {boxes(true, "", "U", true, "e", true, "10"), "出現回数の変数名が正しくありません"},
        {boxes(true, "", "u", true, "", true, "10"), "期待確率の変数名が正しくありません"},
        {boxes(true, "", "u", true, "t$", true, "10"), "期待確率の変数名が正しくありません"},
        {boxes(true, "", "u", true, "x", true, "10"), "期待出現確率の変数名が正しくありません"},
        {boxes(true, "", "u", false, "", true, "ten"), "区間数は1以上の半角の整数で指定してください"},
        {boxes(true, "", "u", false, "", true, "-1"), "区間数は1以上の半角の整数で指定してください"},
        {boxes(true, "", "u", true, "e", true, "0"), "区間数は1以上の半角の整数で指定してください"},
        {boxes(true, "", "u", false, "", true, "1E+12"), "区間数が多すぎます"},
        {boxes(true, "", "u", false, "", true, "0"), "区間数は1以上の半角の整数で指定してください"},
        {boxes(true, "", "u", false, "", false, "ten"), kNoNewVariableMessage},
        {boxes(true, "", "u", true, "e", false, "ten"), ""},
        {boxes(false, "o", "u", false, "", true, "2.5"), ""},
        // The name typed for the new column may not be a structure column.
        {LikeliDistBoxes{true, "", "u", true, "e", "nodenum", false, ""},
         "変数名 nodenum は図形構造の変数名と同じなので使えません"},
        {LikeliDistBoxes{true, "", "u", true, "e", "Type$", false, ""},
         "変数名 Type$ は図形構造の変数名と同じなので使えません"},
        {LikeliDistBoxes{true, "", "u", true, "e", "X3", false, ""},
         "変数名 X3 は図形構造の変数名と同じなので使えません"},
        {LikeliDistBoxes{true, "", "u", true, "e", "Above", false, ""}, ""},
        // Nor the name of an interval column of the same run, as the file
        // holds it: 2 intervals are named .25 and .75, 10 .05 to .95.
        {LikeliDistBoxes{true, "", "u", true, "e", ".75", true, "2"},
         "「新変数名」の変数名がほかの変数名と同じです：.75"},
        {LikeliDistBoxes{true, "", "u", true, "e", " .05", true, "10"},
         "「新変数名」の変数名がほかの変数名と同じです：.05"},
        {LikeliDistBoxes{true, "", "u", true, "e", ".95", true, "10"},
         "「新変数名」の変数名がほかの変数名と同じです：.95"},
        {LikeliDistBoxes{true, "", "u", true, "e", ".5", true, "2"}, ""},
        {LikeliDistBoxes{true, "", "u", true, "e", "0.25", true, "2"}, ""},
        {LikeliDistBoxes{true, "", "u", true, "e", ".75", false, "2"}, ""},
        // Nor the name of a variable the file holds, as the file holds it (a
        // later run would read the new column in its place).
        {LikeliDistBoxes{true, "", "u", true, "e", "e", true, "2"}, "「新変数名」の変数名がほかの変数名と同じです：e"},
        {LikeliDistBoxes{true, "", "u", true, "e", "o", false, ""}, "「新変数名」の変数名がほかの変数名と同じです：o"},
        {LikeliDistBoxes{true, "", "u", true, "e", "t$", false, ""},
         "「新変数名」の変数名がほかの変数名と同じです：t$"},
        {LikeliDistBoxes{true, "", "u", true, "e", " e\t", false, ""},
         "「新変数名」の変数名がほかの変数名と同じです：e"},
        {LikeliDistBoxes{true, "", "u", true, "e", "E", false, ""}, ""},
        {LikeliDistBoxes{true, "", "u", true, "e", "t", false, ""}, ""},
    };
    for (const Case& c : cases) {
        LikeliDistSettings s;
        bool named = false;
        const RunStatus r = ReadLikeliDistBoxes(d, c.boxes, s, named);
        const std::string what =
            c.boxes.trials + "|" + c.boxes.occurrences + "|" + c.boxes.expected + "|" + c.boxes.intervalCount;
        if (c.message.empty()) {
            EXPECT_TRUE(r.ok) << what << ": " << r.message;
        } else {
            EXPECT_FALSE(r.ok) << what;
            EXPECT_EQ(r.message, c.message) << what;
        }
    }
    LikeliDistSettings s;
    bool named = false;
    // Names become column numbers 1, 2 and 3. "2.5" intervals is read as 2, and the empty name box
    // falls back to AboveExpected.
    ASSERT_TRUE(ReadLikeliDistBoxes(d, boxes(false, "o", "u", true, "e", true, "2.5"), s, named));
    EXPECT_TRUE(named);
    EXPECT_EQ(s.aboveName, "AboveExpected");
    EXPECT_EQ(s.trials, 1);
    EXPECT_EQ(s.occurrences, 2);
    EXPECT_EQ(s.expected, 3);
    EXPECT_EQ(s.intervals, 2);
    // The window's own name is added again on a file that holds it from an
    // earlier run, whether the box is empty or shows it.
    const VectorData again = Make({"o", "u", "e", "AboveExpected"}, {Point("a", {"1", "1", "0.5", ".75"})});
    for (const char* typed : {"", "AboveExpected", " AboveExpected "}) {
        EXPECT_TRUE(ReadLikeliDistBoxes(again, LikeliDistBoxes{true, "", "u", true, "e", typed, true, "2"}, s, named))
            << typed;
        EXPECT_EQ(s.aboveName, "AboveExpected");
    }
}

}  // namespace
}  // namespace tv
