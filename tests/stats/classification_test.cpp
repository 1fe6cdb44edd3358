/*
 * Runs ClassifyFigures on an eight-point set made with the merge fixtures and checks what it
 * leaves behind: the branch lines in the log, the DivisionN and red, green, blue attributes
 * appended after the existing ones, and the text codes in those columns. Settings that are
 * refused, and a stop asked through StoppingFeedback, must leave both the data and the log exactly
 * as passed in. An empty return string marks a run that was not refused. CutSetCount is held to
 * binomial counts, and repeated runs on one set show how earlier colour attributes are renamed.
 */
#include "stats/classification.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "merge_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Names;
using testdata::Point;

// Two clusters of four figures in a and b.
VectorData TwoClusters() {
    // Points p1 to p4 sit near a = 1 to 2.5 and b = 10 to 12, and q1 to q4 near a = 9 to 11 and b
    // = 29 to 32. g$ only labels them p or q and is never among the variables that Defaults
    // chooses.
    return Make({"a", "b", "g$"},
                {Point("p1", {"1", "10", "p"}), Point("p2", {"2", "11", "p"}), Point("p3", {"1.5", "12", "p"}),
                 Point("p4", {"2.5", "10.5", "p"}), Point("q1", {"9", "30", "q"}), Point("q2", {"10", "31", "q"}),
                 Point("q3", {"9.5", "29", "q"}), Point("q4", {"11", "32", "q"})});
}

// Only the variable list is set; the rest keeps the defaults of ClassificationSettings, which the
// first test shows as three levels with the colour attributes written.
ClassificationSettings Defaults(std::vector<std::string> vars = {"a", "b"}) {
    ClassificationSettings s;
    s.variables = std::move(vars);
    return s;
}

// Attribute and figure indices start at 1. If a name occurs twice, the loop keeps the last match.
std::vector<std::string> Column(const VectorData& d, const std::string& name) {
    std::vector<std::string> out;
    int k = 0;
    for (int i = 1; i <= d.valn(); ++i)
        if (d.valname(i) == name) k = i;
    for (int j = 1; j <= d.objn(); ++j) out.emplace_back(d.val(j, k));
    return out;
}

// rfind at position 0 matches only a prefix, so this keeps the lines that start with the marker
// and returns what follows it, such as " 0 1 *".
std::vector<std::string> Branches(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.rfind("枝の番号　：", 0) == 0) out.push_back(l.substr(std::string("枝の番号　：").size()));
    return out;
}

TEST(Classification, DefaultsDivideLevelByLevel) {
    VectorData d = TwoClusters();
    std::vector<std::string> log;
    ASSERT_EQ(ClassifyFigures(d, Defaults(), log), "");
    // Branch codes are compared as exact text and in log order; * fills the places not yet fixed
    // by a level.
    EXPECT_EQ(Branches(log), (std::vector<std::string>{" 0 * *", " 0 0 *", " 0 1 *", " 0 0 1"}));
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "g$", "Division1", "Division2", "Division3", "red", "green",
                                                  "blue"}));
    // The first division gives p1 to p4 code 0 and q1 to q4 code 1, matching the two clusters.
    EXPECT_EQ(Column(d, "Division1"), (std::vector<std::string>{" 0", " 0", " 0", " 0", " 1", " 1", " 1", " 1"}));
    // These fixed indices pin the order of the first level's header lines: its heading at 1, then
    // the sample count, the variable count and the variable names at 5 to 7, each name followed by
    // a blank.
    EXPECT_EQ(log[1], "＜分割レベル 1＞");
    EXPECT_EQ(log[5], "サンプル数： 8");
    EXPECT_EQ(log[6], "変数の数　： 2");
    EXPECT_EQ(log[7], "使用変数名：a b ");
}

// A stop asked during the search of the cut sets (the window closed) ends it
// there: d and the log stay as they were.
TEST(Classification, StopsInTheSearchAndChangesNothing) {
    VectorData d = TwoClusters();
    ClassificationSettings s = Defaults();
    // Four subgroups make the cut-set search long enough that the stop requested by
    // StoppingFeedback lands inside it.
    s.subgroups = "4";
    std::vector<std::string> log = {"earlier"};
    testing::StoppingFeedback stop(20);
    // A stopped run returns no message, like a finished one; only the untouched log and attribute
    // list show that it ended early.
    EXPECT_EQ(ClassifyFigures(d, s, log, stop.feedback()), "");
    EXPECT_EQ(log, std::vector<std::string>{"earlier"});
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "g$"}));
    EXPECT_TRUE(stop.told());
    // At most one more yield is tolerated once the stop has been told.
    EXPECT_LE(stop.yieldsAfterStop(), 1);
}

TEST(Classification, ColourRampEnds) {
    // One level, K + 1 = 3: codes 0, 1, 2 give the bottom, the middle and the top.
    VectorData d = Make({"a"}, {Point("f1", {"0"}), Point("f2", {"0.1"}), Point("f3", {"5"}), Point("f4", {"5.1"}),
                                Point("f5", {"10"}), Point("f6", {"10.1"})});
    ClassificationSettings s = Defaults({"a"});
    s.levels = "1";
    s.subgroups = "3";
    std::vector<std::string> log;
    ASSERT_EQ(ClassifyFigures(d, s, log), "");
    EXPECT_EQ(Column(d, "Division1"), (std::vector<std::string>{" 0", " 0", " 1", " 1", " 2", " 2"}));
    // Values are compared as exact text: red and blue write their zero end as "0" with no leading
    // blank, while green's zeros keep the blank.
    EXPECT_EQ(Column(d, "red"), (std::vector<std::string>{"0", "0", "0", "0", " 255", " 255"}));
    EXPECT_EQ(Column(d, "green"), (std::vector<std::string>{" 0", " 0", " 255", " 255", " 0", " 0"}));
    EXPECT_EQ(Column(d, "blue"), (std::vector<std::string>{" 255", " 255", " 0", " 0", "0", "0"}));
}

TEST(Classification, NothingToDivide) {
    struct Case {
        std::vector<std::string> vars;
        std::string levels, subgroups;
        std::vector<std::string> names;  // attributes after the run
    };
    const Case cases[] = {
        // No chosen variable: every branch is left whole.
        {{}, "3", "2", {"a", "b", "g$", "Division1", "Division2", "Division3", "red", "green", "blue"}},
        // One subgroup per division.
        {{"a", "b"}, "2", "1", {"a", "b", "g$", "Division1", "Division2", "red", "green", "blue"}},
        // No level: only the three colours, empty.
        {{"a", "b"}, "0", "2", {"a", "b", "g$", "red", "green", "blue"}},
    };
    for (const Case& c : cases) {
        VectorData d = TwoClusters();
        ClassificationSettings s = Defaults(c.vars);
        s.levels = c.levels;
        s.subgroups = c.subgroups;
        std::vector<std::string> log;
        ASSERT_EQ(ClassifyFigures(d, s, log), "");
        EXPECT_EQ(Names(d), c.names);
        // Only the Division columns listed as expected are read, and each must hold code 0 for all
        // eight figures.
        for (int L = 1; L <= 3; ++L) {
            if (std::find(c.names.begin(), c.names.end(), "Division" + std::to_string(L)) != c.names.end()) {
                EXPECT_EQ(Column(d, "Division" + std::to_string(L)), std::vector<std::string>(8, " 0"));
            }
        }
        for (const char* colour : {"red", "green", "blue"})
            EXPECT_EQ(Column(d, colour), std::vector<std::string>(8, ""));
        // With no variable, each of the three levels logs the left-whole line and the zero
        // variable count once.
        if (c.vars.empty()) {
            EXPECT_EQ(std::count(log.begin(), log.end(), "分割せず"), 3);
            EXPECT_EQ(std::count(log.begin(), log.end(), "変数の数　： 0"), 3);
        }
    }
}

TEST(Classification, MissingValueKeepsCodeZero) {
    VectorData d = TwoClusters();
    // q4 loses a and p3 loses b; setVal takes (figure, attribute).
    d.setVal(8, 1, "null");  // q4
    d.setVal(3, 2, "");      // p3
    std::vector<std::string> log;
    ASSERT_EQ(ClassifyFigures(d, Defaults(), log), "");
    for (const char* v : {"Division1", "Division2", "Division3"}) {
        // Indices 7 and 2 are q4 and p3. Both stay at code 0 on all three levels, while the sample
        // count still reads 8.
        EXPECT_EQ(Column(d, v)[7], " 0");
        EXPECT_EQ(Column(d, v)[2], " 0");
    }
    // q4 at code 0 gets the colour of the code-0 end of the ramp in ColourRampEnds: blue 255, red
    // 0.
    EXPECT_EQ(Column(d, "blue")[7], " 255");
    EXPECT_EQ(Column(d, "red")[7], "0");
    EXPECT_EQ(log[5], "サンプル数： 8");
}

TEST(Classification, ColourNamesAreKeptFreeForTheNewColours) {
    VectorData d = TwoClusters();
    std::vector<std::string> log;
    ClassificationSettings s = Defaults();
    s.levels = "1";
    ASSERT_EQ(ClassifyFigures(d, s, log), "");
    // The second run finds red, green and blue already taken. They get the _renamed suffix, and
    // the new colours follow a second Division1 whose name is not changed.
    ASSERT_EQ(ClassifyFigures(d, s, log), "");
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "g$", "Division1", "red_renamed", "green_renamed",
                                                  "blue_renamed", "Division1", "red", "green", "blue"}));
    // With colours off, a third run appends only Division1, and the current red at index 8 keeps
    // its name.
    s.colours = false;
    ASSERT_EQ(ClassifyFigures(d, s, log), "");
    EXPECT_EQ(Names(d).back(), "Division1");
    EXPECT_EQ(Names(d)[8], "red");
}

TEST(Classification, CutSetCountIsTheBinomialOfTheInnerPositions) {
    // CutSetCount(k) equals C(100, k): 1, 100, C(100, 5) = 75287520, C(100, 6) = 1192052400,
    // C(100, 99) = 100, and 0 once k passes 100. The refusals below pair K subgroups with C(100, K
    // - 1).
    EXPECT_EQ(CutSetCount(0), 1);
    EXPECT_EQ(CutSetCount(1), 100);
    EXPECT_EQ(CutSetCount(5), 75287520);
    EXPECT_EQ(CutSetCount(6), 1192052400);
    EXPECT_EQ(CutSetCount(99), 100);
    EXPECT_EQ(CutSetCount(101), 0);
    // With no level to divide nothing is searched, so nothing is refused.
    VectorData d = TwoClusters();
    ClassificationSettings s = Defaults();
    // Eight subgroups would mean C(100, 7) cut sets and be refused, but with no level the count is
    // not checked.
    s.levels = "0";
    s.subgroups = "8";
    std::vector<std::string> log;
    EXPECT_EQ(ClassifyFigures(d, s, log), "");
}

TEST(Classification, RefusedRunsChangeNothing) {
    struct Case {
        std::string levels, subgroups;
        std::vector<std::string> vars;
        std::string badValue;
        std::string message;
    };
    // Levels must be a whole number of zero or more in plain digits, so "x", "-1", "1.5" and a
    // full-width digit are refused. Subgroups of 0 or none are refused as well.
    const Case cases[] = {
        {"x", "2", {"a"}, "", classification_text::kBadLevels},
        {"-1", "2", {"a"}, "", classification_text::kBadLevels},
        {"1.5", "2", {"a"}, "", classification_text::kBadLevels},
        {"３", "2", {"a"}, "", classification_text::kBadLevels},
        {"3", "0", {"a"}, "", classification_text::kBadSubgroups},
        {"3", "", {"a"}, "", classification_text::kBadSubgroups},
        // C(100, 7) and C(100, 6) cut sets: refused before any search starts.
        {"3", "8", {"a"}, "", classification_text::TooManyCutSets(16007560800.0)},
        {"1", "7", {"a"}, "", classification_text::TooManyCutSets(1192052400.0)},
        {"3", "2", {"c"}, "", "変数 c がファイルにありません"},
        {"3", "2", {"a"}, "abc", "変数 a の値 abc は数値ではありません"},
    };
    for (const Case& c : cases) {
        VectorData d = TwoClusters();
        // Only the last case puts a non-number in a, for figure 4.
        if (!c.badValue.empty()) d.setVal(4, 1, c.badValue);
        ClassificationSettings s = Defaults(c.vars);
        s.levels = c.levels;
        s.subgroups = c.subgroups;
        std::vector<std::string> log = {"old"};
        // Each refusal returns its message and leaves the three attributes and the one-line log
        // untouched.
        EXPECT_EQ(ClassifyFigures(d, s, log), c.message);
        EXPECT_EQ(d.valn(), 3);
        EXPECT_EQ(log, std::vector<std::string>{"old"});
    }
}

}  // namespace
}  // namespace tv
