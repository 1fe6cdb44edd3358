// The figure-type conversions over data sets: each conversion's table of
// cases, the checks in their order, the selection and the coordinate names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/app.h"
#include "shape_fixtures.h"
#include "shapes/type_conversion.h"

namespace tv {
namespace {

using namespace testing_shapes;
using Pts = std::vector<std::pair<double, double>>;

// One conversion's output data set together with its result (ok, message, notices, from).
struct Converted {
    VectorData out;
    TypeConversionResult result;
};

// An empty selection selects every figure; entry j−1 belongs to figure j. length feeds both
// interval and pieceLength, so one argument serves the point and piece options.
Converted Convert(const VectorData& in, int option, std::vector<char> sel = {}, double length = 0) {
    if (sel.empty()) sel.assign(static_cast<std::size_t>(in.objn()), 1);
    TypeConversionSettings s;
    s.option = option;
    s.interval = length;
    s.pieceLength = length;
    Converted r;
    r.result = ConvertFigureTypes(in, sel, s, r.out, Feedback());
    return r;
}

// Names in figure order 1..objn.
std::vector<std::string> Names(const VectorData& d) {
    std::vector<std::string> v;
    for (int j = 1; j <= d.objn(); ++j) v.emplace_back(d.objname(j));
    return v;
}

// The value in attribute column k for each figure, in figure order.
std::vector<std::string> Column(const VectorData& d, int k) {
    std::vector<std::string> v;
    for (int j = 1; j <= d.objn(); ++j) v.emplace_back(d.val(j, k));
    return v;
}

// A right triangle named P with the single value "7", reused by many tests.
const Fig kTriangle{"polygon", "P", {"7"}, {Part("out", {{0, 0}, {4, 0}, {0, 3}})}};

// ---------------------------------------------------------------- option 1

TEST(InsideOut, TurnsPolygonsAndOneRingAreasOnly) {
    VectorData in = MakeData(
        {"v"}, {kTriangle,
                {"area", "A", {"1"}, {Part("in", {{0, 0}, {1, 0}, {0, 1}})}},
                {"area", "H", {"2"}, {Part("out", {{0, 0}, {9, 0}, {0, 9}}), Part("in", {{1, 1}, {2, 1}, {1, 2}})}},
                {"polygon", "U", {"3"}, {Part("out", {{0, 0}, {1, 0}, {0, 1}})}},
                {"line", "L", {"4"}, {Part("root", {{0, 0}, {1, 1}})}}});
    // Only U is left unselected. H is selected but has two rings, and L is a line, so neither may
    // turn.
    Converted r = Convert(in, kInsideOut, {1, 1, 1, 0, 1});
    ASSERT_TRUE(r.result.ok);
    struct Want {
        const char* type;
        const char* name;
        const char* role;
    } want[] = {{"area", "P_裏", "in"},
                {"area", "A_裏", "out"},
                {"area", "H", "out"},
                {"polygon", "U", "out"},
                {"line", "L", "root"}};
    // No figure is added or dropped; each keeps its nodes. Only turned figures change type, gain
    // the name suffix and flip the ring role. Values stay, as the check of "7" shows.
    ASSERT_EQ(r.out.objn(), 5);
    for (int j = 1; j <= 5; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(r.out.objtype(j), want[j - 1].type);
        EXPECT_EQ(r.out.objname(j), want[j - 1].name);
        EXPECT_EQ(r.out.mergin(j, 1), want[j - 1].role);
        EXPECT_EQ(Nodes(r.out, j), Nodes(in, j));
    }
    EXPECT_EQ(r.out.val(1, 1), "7");
    // H's hole keeps its role because H was not turned.
    EXPECT_EQ(r.out.mergin(3, 2), "in");
}

// Turning a figure back appends the suffix a second time rather than removing it. The ring role
// returns to "out" and the type stays "area".
TEST(InsideOut, TwiceGivesAnOuterRingNamedTwice) {
    Converted once = Convert(MakeData({"v"}, {kTriangle}), kInsideOut);
    Converted twice = Convert(once.out, kInsideOut);
    EXPECT_EQ(twice.out.objtype(1), "area");
    EXPECT_EQ(twice.out.objname(1), "P_裏_裏");
    EXPECT_EQ(twice.out.mergin(1, 1), "out");
}

// ---------------------------------------------------------------- options 2 and 4

TEST(SplitRings, AreaIntoOneAreaPerRing) {
    VectorData in = MakeData({"v"}, {{"area",
                                      "A",
                                      {"5"},
                                      {Part("out", {{0, 0}, {9, 0}, {9, 9}, {0, 9}}),
                                       Part("in", {{1, 1}, {2, 1}, {1, 2}}), Part("in", {{5, 5}, {6, 5}, {5, 6}})}},
                                     kTriangle});
    // Each of the area's three rings becomes its own area, numbered 1..3 after the name. Each
    // carries the area's value "5", its own ring's nodes and that ring's role.
    Converted r = Convert(in, kAreaToPolygons);
    ASSERT_EQ(r.out.objn(), 4);
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"A_分解1", "A_分解2", "A_分解3", "P"}));
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(r.out.objtype(j), "area");
        EXPECT_EQ(r.out.val(j, 1), "5");
        EXPECT_EQ(Nodes(r.out, j), Nodes(in, 1, j));
    }
    EXPECT_EQ(r.out.mergin(1, 1), "out");
    EXPECT_EQ(r.out.mergin(2, 1), "in");
    EXPECT_EQ(r.out.mergin(3, 1), "in");
    // A selected polygon stays as it is.
    EXPECT_EQ(r.out.objtype(4), "polygon");
}

TEST(SplitRings, RingsIntoClosedLines) {
    VectorData in = MakeData(
        {"v"},
        {{"area", "A", {"5"}, {Part("out", {{0, 0}, {9, 0}, {9, 9}, {0, 9}}), Part("in", {{1, 1}, {2, 1}, {1, 2}})}},
         {"point", "Q", {"1"}, {Part("", {{3, 3}})}},
         {"polygon", "R", {"2"}, {Part("out", {{0, 0}, {1, 0}, {1, 1}, {0, 0}})}}});
    // Each ring becomes a line closed by repeating its first node: four nodes give five. The point
    // passes through unchanged.
    Converted r = Convert(in, kRingsToLines);
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"A_line化1", "A_line化2", "Q", "R_line化1"}));
    EXPECT_EQ(Nodes(r.out, 1), (Pts{{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}}));
    EXPECT_EQ(Nodes(r.out, 2), (Pts{{1, 1}, {2, 1}, {1, 2}, {1, 1}}));
    EXPECT_EQ(r.out.objtype(2), "line");
    EXPECT_EQ(r.out.objtype(3), "point");
    // A ring stored closed gives its first node twice at the end.
    EXPECT_EQ(Nodes(r.out, 4), (Pts{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {0, 0}}));
}

// ---------------------------------------------------------------- option 3

TEST(TreeToLines, BranchesNameTheirParentLine) {
    VectorData in = MakeData({"v"}, {{"tree",
                                      "T",
                                      {"1"},
                                      {Part("root", {{0, 0}, {1, 0}, {2, 0}}), Part("connect 2", {{1, 0}, {1, 5}}),
                                       Part("connect 5", {{1, 5}, {2, 6}}), Part("connect 99", {{7, 7}, {8, 8}}),
                                       Part("connect", {{9, 9}, {9, 8}})}},
                                     {"line", "L", {"2"}, {Part("root", {{0, 0}, {1, 1}})}}});
    // Each tree part becomes a line. Two columns are added: LineName$ holds the parent line's name
    // and LineNode holds the node within it.
    Converted r = Convert(in, kTreeToLines);
    ASSERT_EQ(r.out.valn(), 3);
    EXPECT_EQ(r.out.valname(2), "LineName$");
    EXPECT_EQ(r.out.valname(3), "LineNode");
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"T_分解1", "T_分解2", "T_分解3", "T_分解4", "T_分解5", "L"}));
    // Node 5 is the second node of part 2 (1..3 in part 1, 4..5 in part 2).
    EXPECT_EQ(Column(r.out, 2), (std::vector<std::string>{"root", "T_分解1", "T_分解2", "root", "root", "null"}));
    EXPECT_EQ(Column(r.out, 3), (std::vector<std::string>{" 0", " 2", " 2", " 0", " 0", "null"}));
    EXPECT_EQ(Nodes(r.out, 2), (Pts{{1, 0}, {1, 5}}));
    EXPECT_EQ(r.out.objtype(2), "line");
    EXPECT_EQ(r.out.val(2, 1), "1");
}

TEST(TreeToLines, ExistingLinknameColumnIsUsed) {
    // The existing LINENAME column is matched regardless of case and reused, so only LineNode is
    // added: 2 + 1 = 3 columns.
    VectorData in = MakeData({"LINENAME", "w"}, {{"tree", "T", {"x", "y"}, {Part("root", {{0, 0}, {1, 0}})}}});
    Converted r = Convert(in, kTreeToLines);
    ASSERT_EQ(r.out.valn(), 3);
    EXPECT_EQ(r.out.valname(3), "LineNode");
    EXPECT_EQ(r.out.val(1, 1), "root");
    EXPECT_EQ(r.out.val(1, 3), " 0");
}

// ---------------------------------------------------------------- option 5

TEST(LinesToPoints, PointsAtTheIntervalNumberedOverTheRun) {
    VectorData in =
        MakeData({"v", "PointOrder"},
                 {{"line", "A", {"1", "9"}, {Part("root", {{0, 0}, {25, 0}})}},
                  {"line", "B", {"2", "9"}, {Part("root", {{0, 0}, {10, 0}, {10, 10}})}},
                  {"polygon", "P", {"3", "9"}, {Part("out", {{0, 0}, {1, 0}, {0, 1}})}},
                  {"tree", "T", {"4", "9"}, {Part("root", {{0, 0}, {0, 10}}), Part("connect 2", {{0, 10}, {5, 10}})}}});
    // With interval 10, A (length 25) gives points at 0, 10 and 20, and the 25 end is not
    // included. B (length 20) includes its end, which falls exactly on 20.
    Converted r = Convert(in, kLinesToPoints, {}, 10);
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(r.out.valn(), 2);
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"A_点化1", "A_点化2", "A_点化3", "B_点化1", "B_点化2", "B_点化3",
                                                      "P", "T_点化1", "T_点化2", "T_点化3"}));
    // The existing PointOrder column is reused and numbered over the whole run, 1..9, across
    // figures. The unconverted polygon has its value replaced by null.
    EXPECT_EQ(Column(r.out, 2),
              (std::vector<std::string>{" 1", " 2", " 3", " 4", " 5", " 6", "null", " 7", " 8", " 9"}));
    Pts got;
    for (int j = 1; j <= r.out.objn(); ++j)
        if (r.out.objtype(j) == "point") got.push_back(Nodes(r.out, j)[0]);
    // Each tree part is walked from its own start: the root gives (0,0) and (0,10). The 5-long
    // branch gives only its start, (0,10) again.
    EXPECT_EQ(got, (Pts{{0, 0}, {10, 0}, {20, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}, {0, 10}, {0, 10}}));
    EXPECT_EQ(r.out.val(1, 1), "1");
    EXPECT_TRUE(r.result.notices.empty());
}

TEST(LinesToPoints, RepeatedNodeWarnsAndEndsThePart) {
    // Nodes 2 and 3 coincide. This gives one notice naming the figure and the two node numbers,
    // and ends the part after node 2. Only the points at 0 and 10 are made.
    VectorData in = MakeData({"v"}, {{"line", "A", {"1"}, {Part("root", {{0, 0}, {10, 0}, {10, 0}, {30, 0}})}}});
    Converted r = Convert(in, kLinesToPoints, {}, 10);
    ASSERT_EQ(r.result.notices.size(), 1u);
    EXPECT_EQ(r.result.notices[0], "図形Alineの 2番目と 3番目のノード点が重複しています");
    EXPECT_EQ(r.out.objn(), 2);
    EXPECT_EQ(r.out.valname(2), "PointOrder");
}

TEST(LinesToPoints, OutputTooLargeIsRefusedBeforeBuilding) {
    VectorData in = MakeData({"v"}, {{"line", "A", {"1"}, {Part("root", {{0, 0}, {10000, 0}})}}});
    // 10000 / 1e-6 = 1e10 points is refused before any figure is built, so the output stays empty.
    Converted r = Convert(in, kLinesToPoints, {}, 1e-6);
    EXPECT_FALSE(r.result.ok);
    EXPECT_NE(r.result.message.find("多すぎます"), std::string::npos);
    EXPECT_EQ(r.out.objn(), 0);
    // The refusal states the count in full, however large.
    VectorData far = MakeData({"v"}, {{"line", "A", {"1"}, {Part("root", {{0, 0}, {1e300, 0}})}}});
    // 1e300 / 1e-4 = 1e304 points, far past any integer. The message must still show the count,
    // written in exponent form.
    r = Convert(far, kLinesToPoints, {}, 1e-4);
    EXPECT_NE(r.result.message.find("（ 1E+304）"), std::string::npos) << r.result.message;
}

// ---------------------------------------------------------------- options 6 and 7

TEST(MergeFigures, PolygonsAndAreasIntoOneAreaAtTheEnd) {
    VectorData in = MakeData(
        {"v"}, {{"point", "Q", {"1"}, {Part("", {{3, 3}})}},
                kTriangle,
                {"polygon", "U", {"2"}, {Part("out", {{0, 0}, {1, 0}, {0, 1}})}},
                {"area", "H", {"3"}, {Part("out", {{0, 0}, {9, 0}, {0, 9}}), Part("in", {{1, 1}, {2, 1}, {1, 2}})}}});
    // P and H merge, U stays unselected, and Q is a point, which is never merged. Figures left out
    // of the merge keep their order. The merged area goes last, named after its first member, and
    // carries that member's values.
    Converted r = Convert(in, kPolygonsToArea, {1, 1, 0, 1});
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"Q", "U", "P"}));
    EXPECT_EQ(r.out.objtype(3), "area");
    EXPECT_EQ(r.out.val(3, 1), "7");
    // Three rings: P's ring and H's outer ring both as "out", then H's hole as "in" with H's
    // nodes.
    ASSERT_EQ(r.out.noden(3), 3);
    EXPECT_EQ(r.out.mergin(3, 1), "out");
    EXPECT_EQ(r.out.mergin(3, 2), "out");
    EXPECT_EQ(r.out.mergin(3, 3), "in");
    EXPECT_EQ(Nodes(r.out, 3, 3), Nodes(in, 4, 2));
}

TEST(MergeFigures, NothingToMergeIsRefused) {
    for (int option : {kPolygonsToArea, kLinesToTree}) {
        // A data set holding only a point gives neither merge anything to work on. Both are
        // refused with a message.
        Converted r = Convert(MakeData({"v"}, {{"point", "Q", {"1"}, {Part("", {{3, 3}})}}}), option);
        EXPECT_FALSE(r.result.ok);
        EXPECT_FALSE(r.result.message.empty());
    }
}

// Lines of 3 nodes each; the value of LineNode decides the attachment node.
TEST(MergeFigures, TreeRolesFromLineNameAndLineNode) {
    struct Case {
        const char* node;
        const char* role;
    } cases[] = {
        {"2", "connect 5"},                        // node 2 of B, which starts at node 4
        {"3", "connect 6"},   {"0", "connect 4"},  // 0, negative, beyond the total, text: node 1
        {"-1", "connect 4"},  {"4", "connect 4"},   {"null", "connect 4"},
        {"abc", "connect 4"}, {"2.5", "connect 5"},  // halves to the even neighbour
        {"1.5", "connect 5"}, {"2.6", "connect 6"},
    };
    // Nodes are numbered over the merged tree: A holds 1..3 and B holds 4..6. C's LineNode n
    // within B becomes node 3 + n. Anything outside 1..3 or not numeric falls back to 4. Halves
    // round to even: 2.5 becomes 2, giving 5, and 1.5 also becomes 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        VectorData in =
            MakeData({"LineName$", "LineNode"}, {{"line", "A", {"root", "0"}, {Part("root", {{0, 0}, {1, 0}, {2, 0}})}},
                                                 {"line", "B", {"A", "2"}, {Part("root", {{1, 0}, {1, 1}, {1, 2}})}},
                                                 {"line", "C", {"B", c.node}, {Part("root", {{5, 5}, {6, 6}})}}});
        // The tree takes the first line's name, A. A is the root, and B hangs on node 2 of A.
        Converted r = Convert(in, kLinesToTree);
        ASSERT_EQ(r.out.objn(), 1);
        EXPECT_EQ(r.out.objtype(1), "tree");
        EXPECT_EQ(r.out.objname(1), "A");
        EXPECT_EQ(r.out.mergin(1, 1), "root");
        EXPECT_EQ(r.out.mergin(1, 2), "connect 2");
        EXPECT_EQ(r.out.mergin(1, 3), c.role);
    }
}

TEST(MergeFigures, TreeWithoutTargets) {
    // No LineName variable: every part hangs on node 1.
    VectorData none = MakeData({"v"}, {{"line", "A", {"1"}, {Part("root", {{0, 0}, {1, 0}})}},
                                       {"line", "B", {"2"}, {Part("root", {{1, 0}, {1, 1}})}}});
    Converted r = Convert(none, kLinesToTree);
    // Without a LineName column even the first line's part becomes "connect 1", so this tree has
    // no root part.
    EXPECT_EQ(r.out.mergin(1, 1), "connect 1");
    EXPECT_EQ(r.out.mergin(1, 2), "connect 1");
    // A name of no merged figure, a missing value, two roots, and the later
    // of two equal names as target.
    VectorData in =
        MakeData({"LineName$", "LineNode"}, {{"line", "A", {"root", "1"}, {Part("root", {{0, 0}, {1, 0}})}},
                                             {"line", "X", {"gone", "1"}, {Part("root", {{0, 0}, {1, 0}})}},
                                             {"line", "Y", {"null", "1"}, {Part("root", {{0, 0}, {1, 0}})}},
                                             {"line", "A", {"root", "1"}, {Part("root", {{0, 0}, {1, 0}})}},
                                             {"line", "Z", {"A", "2"}, {Part("root", {{0, 0}, {1, 0}})}},
                                             {"line", "gone", {"A", "1"}, {Part("root", {{0, 0}, {1, 0}})}}});
    // The last figure, "gone", is unselected and stays in front of the tree. X's target is
    // therefore not a merged figure and falls back to node 1.
    Converted s = Convert(in, kLinesToTree, {1, 1, 1, 1, 1, 0});
    ASSERT_EQ(s.out.objn(), 2);
    EXPECT_EQ(s.out.objname(1), "gone");
    const VectorData& t = s.out;
    EXPECT_EQ(t.mergin(2, 1), "root");
    EXPECT_EQ(t.mergin(2, 2), "connect 1");
    EXPECT_EQ(t.mergin(2, 3), "connect 1");
    EXPECT_EQ(t.mergin(2, 4), "root");
    // The nodes run A 1..2, X 3..4, Y 5..6 and second A 7..8. Z targets node 2 of the later A: 6 +
    // 2 = 8.
    EXPECT_EQ(t.mergin(2, 5), "connect 8");
}

TEST(MergeFigures, DecomposedTreeComesBack) {
    VectorData tree =
        MakeData({"v"}, {{"tree",
                          "T",
                          {"1"},
                          {Part("root", {{0, 0}, {1, 0}, {2, 0}}), Part("connect 2", {{1, 0}, {1, 5}}),
                           Part("connect 5", {{1, 5}, {2, 6}, {3, 6}}), Part("connect 3", {{2, 0}, {3, -1}})}}});
    // A tree taken apart and merged again must give back every part's role and nodes. The
    // LineName$ and LineNode columns added by the split carry the links, and the tree takes the
    // first line's name.
    Converted lines = Convert(tree, kTreeToLines);
    Converted back = Convert(lines.out, kLinesToTree);
    ASSERT_EQ(back.out.objn(), 1);
    EXPECT_EQ(back.out.objname(1), "T_分解1");
    ASSERT_EQ(back.out.noden(1), 4);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(back.out.mergin(1, i), tree.mergin(1, i));
        EXPECT_EQ(Nodes(back.out, 1, i), Nodes(tree, 1, i));
    }
}

// ---------------------------------------------------------------- options 8 and 9

TEST(CloseLines, SelectedLinesBecomePolygons) {
    VectorData in = MakeData({"v"}, {{"line", "A", {"1"}, {Part("root", {{0, 0}, {1, 0}})}},
                                     {"line", "B", {"2"}, {Part("root", {{0, 0}, {1, 0}, {0, 0}})}},
                                     {"point", "Q", {"3"}, {Part("", {{3, 3}})}}});
    // A selected line becomes a polygon with an "out" ring and the same nodes. No closing node is
    // added. The selected point stays a point.
    Converted r = Convert(in, kCloseLines, {1, 0, 1});
    EXPECT_EQ(r.out.objtype(1), "polygon");
    EXPECT_EQ(r.out.mergin(1, 1), "out");
    EXPECT_EQ(Nodes(r.out, 1), Nodes(in, 1));
    EXPECT_EQ(r.out.objtype(2), "line");
    EXPECT_EQ(r.out.objtype(3), "point");
}

// A point at (x, 0) whose two values are its LineName$ group and its PointOrder key.
Fig Point(const char* name, const char* group, const char* order, double x) {
    return {"point", name, {group, order}, {Part("", {{x, 0}})}};
}

TEST(PointsToLines, GroupsInFirstAppearanceOrderNodesByKey) {
    VectorData in = MakeData({"LineName$", "PointOrder"}, {{"line", "Lb", {"B", "1"}, {Part("root", {{0, 0}, {1, 1}})}},
                                                           Point("a1", "A", "3", 1),
                                                           Point("b1", "B", "null", 2),
                                                           Point("a2", "A", "1", 3),
                                                           Point("b2", "B", "2", 4),
                                                           Point("a3", "A", "", 5),
                                                           Point("b3", "B", "2", 6),
                                                           Point("x1", "a", "1", 7),
                                                           Point("u1", "A", "0", 8),
                                                           Point("b4", "B", "word", 9),
                                                           Point("c1", "C", "1", 10)});
    // u1 and c1 are not selected.
    Converted r = Convert(in, kPointsToLines, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0});
    ASSERT_TRUE(r.result.ok);
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"Lb", "u1", "c1", "b1", "a1", "x1"}));
    // Within a group, nodes follow PointOrder, with equal keys in file order. Values that are null
    // or not numbers come after the numbers, in file order. B gives 2 (x4), 2 (x6), then null (x2)
    // and "word" (x9).
    EXPECT_EQ(Nodes(r.out, 4), (Pts{{4, 0}, {6, 0}, {2, 0}, {9, 0}}));
    EXPECT_EQ(Nodes(r.out, 5), (Pts{{3, 0}, {1, 0}, {5, 0}}));
    EXPECT_EQ(Nodes(r.out, 6), (Pts{{7, 0}}));
    EXPECT_EQ(r.out.objtype(4), "line");
    EXPECT_EQ(r.out.val(4, 2), "null");  // the first member's values
    // Each line is named after its group's first member in file order and carries that member's
    // values, even when another member sorts first.
    EXPECT_EQ(r.out.val(5, 2), "3");
}

TEST(PointsToLines, WithoutVariablesOneLineInFileOrder) {
    VectorData in =
        MakeData({"v"}, {{"point", "p", {"1"}, {Part("", {{1, 0}})}}, {"point", "q", {"2"}, {Part("", {{2, 0}})}}});
    // Without grouping or order columns, all points join one line in file order, named after the
    // first.
    Converted r = Convert(in, kPointsToLines);
    ASSERT_EQ(r.out.objn(), 1);
    EXPECT_EQ(r.out.objname(1), "p");
    EXPECT_EQ(Nodes(r.out, 1), (Pts{{1, 0}, {2, 0}}));
}

TEST(PointsToLines, TooManyGroupsIsRefusedWithTheCategoryMessage) {
    RecordingMessages messages;
    // App is a shared instance, so it is reset before and after. The recording service proves the
    // message comes back in the result and is never shown.
    App::instance().reset();
    App::instance().setMessageService(&messages);
    std::vector<Fig> figs;
    // 5001 distinct group names, one over the limit.
    for (int i = 0; i < 5001; ++i) figs.push_back(Point("p", std::to_string(i).c_str(), "1", i));
    Converted r = Convert(MakeData({"LineName$", "PointOrder"}, figs), kPointsToLines);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message, "カテゴリ数が 5000を超えました");
    EXPECT_TRUE(messages.shown.empty());
    App::instance().reset();
}

// ---------------------------------------------------------------- options 10 and 11

TEST(CutLines, SegmentsOverATree) {
    VectorData in = MakeData(
        {"v"}, {{"tree",
                 "T",
                 {"1"},
                 {Part("root", {{0, 0}, {1, 0}, {2, 0}}), Part("connect 2", {{1, 0}, {1, 1}, {1, 2}, {1, 3}})}},
                {"line", "One", {"2"}, {Part("root", {{5, 5}})}},
                {"polygon", "P", {"3"}, {Part("out", {{0, 0}, {1, 0}, {0, 1}})}}});
    // Every edge becomes a segment, numbered again from 1 within each part: root 1..2, branch
    // 1..3. The one-node line has no edge and disappears. The polygon stays, with null in the
    // added column.
    Converted r = Convert(in, kSegments);
    EXPECT_EQ(Names(r.out),
              (std::vector<std::string>{"T_segment1", "T_segment2", "T_segment3", "T_segment4", "T_segment5", "P"}));
    EXPECT_EQ(Column(r.out, 2), (std::vector<std::string>{" 1", " 2", " 1", " 2", " 3", "null"}));
    EXPECT_EQ(Nodes(r.out, 3), (Pts{{1, 0}, {1, 1}}));
}

TEST(CutLines, EqualPieces) {
    struct Case {
        const char* what;
        Pts line;
        double w;
        std::vector<Pts> pieces;
    } cases[] = {
        {"2.5 w: two pieces", {{0, 0}, {25, 0}}, 10, {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}},
        {"3 w: the last ends on the last node",
         {{0, 0}, {15, 0}, {30, 0}},
         10,
         {{{0, 0}, {10, 0}}, {{10, 0}, {15, 0}, {20, 0}}, {{20, 0}, {30, 0}}}},
        {"cut on a node", {{0, 0}, {10, 0}, {10, 15}}, 10, {{{0, 0}, {10, 0}}, {{10, 0}, {10, 0}, {10, 10}}}},
        {"shorter than w", {{0, 0}, {5, 0}}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorData in = MakeData({"v"}, {{"line", "L", {"1"}, {Part("root", c.line)}}});
        Converted r = Convert(in, kEqualPieces, {}, c.w);
        ASSERT_EQ(r.out.objn(), static_cast<int>(c.pieces.size()));
        for (int j = 1; j <= r.out.objn(); ++j) {
            EXPECT_EQ(Nodes(r.out, j), c.pieces[static_cast<std::size_t>(j - 1)]);
            EXPECT_EQ(r.out.objname(j), "L_短線化" + std::to_string(j));
            EXPECT_EQ(r.out.val(j, 2), " " + std::to_string(j));
        }
    }
}

TEST(CutLines, TreePartsCutFromTheirOwnStart) {
    // POINTORDER is matched regardless of case and reused, so the column count stays 1.
    VectorData in =
        MakeData({"POINTORDER"},
                 {{"tree", "T", {"5"}, {Part("root", {{0, 0}, {20, 0}}), Part("connect 2", {{20, 0}, {20, 25}})}}});
    Converted r = Convert(in, kEqualPieces, {}, 10);
    EXPECT_EQ(r.out.valn(), 1);
    // The root (20 long) and the branch (25 long) each give two pieces from their own start. The
    // branch's 5 left over is dropped, and numbering restarts for each part: 1, 2, 1, 2.
    EXPECT_EQ(Names(r.out), (std::vector<std::string>{"T_短線化1", "T_短線化2", "T_短線化3", "T_短線化4"}));
    EXPECT_EQ(Column(r.out, 1), (std::vector<std::string>{" 1", " 2", " 1", " 2"}));
    EXPECT_EQ(Nodes(r.out, 3), (Pts{{20, 0}, {20, 10}}));
}

// ---------------------------------------------------------------- where each output figure comes from

// Every conversion tells, for each output figure, the loaded figure whose
// values it carries, by which the window names a value the writer refuses:
// the figure copied, split, cut or turned into points; a merged area or tree
// its first member, a joined line its first point.
TEST(ConvertFigureTypes, EachOutputFigureKnowsTheLoadedFigureItCarries) {
    const VectorData in = MakeData(
        {"v"}, {kTriangle,
                {"area", "A", {"2"}, {Part("out", {{0, 0}, {9, 0}, {0, 9}}), Part("in", {{1, 1}, {2, 1}, {1, 2}})}},
                {"tree", "T", {"3"}, {Part("root", {{0, 0}, {0, 5}}), Part("connect 2", {{0, 5}, {5, 5}})}},
                {"line", "L", {"4"}, {Part("root", {{0, 0}, {10, 0}})}},
                {"point", "Q1", {"5"}, {Part("", {{1, 1}})}},
                {"point", "Q2", {"6"}, {Part("", {{2, 2}})}}});
    struct Case {
        int option;
        std::vector<char> selected;  // empty: all
        std::vector<int> from;
    };
    // With length 5: T's two 5-long parts give 2 + 2 points and L gives 0, 5 and 10. Merges move
    // to the end and carry their first member's values. With P unselected, A merges alone. The
    // tree merge takes both T and L. Q2 alone still becomes a line.
    const Case cases[] = {
        {kInsideOut, {}, {1, 2, 3, 4, 5, 6}},
        {kAreaToPolygons, {}, {1, 2, 2, 3, 4, 5, 6}},
        {kTreeToLines, {}, {1, 2, 3, 3, 4, 5, 6}},
        {kRingsToLines, {}, {1, 2, 2, 3, 4, 5, 6}},
        {kLinesToPoints, {}, {1, 2, 3, 3, 3, 3, 4, 4, 4, 5, 6}},
        {kPolygonsToArea, {}, {3, 4, 5, 6, 1}},
        {kPolygonsToArea, {0, 1, 1, 1, 1, 1}, {1, 3, 4, 5, 6, 2}},
        {kLinesToTree, {}, {1, 2, 5, 6, 3}},
        {kCloseLines, {}, {1, 2, 3, 4, 5, 6}},
        {kPointsToLines, {}, {1, 2, 3, 4, 5}},
        {kPointsToLines, {1, 1, 1, 1, 0, 1}, {1, 2, 3, 4, 5, 6}},
        {kSegments, {}, {1, 2, 3, 3, 4, 5, 6}},
        {kEqualPieces, {}, {1, 2, 3, 3, 4, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        Converted r = Convert(in, c.option, c.selected, 5);
        ASSERT_TRUE(r.result.ok) << r.result.message;
        EXPECT_EQ(r.result.from, c.from);
        ASSERT_EQ(static_cast<std::size_t>(r.out.objn()), r.result.from.size());
        // Each output figure's first value must equal the value of the figure named in from.
        for (int j = 1; j <= r.out.objn(); ++j)
            EXPECT_EQ(r.out.val(j, 1), in.val(r.result.from[static_cast<std::size_t>(j - 1)], 1)) << j;
    }
    // A refused conversion tells nothing.
    Converted none = Convert(MakeData({"v"}, {{"point", "Q", {"1"}, {Part("", {{0, 0}})}}}), kPolygonsToArea);
    EXPECT_FALSE(none.result.ok);
    EXPECT_TRUE(none.result.from.empty());
}

// ---------------------------------------------------------------- checks, selection, tail

TEST(VectorTypeCheck, MessagesInTheirOrder) {
    VectorData d = MakeData({"s", "t"}, {{"point", "Q", {"1", "2"}, {Part("", {{0, 0}})}}});
    struct Case {
        int option;
        const char* interval;
        const char* length;
        ConditionBound upper, lower;
        const char* selector;
        const char* t1;
        const char* t2;
        const char* message;
    } cases[] = {
        {5, "", "", ConditionBound::Less, ConditionBound::All, "x", "", "", "pointの間隔を指定してください"},
        {5, "0", "", ConditionBound::All, ConditionBound::All, "", "", "", "pointの間隔が不正です"},
        {5, "-2", "", ConditionBound::All, ConditionBound::All, "", "", "", "pointの間隔が不正です"},
        {5, "ten", "", ConditionBound::All, ConditionBound::All, "", "", "", "pointの間隔が不正です"},
        {11, "", "", ConditionBound::Less, ConditionBound::All, "x", "", "", "単位Line長を指定してください"},
        {11, "", "0", ConditionBound::All, ConditionBound::All, "", "", "", "単位Line長が不正です"},
        {1, "", "", ConditionBound::Less, ConditionBound::All, "S", "", "", "選択変数がリストにありません"},
        {1, "", "", ConditionBound::Less, ConditionBound::All, "s", "", "", "上限値を指定してください"},
        {1, "", "", ConditionBound::All, ConditionBound::Less, "s", "", "", "下限値を指定してください"},
        {1, "", "", ConditionBound::Less, ConditionBound::All, "s", "x1", "", "上限値が半角の数値ではありません"},
        {1, "", "", ConditionBound::All, ConditionBound::All, "", "", "", ""},
        {5, "2.5", "", ConditionBound::Less, ConditionBound::All, "t", "3", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        VectorTypeJob job;
        job.option = c.option;
        job.interval = c.interval;
        job.pieceLength = c.length;
        job.condition.upper = c.upper;
        job.condition.lower = c.lower;
        job.condition.selector = c.selector;
        job.condition.t1 = c.t1;
        job.condition.t2 = c.t2;
        VectorTypePlan plan;
        EXPECT_EQ(VectorTypeCheck(d, job, plan), c.message);
    }
    VectorTypePlan plan;
    // An empty data set fails on the first check, whatever the job.
    EXPECT_EQ(VectorTypeCheck(VectorData(), VectorTypeJob(), plan), "ファイルを読み込んでおいてください");
}

TEST(SelectFigures, NullInAnyCaseIsMissingAndTextStops) {
    // Both columns are named "s". Selection succeeds although the first column holds only "x", so
    // the later column is the one used.
    VectorData d = MakeData({"s", "s"}, {{"point", "A", {"x", "1"}, {Part("", {{0, 0}})}},
                                         {"point", "B", {"x", "NULL"}, {Part("", {{0, 0}})}},
                                         {"point", "C", {"x", "5"}, {Part("", {{0, 0}})}}});
    for (bool missingTrue : {false, true}) {
        VectorTypeJob job;
        job.condition.upper = ConditionBound::Less;
        job.condition.selector = "s";
        job.condition.t1 = "3";
        job.condition.missingTrue = missingTrue;
        VectorTypePlan plan;
        ASSERT_EQ(VectorTypeCheck(d, job, plan), "");
        std::vector<char> sel;
        ASSERT_EQ(SelectFigures(d, plan, sel, Feedback()), "");
        // 1 < 3 is selected and 5 is not. "NULL" in any case counts as missing and follows
        // missingTrue.
        EXPECT_EQ(sel, (std::vector<char>{1, static_cast<char>(missingTrue ? 1 : 0), 0}));
    }
    VectorData words = MakeData({"s"}, {{"point", "A", {"abc"}, {Part("", {{0, 0}})}}});
    VectorTypeJob job;
    job.condition.upper = ConditionBound::Equal;
    job.condition.selector = "s";
    job.condition.t1 = "3";
    VectorTypePlan plan;
    ASSERT_EQ(VectorTypeCheck(words, job, plan), "");
    std::vector<char> sel;
    // A non-numeric value in the selector column stops the selection with a message.
    EXPECT_NE(SelectFigures(words, plan, sel, Feedback()), "");
}

TEST(FinishConvertedHeader, CoordinateColumnsNamedByPosition) {
    VectorData d = MakeData({"a", "b"}, {kTriangle, {"area", "H", {"3"}, {Part("out", {{0, 0}, {9, 0}, {0, 9}})}}});
    Converted r = Convert(d, kCloseLines);
    FinishConvertedHeader(r.out);
    // Widest: the area, 3 + (2 + 6) = 11 columns after the attributes.
    std::vector<std::string> want = {"a", "b", "type$", "name$", "NodeNum"};
    // The coordinate columns are named by their absolute position, from 6, right after the five
    // named columns, through 13.
    for (int k = 6; k <= 13; ++k) want.push_back("xy" + std::to_string(k));
    EXPECT_EQ(r.out.valnames(), want);
}

}  // namespace
}  // namespace tv
