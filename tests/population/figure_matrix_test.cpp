#include "population/figure_matrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/attributes/merge_fixtures.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

class FigureMatrixTest : public testing::FileTest {
protected:
    // Figures A, B, C and a second A.
    VectorData figures = Make({"v"}, {Point("A", {"1"}), Point("B", {"1"}), Point("C", {"1"}), Point("A", {"1"})});
};

// Entries by their headings; entries the file does not give keep the fill.
TEST_F(FigureMatrixTest, EntriesByHeadings) {
    const double no = 1e300;
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        double fill;
        // Rows of the 4 x 4 result.
        std::vector<std::vector<double>> want;
    };
    const Case cases[] = {
        {"a full table; an empty value reads as 0",
         {",A,B,C", "A,,1,2", "B,3,,4", "C,5,6,"},
         no,
         {{0, 1, 2, no}, {3, 0, 4, no}, {5, 6, 0, no}, {no, no, no, no}}},
        // Sources A and B, targets C and A: no entry on the diagonal but A's.
        {"the diagonal missing stays at the fill",
         {"x,C,A", "A,1,2", "B,3,4"},
         no,
         {{2, no, 1, no}, {4, no, 3, no}, {no, no, no, no}, {no, no, no, no}}},
        // Rows and columns in any order; a heading twice: the later wins.
        {"a heading twice",
         {",C,A,C", "B,1,2,3", "B,4,5,6"},
         no,
         {{no, no, no, no}, {5, no, 6, no}, {no, no, no, no}, {no, no, no, no}}},
        // The second figure named A gets nothing.
        {"two figures of one name", {",A", "A,7", "A,8"}, 0, {{8, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        // Unknown headings cost their row or column, whatever they hold.
        {"unknown headings dropped",
         {",A,Z,B", "Z,x,y,z", "B,1,null,2", "a,3,4,5"},
         0,
         {{0, 0, 0, 0}, {1, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        // Blanks around fields, quotes and blank lines.
        {"field rules",
         {" , \"B\" ,\"C,1\"", "", "  B ,  2.5 , 9", "   "},
         0,
         {{0, 0, 0, 0}, {0, 2.5, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"only headings", {",A,B"}, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        WriteSjis("m.csv", testing::Crlf(c.lines));
        SquareTable t;
        RunStatus r = ReadFigureMatrix("m.csv", figures, c.fill, t);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
        ASSERT_EQ(t.size(), 4) << c.what;
        for (int row = 1; row <= 4; ++row)
            for (int col = 1; col <= 4; ++col)
                EXPECT_EQ(t(row, col), c.want[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)])
                    << c.what << " (" << row << ", " << col << ")";
        // The first line stays in the work file, as it is.
        EXPECT_EQ(ReadUtf8("tempA.tmp"), c.lines[0] + "\r\n") << c.what;
    }
}

// A line with more or fewer values than the column headings would shift every
// later value: the file is refused, naming it and the line.
TEST_F(FigureMatrixTest, Refusals) {
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    };
    const Case cases[] = {
        {{",A,B,C", "A,0,1,2", "B,3,4", "C,5,6,7"},
         "図形行列ファイル m.csv の 3行目の値の数が 2個です．列見出しの図形の数（ 3個）と同じ数の値が必要です"},
        {{",A,B,C", "A,0,1,2", "B,3,4,5,", "C,5,6,7"},
         "図形行列ファイル m.csv の 3行目の値の数が 4個です．列見出しの図形の数（ 3個）と同じ数の値が必要です"},
        {{",A,B", "Z,1", "A,1,2"},
         "図形行列ファイル m.csv の 2行目の値の数が 1個です．列見出しの図形の数（ 2個）と同じ数の値が必要です"},
        {{",A,B", "A,1,null"}, "図形行列ファイル m.csv の 2行目，列 B の値が数値ではありません：null"},
        {{",A,B", "A,1,1e400"}, "図形行列ファイル m.csv の 2行目，列 B の値が数値ではありません：1e400"},
        {{}, "図形行列ファイル m.csv に見出しの行がありません"},
    };
    for (const Case& c : cases) {
        WriteSjis("m.csv", testing::Crlf(c.lines));
        SquareTable t(2, 0);
        RunStatus r = ReadFigureMatrix("m.csv", figures, 1e300, t);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(t.size(), 0) << c.message;
    }
    SquareTable t;
    EXPECT_EQ(ReadFigureMatrix("none.csv", figures, 0, t).message, "ファイルを開けません：none.csv");
    // The work file itself is not read (its first line would replace it).
    WriteSjis("tempA.tmp", testing::Crlf({",A", "A,1"}));
    EXPECT_FALSE(ReadFigureMatrix("tempA.tmp", figures, 0, t).ok);
    EXPECT_EQ(ReadUtf8("tempA.tmp"), testing::Crlf({",A", "A,1"}));
}

}  // namespace
}  // namespace tv
