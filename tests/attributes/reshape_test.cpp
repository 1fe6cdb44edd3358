/*
 * Checks the reshaping tools on small data sets built with the merge fixtures. A list becomes a
 * table keyed by row and column variables, a table is melted back into a list, figures are copied
 * by a count with an optional marking variable, and value rows from a text file are split into one
 * line per value. Each data test runs a tool on a built VectorData and compares variable names,
 * figure names and rows. The file tests write raw inputs into the fixture's folder, and the window
 * tests drive the valNumber form and read its messages, list and label.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "attributes/count_spread.h"
#include "core/figure_copies.h"
#include "attributes/list_to_table.h"
#include "core/map_sheet_index.h"
#include "attributes/table_to_list.h"
#include "attributes/val_number.h"
#include "merge_fixtures.h"
#include "platform/app.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testdata::FigureNames;
using testdata::Make;
using testdata::Names;
using testdata::Point;
using testdata::Polygon;
using testdata::Row;
using V = std::vector<std::string>;

using ReshapeTest = testing::WindowTest;

// ------------------------------------------------------------ list to table

TEST_F(ReshapeTest, ListToTableWorkedExample) {
    VectorData in = Make({"plot$", "species$", "cover"},
                         {Point("p1", {"A", "X", "5"}), Point("p2", {"A", "Y", "3"}), Point("p3", {"B", "X", "null"}),
                          Point("p4", {"B", "X", "2"})},
                         "list");
    VectorData out;
    // The three numbers pick the row, column and element variables. plot$ groups p1 and p2 into
    // row A and p3 and p4 into row B, the species$ values X and Y become new variables, and each
    // cell takes a cover value.
    ASSERT_EQ(ListToTableData(in, {1, 2, 3}, out, Feedback()).status, ReshapeStatus::Done);
    EXPECT_EQ(Names(out), (V{"plot$", "species$", "cover", "X", "Y"}));
    // Each row is named after its first figure and copies it, p1 for A and p3 for B. B's X cell
    // skips p3's null and takes p4's 2, and B's Y cell has no element, so it reads null.
    EXPECT_EQ(FigureNames(out), (V{"p1", "p3"}));
    EXPECT_EQ(Row(out, 1), (V{"A", "X", "5", "5", "3"}));
    EXPECT_EQ(Row(out, 2), (V{"B", "X", "null", "2", "null"}));
    EXPECT_EQ(out.comment, "[list] のリストを表に");
    // Five entries follow the five variables in valnames, which is why Names trims to valn.
    EXPECT_EQ(out.valnames().size(), 5u + 5u);
}

// Each value of the table is placed at the figure of the list it was taken
// from: the row's copied attributes and geometry (value 0) at its first
// figure, a cell at the element of the figure that filled it, named by the
// element's variable; an empty cell at none.
TEST_F(ReshapeTest, ListToTablePlacesEachValueAtItsFigure) {
    VectorData in =
        Make({"plot$", "species$", "cover"}, {Point("p1", {"A", "X", "5"}), Point("p2", {"A", "Y", "3"}),
                                              Point("p3", {"B", "X", "null"}), Point("p4", {"B", "X", "2"})});
    VectorData out;
    const ReshapeResult r = ListToTableData(in, {1, 2, 3}, out, Feedback());
    ASSERT_EQ(r.status, ReshapeStatus::Done);
    ASSERT_TRUE(r.places);
    // An unplaced value reads as an empty string, a placed one as file, figure name and variable.
    auto where = [&r](int j, int k) {
        const FigurePlace at = r.places(j, k);
        return at.figure == 0 ? std::string() : at.file + " " + at.name + " " + at.variable;
    };
    // Rows A and B; values plot$, species$, cover, X, Y and the geometry.
    const std::vector<V> want = {
        {"読み込んだファイル p1 ", "読み込んだファイル p1 ", "読み込んだファイル p1 ", "読み込んだファイル p1 cover",
         "読み込んだファイル p2 cover", "読み込んだファイル p1 "},
        {"読み込んだファイル p3 ", "読み込んだファイル p3 ", "読み込んだファイル p3 ", "読み込んだファイル p4 cover",
         "", "読み込んだファイル p3 "}};
    // k % 6 turns the sixth column into index 0, the geometry slot, so k runs over the five values
    // and then the geometry.
    for (int j = 1; j <= 2; ++j)
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(where(j, k % 6), want[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(k - 1)])
                << j << " " << k;
    // The table has two rows, so a third row has no place.
    EXPECT_EQ(where(3, 1), "");
}

TEST_F(ReshapeTest, ListToTableOrdersNumericKeysAndKeepsTheEarliestValue) {
    // Row keys 10, 2, null: numeric order with the missing row last. Column
    // "null" for a missing column key; the earliest non-missing element wins,
    // "NULL" counting as missing.
    VectorData in = Make({"r", "c", "e"},
                         {Point("a", {"10", "1", "NULL"}), Point("b", {"2", "1", "x"}), Point("c", {"10", "1", "y"}),
                          Point("d", {"null", "null", "z"}), Point("e", {"10", "1", "w"})});
    VectorData out;
    ASSERT_EQ(ListToTableData(in, {1, 2, 3}, out, Feedback()).status, ReshapeStatus::Done);
    // Rows sort as 2, 10, null and are named by their first figures b, a and d. In row 10 the "1"
    // cell sees NULL from a, y from c and w from e; NULL counts as missing, so y wins. Row null
    // has only d, which fills the "null" column with z.
    EXPECT_EQ(FigureNames(out), (V{"b", "a", "d"}));
    EXPECT_EQ(Names(out), (V{"r", "c", "e", "1", "null"}));
    EXPECT_EQ(Row(out, 2), (V{"10", "1", "NULL", "y", "null"}));
    EXPECT_EQ(Row(out, 3), (V{"null", "null", "z", "null", "z"}));
}

TEST_F(ReshapeTest, ListToTableSameVariableForRowAndColumnFillsTheDiagonal) {
    VectorData in = Make({"k$", "e"}, {Point("a", {"u", "1"}), Point("b", {"v", "2"})});
    VectorData out;
    // With variable 1 as both row and column, the keys u and v become columns and each row fills
    // only its own key's column. Row u reads 1 under u and null under v.
    ASSERT_EQ(ListToTableData(in, {1, 1, 2}, out, Feedback()).status, ReshapeStatus::Done);
    EXPECT_EQ(Row(out, 1), (V{"u", "1", "1", "null"}));
    EXPECT_EQ(Row(out, 2), (V{"v", "2", "null", "2"}));
}

TEST_F(ReshapeTest, ListToTableKeepsGeometryAndHeaderOfTheCopies) {
    VectorData in = Make({"r$", "e"}, {Polygon("Q", {"a", "1"}, {0, 0, 4, 0, 4, 4}), Point("P", {"b", "2"}, 7, 8)});
    VectorData out;
    ASSERT_EQ(ListToTableData(in, {1, 1, 2}, out, Feedback()).status, ReshapeStatus::Done);
    // The polygon keeps its three nodes and the point keeps its x of 7. The fifth name, after r$,
    // e, a and b, is the first header name type$.
    EXPECT_EQ(out.objtype(1), "polygon");
    EXPECT_EQ(out.Polygonnode(1, 1), 3);
    EXPECT_EQ(out.nodex(2, 1, 1), 7);
    EXPECT_EQ(out.maxline(), 9);
    EXPECT_EQ(out.valname(5), "type$");
}

// ------------------------------------------------------------ table to list

TEST_F(ReshapeTest, TableToListWorkedExample) {
    VectorData in = Make({"site$", "A", "B", "C"}, {Point("s1", {"N1", "3", "null", "7"})}, "table");
    TableToListOptions opt;
    opt.columns = {2, 3};
    opt.nameVariable = "species$";
    opt.valueVariable = "cover";
    VectorData out;
    // Columns 2 and 3 (A and B) are melted, while site$ and C are kept in front of the new name
    // and value variables. s1_A joins the figure name to the column name, and B's null is dropped
    // because dropMissing is left at its default.
    ASSERT_EQ(TableToListData(in, opt, out), ReshapeStatus::Done);
    EXPECT_EQ(out.valnames(), (V{"site$", "C", "species$", "cover", "type$", "name$", "NodeNum", "xy4", "xy5"}));
    EXPECT_EQ(FigureNames(out), V{"s1_A"});
    EXPECT_EQ(Row(out, 1), (V{"N1", "7", "A", "3"}));
    EXPECT_EQ(out.comment, "[table] の表をリストに");

    // With missing values kept, B gives a second figure whose value is null.
    opt.dropMissing = false;
    ASSERT_EQ(TableToListData(in, opt, out), ReshapeStatus::Done);
    EXPECT_EQ(FigureNames(out), (V{"s1_A", "s1_B"}));
    EXPECT_EQ(Row(out, 2), (V{"N1", "7", "B", "null"}));
}

TEST_F(ReshapeTest, TableToListDropRules) {
    struct Case {
        bool dropMissing, dropEqual;
        std::string equal;
        V names;
    } cases[] = {
        {false, true, "0", {"f_a", "f_c", "f_d", "f_e"}},     // 0 dropped, 0.0 kept
        {false, true, "null", {"f_a", "f_b", "f_d", "f_e"}},  // "null" dropped by the value rule
        {true, true, "null", {"f_a", "f_b", "f_e"}},          // met by both rules: dropped once
        {true, false, "", {"f_a", "f_b", "f_e"}},             // "null" and "NULL" are missing
        {false, false, "", {"f_a", "f_b", "f_c", "f_d", "f_e"}},
    };
    // The equal rule matches exact text: with "0" only b goes, since "0.0" and " 0" differ, and
    // with "null" only c goes, since "NULL" differs in case. dropMissing removes both c and d, and
    // a cell met by both rules is dropped just once.
    VectorData in = Make({"a", "b", "c", "d", "e"}, {Point("f", {"0.0", "0", "null", "NULL", " 0"})});
    for (const Case& c : cases) {
        TableToListOptions opt;
        opt.columns = {1, 2, 3, 4, 5};
        opt.nameVariable = "n";
        opt.valueVariable = "v";
        opt.dropMissing = c.dropMissing;
        opt.dropEqual = c.dropEqual;
        opt.equalText = c.equal;
        VectorData out;
        ASSERT_EQ(TableToListData(in, opt, out), ReshapeStatus::Done);
        EXPECT_EQ(FigureNames(out), c.names);
    }
}

TEST_F(ReshapeTest, TableToListKeepsVariableOrderAndRefusesAnEmptyList) {
    VectorData in =
        Make({"x", "A", "y", "B"}, {Point("f", {"1", "null", "2", "null"}), Point("g", {"3", "5", "4", "6"})});
    TableToListOptions opt;
    // Figures follow the order of columns, B before A, while the kept variables x and y stay in
    // their own order. Figure f adds nothing because both its cells are null.
    opt.columns = {4, 2};
    opt.nameVariable = "n";
    opt.valueVariable = "n";  // the same name twice is accepted
    VectorData out;
    ASSERT_EQ(TableToListData(in, opt, out), ReshapeStatus::Done);
    EXPECT_EQ(Names(out), (V{"x", "y", "n", "n"}));
    EXPECT_EQ(FigureNames(out), (V{"g_B", "g_A"}));
    EXPECT_EQ(Row(out, 1), (V{"3", "4", "B", "6"}));

    in = Make({"A"}, {Point("f", {"null"})});
    opt.columns = {1};
    EXPECT_EQ(TableToListData(in, opt, out), ReshapeStatus::Empty);
    opt.columns = {};
    EXPECT_EQ(TableToListData(in, opt, out), ReshapeStatus::Empty);
}

// ------------------------------------------------------------ duplication by count

TEST_F(ReshapeTest, CopyCountRoundsHalfToEven) {
    struct Case {
        std::string text;
        bool ok;
        long long n;
    } cases[] = {
        {"3", true, 3},
        {"2.5", true, 2},
        {"3.5", true, 4},
        {"0.5", true, 0},
        {"1.5", true, 2},
        {"0", true, 0},
        {"-4", true, 0},
        {"null", true, 0},
        {"NULL", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {" 2 ", true, 2},
        {"1E+300", true, 4000000000000000000LL},
    };
    // Counts round half to even (2.5 gives 2, 3.5 gives 4). Values below zero and lowercase null
    // give 0, while NULL, words and empty text fail. Outer spaces are trimmed, and 1E+300 comes
    // back as 4000000000000000000.
    for (const Case& c : cases) {
        long long n = -1;
        EXPECT_EQ(CopyCount(c.text, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.n) << c.text;
        }
    }
}

TEST_F(ReshapeTest, CountSpreadWorkedExample) {
    VectorData in =
        Make({"n", "m"}, {Point("P7", {"3", "1"}, 5, 6), Point("Z", {"0", "9"}), Point("Q", {"null", "1"})}, "samples");
    CountSpreadOptions opt;
    opt.countK = 1;
    opt.assign = true;
    opt.assignK = 2;
    opt.hitValue = "1";
    opt.otherValue = "0";
    VectorData out;
    // P7's count of 3 gives P7_1 to P7_3, while Z's 0 and Q's null give no copies. m is 1, so only
    // the first copy takes hit value 1 in the added variable 付加変数 and the other two take 0. Each
    // copy keeps P7's node at y 6, and the comment is unchanged.
    CountSpreadResult r = CountSpreadData(in, opt, out);
    ASSERT_EQ(r.status, ReshapeStatus::Done);
    EXPECT_EQ(FigureNames(out), (V{"P7_1", "P7_2", "P7_3"}));
    EXPECT_EQ(Names(out), (V{"n", "m", "付加変数"}));
    EXPECT_EQ(Row(out, 1), (V{"3", "1", "1"}));
    EXPECT_EQ(Row(out, 3), (V{"3", "1", "0"}));
    EXPECT_EQ(out.nodey(2, 1, 1), 6);
    EXPECT_EQ(out.comment, "samples");
}

TEST_F(ReshapeTest, CountSpreadAssignmentCounts) {
    struct Case {
        std::string count, assign;
        V added;
    } cases[] = {
        {"2", "5", {"h", "h"}},    {"2", "0", {"o", "o"}},        {"2", "-1", {"o", "o"}},
        {"2", "null", {"o", "o"}}, {"3", "1.5", {"h", "h", "o"}},
    };
    // The assign value sets how many leading copies get the hit value. 5 is held to the 2 copies,
    // 0, -1 and null give none, and 1.5 rounds to 2 of the 3 copies.
    for (const Case& c : cases) {
        VectorData in = Make({"n", "m"}, {Point("P", {c.count, c.assign})});
        CountSpreadOptions opt;
        opt.countK = 1;
        opt.assign = true;
        opt.assignK = 2;
        opt.hitValue = "h";
        opt.otherValue = "o";
        VectorData out;
        ASSERT_EQ(CountSpreadData(in, opt, out).status, ReshapeStatus::Done);
        V added;
        for (int j = 1; j <= out.objn(); ++j) added.emplace_back(out.val(j, 3));
        EXPECT_EQ(added, c.added) << c.count << " " << c.assign;
    }
}

TEST_F(ReshapeTest, CountSpreadNamesTheTenthCopyWithoutPadding) {
    VectorData in = Make({"n"}, {Point("P7", {"10"})});
    CountSpreadOptions opt;
    opt.countK = 1;
    VectorData out;
    ASSERT_EQ(CountSpreadData(in, opt, out).status, ReshapeStatus::Done);
    // Without assign no variable is added, so only n remains.
    EXPECT_EQ(out.objname(10), "P7_10");
    EXPECT_EQ(Names(out), V{"n"});
}

TEST_F(ReshapeTest, CountSpreadRefusesBeforeBuilding) {
    CountSpreadOptions opt;
    opt.countK = 1;
    VectorData out;
    // A huge count is refused from the first pass, before any copy is made.
    VectorData huge = Make({"n"}, {Point("P", {"1"}), Point("Q", {"1E+12"})});
    // The total of 1 + 1e12 is reported in copies, and out gets no figure.
    CountSpreadResult r = CountSpreadData(huge, opt, out);
    EXPECT_EQ(r.status, ReshapeStatus::TooLarge);
    EXPECT_EQ(r.copies, 1e12 + 1);
    EXPECT_EQ(out.objn(), 0);
    // Counts that add up beyond the figure count a data set can hold.
    VectorData many = Make({"n"}, {Point("P", {"2E+9"}), Point("Q", {"2E+9"})});
    EXPECT_EQ(CountSpreadData(many, opt, out).status, ReshapeStatus::TooLarge);
    // A text that is not a count names its figure.
    VectorData bad = Make({"n"}, {Point("P", {"2"}), Point("Q", {"two"})});
    // badFigure is the 1-based number of the figure whose count failed to read, here Q.
    r = CountSpreadData(bad, opt, out);
    EXPECT_EQ(r.status, ReshapeStatus::Abandoned);
    EXPECT_EQ(r.badFigure, 2);
    EXPECT_EQ(r.badValue, "two");
    // Nothing to copy.
    VectorData none = Make({"n"}, {Point("P", {"0"}), Point("Q", {"null"})});
    EXPECT_EQ(CountSpreadData(none, opt, out).status, ReshapeStatus::Empty);
}

// ------------------------------------------------------------ value rows

TEST(ValueRowsTest, SplitValueRow) {
    struct Case {
        std::string line;
        int n;
        bool ok;
        V rows;
    } cases[] = {
        {"種B, D4", 1, true, {"種B,  D4"}},
        {"種A, D1, D2, D3 ", 1, true, {"種A,  D1", "種A,  D2", "種A,  D3 "}},
        {"a,b,", 1, true, {"a, b"}},
        {"a,,b", 1, true, {"a, ", "a, b"}},
        {"a,b,", 2, true, {}},
        {"a,b", 2, false, {}},
        {"", 1, false, {}},
        {"x,y,1,2", 2, true, {"x, y, 1", "x, y, 2"}},
        {"\"p,q\",1", 1, true, {"\"p, q\"", "\"p, 1"}},
        {"a,", 1, true, {}},
    };
    // The first n fields lead each row, and every later field gives one row joined with ", " that
    // keeps its own spaces, so " D4" ends up after two spaces. A trailing empty field adds no row
    // but an inner one does, and commas inside quotes still split. A line with no field past the
    // fixed ones fails unless it ends in a comma.
    for (const Case& c : cases) {
        V rows;
        EXPECT_EQ(SplitValueRow(c.line, c.n, rows), c.ok) << c.line;
        EXPECT_EQ(rows, c.rows) << c.line;
    }
}

TEST(ValueRowsTest, FixedFieldCount) {
    struct Case {
        std::string text;
        bool ok;
        int n;
    } cases[] = {{"1", true, 1},    {"2.5", true, 2}, {"1.5", true, 2}, {"0", false, 0},
                 {"0.5", false, 0}, {"-1", false, 0}, {"a", false, 0},  {" 3 ", true, 3}};
    // Field counts round half to even like copy counts, so 2.5 and 1.5 both give 2. Anything that
    // rounds below 1, such as 0.5, fails.
    for (const Case& c : cases) {
        int n = 0;
        EXPECT_EQ(ReadFixedFieldCount(c.text, n), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n, c.n) << c.text;
        }
    }
}

TEST(ValueRowsTest, ShortLinesMessage) {
    struct Case {
        std::vector<long long> lines;
        long long count;
        std::string text;
    } cases[] = {
        {{3}, 1, " 3行のデータ数が足りません"},
        {{2, 3, 4}, 3, " 2, 3, 4行のデータ数が足りません"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10, " 1, 2, 3, 4, 5, 6, 7, 8, 9, 10行のデータ数が足りません"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 20000, " 1, 2, 3, 4, 5, 6, 7, 8, 9, 10行ほか 19990行のデータ数が足りません"},
    };
    // Up to ten line numbers are listed. Past ten the rest are only counted: 20000 - 10 = 19990.
    for (const Case& c : cases) EXPECT_EQ(ShortLinesMessage(c.lines, c.count), c.text);
}

class ValueRowsFileTest : public testing::FileTest {
protected:
    // Every file a test uses lives in the fixture's folder dir_.
    std::string path(const std::string& n) { return (dir_ / n).string(); }
    void write(const std::string& n, const std::string& bytes) { WriteRaw(path(n), bytes); }
    std::string read(const std::string& n) { return ReadRaw(path(n)); }
};

TEST_F(ValueRowsFileTest, WritesHeaderAndOneLinePerValue) {
    write("in.csv", "h1,h2\r\nA,1,2\r\nB\r\nC,3\r\n");
    V shown;
    std::vector<long long> shortLines;
    ValueRowsSink sink;
    sink.written = [&](const std::string& l) { shown.push_back(l); };
    sink.tooShort = [&](long long k) { shortLines.push_back(k); };
    V texts;
    const auto r = ValueRowsToList(path("in.csv"), path("out.csv"), 1, sink,
                                   Feedback([&](const std::string& t) { texts.push_back(t); }));
    ASSERT_EQ(r.status, ValueRowsStatus::Done);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(texts, (V{" 1行", " 2行", " 3行"}));
    EXPECT_EQ(read("out.csv"), "h1,h2\r\nA, 1\r\nA, 2\r\nC, 3\r\n");
    EXPECT_EQ(shown, (V{"h1,h2", "A, 1", "A, 2", "C, 3"}));
    EXPECT_EQ(shortLines, std::vector<long long>{2});
}

TEST_F(ValueRowsFileTest, NeverCreatesTheOutputBeforeTheInputIsOpen) {
    write("old.csv", "keep me\r\n");
    // A missing input leaves no output, and an existing output keeps its bytes; an empty input
    // likewise leaves old.csv as it was.
    const auto r = ValueRowsToList(path("missing.csv"), path("out.csv"), 1, {});
    EXPECT_EQ(r.status, ValueRowsStatus::InputUnreadable);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(std::filesystem::exists(path("out.csv")));
    EXPECT_EQ(ValueRowsToList(path("missing.csv"), path("old.csv"), 1, {}).status, ValueRowsStatus::InputUnreadable);
    EXPECT_EQ(read("old.csv"), "keep me\r\n");
    write("empty.csv", "");
    EXPECT_EQ(ValueRowsToList(path("empty.csv"), path("old.csv"), 1, {}).status, ValueRowsStatus::EmptyInput);
    EXPECT_EQ(read("old.csv"), "keep me\r\n");
}

TEST_F(ValueRowsFileTest, RefusesAnOutputThatIsItsInput) {
    write("in.csv", "h\r\nA,1\r\n");
    EXPECT_EQ(ValueRowsToList(path("in.csv"), path("in.csv"), 1, {}).status, ValueRowsStatus::SameFile);
    // A path through "." still names the input, and the input is left unchanged.
    EXPECT_EQ(ValueRowsToList(path("in.csv"), (dir_ / "." / "in.csv").string(), 1, {}).status,
              ValueRowsStatus::SameFile);
    EXPECT_EQ(read("in.csv"), "h\r\nA,1\r\n");
}

TEST_F(ValueRowsFileTest, HeaderOnlyInput) {
    write("in.csv", "only,a,header");
    // A header with no line break still ends with CRLF in the output.
    ASSERT_EQ(ValueRowsToList(path("in.csv"), path("out.csv"), 5, {}).status, ValueRowsStatus::Done);
    EXPECT_EQ(read("out.csv"), "only,a,header\r\n");
}

TEST_F(ValueRowsFileTest, MapSheetIndexEntries) {
    write("ZUMEI.CSV", "523901,\"Name, with comma\"\r\n523902, Second \r\n523903");
    V e = ReadMapSheetIndex(path("ZUMEI.CSV"));
    // Each entry is the code, a space, a full-width space and the name, with quotes and outer
    // spaces removed. A line with no name gives an empty name, the second argument caps the number
    // of entries, and a missing file gives none.
    EXPECT_EQ(e, (V{"523901 　Name, with comma", "523902 　Second", "523903 　"}));
    EXPECT_EQ(ReadMapSheetIndex(path("ZUMEI.CSV"), 2).size(), 2u);
    EXPECT_TRUE(ReadMapSheetIndex(path("none.csv")).empty());
}

// ------------------------------------------------------------ valNumber window

class ValNumberWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<valNumber>("valNumber");
        // Each test starts with the registered window already shown.
        w = Show<valNumber>("valNumber");
        ASSERT_NE(w, nullptr);
    }
    void Run(const std::string& in, const std::string& out) {
        // The fields are set inside Act before Command2 is pressed.
        Act(w, [&] {
            w->Text1.setText("1");
            w->Text7.setText(in);
            w->Text11.setText(out);
        });
        Press(w->Command2);
    }
    valNumber* w = nullptr;
};

// Thousands of short lines give one message, not one each; a huge output
// shows its first lines and "以下略" while the file holds every line.
TEST_F(ValNumberWindowTest, OneMessageAndABoundedList) {
    std::string in = "h\r\n";
    // 20000 lines with no value field are all short, yet they yield one message naming the first
    // ten.
    for (int i = 0; i < 20000; ++i) in += "short\r\n";
    in += "A";
    // kListLimit + 5 values on one line give kListLimit + 5 output lines, and with the header the
    // file holds kListLimit + 6 line breaks. The list stops at kListLimit entries followed by 以下略.
    for (int i = 0; i < valNumber::kListLimit + 5; ++i) in += ",v";
    in += "\r\n";
    WriteRaw((dir_ / "in.csv").string(), in);
    Run("in.csv", "out.csv");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find(" 1, 2, 3, 4, 5, 6, 7, 8, 9, 10行ほか 19990行のデータ数が足りません"),
              std::string::npos);
    EXPECT_EQ(w->Label20.caption(), "終了");
    ASSERT_EQ(w->List1.listCount(), valNumber::kListLimit + 1);
    EXPECT_EQ(w->List1.list(valNumber::kListLimit), "以下略");
    const std::string out = ReadRaw((dir_ / "out.csv").string());
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), valNumber::kListLimit + 5 + 1);
}

// When the output cannot be saved at the end, the list does not show the
// lines as if they were saved.
TEST_F(ValNumberWindowTest, AFailedSaveLeavesNoLinesShown) {
    WriteRaw((dir_ / "in.csv").string(), "h\r\nA,1,2\r\nB,3\r\n");
    // The target turns into a folder while the run goes on.
    App::instance().setYieldHook([this] {
        std::error_code e;
        std::filesystem::create_directories(dir_ / "out.csv" / "inside", e);
    });
    Run("in.csv", "out.csv");
    // The hook is cleared so later tests run without it.
    App::instance().setYieldHook({});
    EXPECT_EQ(w->List1.listCount(), 0);
    EXPECT_EQ(w->Label20.caption(), "処理中止");
    ASSERT_EQ(messages.shown.size(), 1u);
}

}  // namespace
}  // namespace tv
