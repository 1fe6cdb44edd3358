// Every shared writer against the texts of numbers that are not finite: a
// numeric variable (a name not ending in "$") refuses them before the target
// is touched, naming the figure or cell, the variable and the value; finite
// numbers at the ends of the double range and any text of a text variable
// are written and read back as they were. A refusal names the figure where
// it stands in the file read and says what to do.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "core/read_table.h"
#include "core/table_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "file_fixture.h"

namespace tv {
namespace {

class FiniteWritersTest : public testing::FileTest {};

// A vector data set (or table) of two points with a numeric attribute "h"
// and a text attribute "note$"; figure 2 holds `h` and `note`.
VectorData TwoPoints(const std::string& h, const std::string& note) {
    VectorData d;
    d.filetype = "vector";
    d.comment = "c";
    d.setHeader(VectorData::StandardHeader({"h", "note$"}, 5), 2);
    const char* names[] = {"P1", "P2"};
    for (int j = 1; j <= 2; ++j) {
        d.addFigure("point", names[j - 1]);
        d.setVal(j, 1, j == 2 ? h : "1");
        d.setVal(j, 2, j == 2 ? note : "a");
        d.addPart("");
        d.addNode(j, 2 * j);
    }
    return d;
}

// A raster of one row of two cells: variable 1 "h" (numeric) and variable 2
// "note$" (text); cell (1, 2) of each holds `h` and `note`.
RasterData RowOfTwo(const std::string& h, const std::string& note) {
    RasterData d;
    d.dimension({2, 2, 0, 2, 1, 0, 1});
    d.comment = "c";
    d.setValname(1, "h");
    d.setValname(2, "note$");
    d.setVal(1, 1, 1, "1");
    d.setVal(1, 1, 2, h);
    d.setVal(2, 1, 1, "a");
    d.setVal(2, 1, 2, note);
    return d;
}

// How each writer writes a data set holding (h, note); the text the file
// must read back with, read by the readers of its kind.
struct Writer {
    const char* name;
    std::function<RunStatus(const std::string& h, const std::string& note, const std::string& target)> write;
    std::function<bool(const std::string& target, std::string& h, std::string& note)> readBack;
    const char* refusal;  // the message for h = "1e999"
};

bool ReadVectorBack(const std::string& target, std::string& h, std::string& note) {
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = target;
    VectorData d;
    if (ReadVectorFile(lock, d, o).result != FileReadResult::Read || d.objn() != 2) return false;
    h = d.val(2, 1);
    note = d.val(2, 2);
    return true;
}

bool ReadRasterBack(const std::string& target, std::string& h, std::string& note) {
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = target;
    RasterData d;
    if (ReadRasterFile(lock, d, o).result != FileReadResult::Read || d.valn() < 2) return false;
    h = d.val(1, 1, 2);
    note = d.val(2, 1, 2);
    return true;
}

bool ReadTableBack(const std::string& target, std::string& h, std::string& note) {
    WorkFileReadLock lock;
    TableFileReadOptions o;
    o.path = target;
    VectorData d;
    if (ReadTableFile(lock, d, o).result != FileReadResult::Read || d.objn() != 2) return false;
    h = d.val(2, 1);
    note = d.val(2, 2);
    return true;
}

const char* const kFigureRefusal =
    "図形 2（P2）のhが数値になりません：1e999　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません";
const char* const kCellRefusal =
    "変数 1（h）　行 1　列 2 の値が数値になりません：1e999　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません";

std::vector<Writer> Writers() {
    FileContext ctx;
    return {
        {"VectorFileWrite",
         [ctx](const std::string& h, const std::string& note, const std::string& target) {
             VectorData d = TwoPoints(h, note);
             return VectorFileWrite(target, d, ctx);
         },
         ReadVectorBack, kFigureRefusal},
        {"vector TrimmedCopy",
         [ctx](const std::string& h, const std::string& note, const std::string& target) {
             VectorData d = TwoPoints(h, note);
             return TrimmedCopy(d, target, ctx);
         },
         ReadVectorBack, kFigureRefusal},
        {"RasterFileWrite",
         [ctx](const std::string& h, const std::string& note, const std::string& target) {
             RasterData d = RowOfTwo(h, note);
             return RasterFileWrite(target, d, ctx);
         },
         ReadRasterBack, kCellRefusal},
        {"raster TrimmedCopy",
         [ctx](const std::string& h, const std::string& note, const std::string& target) {
             RasterData d = RowOfTwo(h, note);
             return TrimmedCopy(d, target, ctx);
         },
         ReadRasterBack, kCellRefusal},
        {"RasterFileWriteWith",
         [ctx](const std::string& h, const std::string& note, const std::string& target) {
             const RasterData d = RowOfTwo(h, note);
             return RasterFileWriteWith(
                 target, d, {"g"}, [](int, int, std::string& t) { t += "7,8,"; }, ctx);
         },
         ReadRasterBack, kCellRefusal},
        {"TrimmedCopyWith",
         [ctx](const std::string& h, const std::string& note, const std::string& target) {
             const RasterData d = RowOfTwo(h, note);
             return TrimmedCopyWith(
                 d, {"g"}, [](int, int, std::string& t) { t += "7,8,"; }, target, ctx);
         },
         ReadRasterBack, kCellRefusal},
        {"TableExport",
         [](const std::string& h, const std::string& note, const std::string& target) {
             return TableExport(target, TwoPoints(h, note), TableMissing{}, Feedback());
         },
         ReadTableBack, kFigureRefusal},
    };
}

TEST_F(FiniteWritersTest, NumericVariablesRefuseTextsOfNumbersThatAreNotFinite) {
    struct Case {
        const char* value;
        bool refused;
    };
    const Case cases[] = {
        {"1e999", true},
        {"-1e999", true},
        {"nan", true},
        {"inf", true},
        {" -INF ", true},
        {"NaN", true},
        {"Infinity", true},
        {" Inf", true},
        {"1.#INF", true},
        {"-1E+400", true},
        {"1E+308", false},
        {"-1E+308", false},
        {"1E-320", false},
        {"1E-400", false},
        // A text that is no number is what a numeric variable may hold today.
        {"abc", false},
        {"info", false},
    };
    for (const Writer& w : Writers()) {
        for (const Case& c : cases) {
            const std::string what = std::string(w.name) + " " + c.value;
            messages.shown.clear();
            WriteRaw("keep.csv", "user's file");
            // The value in the numeric variable, the text variable plain.
            const RunStatus st = w.write(c.value, "b", "keep.csv");
            if (c.refused) {
                EXPECT_FALSE(st) << what;
                EXPECT_EQ(ReadRaw("keep.csv"), "user's file") << what;
                EXPECT_FALSE(Exists(kTrimWork)) << what;
                continue;
            }
            ASSERT_TRUE(st) << what << ": " << st.message;
            std::string h, note;
            ASSERT_TRUE(w.readBack("keep.csv", h, note)) << what;
            EXPECT_EQ(h, c.value) << what;
            // A finite number reads as the number it is written as.
            double v = 0;
            if (StrictNumber(c.value, v)) {
                double back = 0;
                EXPECT_TRUE(StrictNumber(h, back) && std::isfinite(back) && back == v) << what;
            }
        }
        // The message names the figure or the cell, the variable and the value.
        messages.shown.clear();
        WriteRaw("keep.csv", "user's file");
        EXPECT_EQ(Told(w.write("1e999", "b", "keep.csv")), 1) << w.name;
        EXPECT_EQ(Shown(), std::vector<std::string>{w.refusal}) << w.name;

        // A text variable keeps any text: each refused value is written as
        // it stands and read back.
        for (const char* text : {"1e999", "-1e999", "nan", "inf", "1E+308", "1E-320"}) {
            const std::string what = std::string(w.name) + " note$ " + text;
            RemoveFile("keep.csv");
            const RunStatus st = w.write("2", text, "keep.csv");
            ASSERT_TRUE(st) << what << ": " << st.message;
            std::string h, note;
            ASSERT_TRUE(w.readBack("keep.csv", h, note)) << what;
            EXPECT_EQ(h, "2") << what;
            EXPECT_EQ(note, text) << what;
        }
    }
}

// A result whose figures are not the figures read, one for one: figure j is
// a copy of figure from[j - 1] of `read`, renamed "<name>_<j>".
VectorData CopiesOf(const VectorData& read, const std::vector<int>& from) {
    VectorData d;
    d.filetype = read.filetype;
    d.comment = read.comment;
    d.setHeader(read.valnames(), read.valn());
    for (int f : from) {
        const int j = d.addFigureFrom(read, f, true);
        d.setObjname(j, std::string(read.objname(f)) + "_" + std::to_string(j));
    }
    return d;
}

// The writers name a refused figure where the places put it: the figure of
// the file read whose value it is, by its number and name there, and the
// file when the places name one; where they name no figure, or there are
// none, by the figure written. The coordinates are asked for as value 0.
TEST_F(FiniteWritersTest, RefusalsNameTheFigureWhereThePlacesPutIt) {
    const VectorData read = TwoPoints("1e999", "b");  // P1 holds h 1, P2 "1e999"
    const std::string valueTail =
        "のhが数値になりません：1e999　値を直すか，文字として残すには変数名の末尾を $ にしてください．"
        "ファイルは書き出していません";
    // P1 twice, then P2: the value refused is the result's third figure.
    VectorData result = CopiesOf(read, {1, 1, 2});
    struct Case {
        const char* name;
        FigurePlaces places;
        std::string message;
    };
    const Case cases[] = {
        {"none", {}, "図形 3（P2_3）" + valueTail},
        {"copies", PlacesIn(read, std::vector<int>{1, 1, 2}), "読み込んだファイルの図形 2（P2）" + valueTail},
        {"by value",
         PlacesIn(
             read, [](int, int k) { return k == 1 ? 2 : 1; }, "ファイル２"),
         "ファイル２の図形 2（P2）" + valueTail},
        {"no figure", PlacesIn(read, [](int, int) { return 0; }), "図形 3（P2_3）" + valueTail},
        {"beyond the list", PlacesIn(read, std::vector<int>{1}), "図形 3（P2_3）" + valueTail},
        {"beyond the file", PlacesIn(read, std::vector<int>{1, 1, 3}), "図形 3（P2_3）" + valueTail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VectorWriteFault(result, c.places), c.message) << c.name;
        FileContext ctx;
        ctx.places = c.places;
        messages.shown.clear();
        for (const std::string target : {"vector.csv", "trimmed.csv"}) {
            const RunStatus st =
                target == "vector.csv" ? VectorFileWrite(target, result, ctx) : TrimmedCopy(result, target, ctx);
            EXPECT_EQ(st.message, c.message) << c.name << " " << target;
            EXPECT_FALSE(Exists(target)) << c.name << " " << target;
        }
        EXPECT_EQ(TableExport("table.csv", result, TableMissing{}, Feedback(), c.places).message, c.message) << c.name;
        EXPECT_FALSE(Exists("table.csv")) << c.name;
    }

    // A place naming the variable of the file read, where the window names
    // the result's after something else: the message names that one and
    // asks only to correct the value.
    EXPECT_EQ(VectorWriteFault(result,
                               [](int, int) {
                                   return FigurePlace{2, "P2", kFileRead, "cover"};
                               }),
              "読み込んだファイルの図形 2（P2）のcoverが数値になりません：1e999　値を直してください．"
              "ファイルは書き出していません");

    // A coordinate: the place of value 0, and the user is asked only to
    // correct it.
    result.setVal(3, 1, "3");
    result.nodex(2, 1, 1) = std::numeric_limits<double>::infinity();
    EXPECT_EQ(VectorWriteFault(result, PlacesIn(read, [](int, int k) { return k == 0 ? 1 : 2; })),
              "読み込んだファイルの図形 1（P1）の座標が数値になりません： Inf, 2　値を直してください．"
              "ファイルは書き出していません");
}

// The remedy offers the "$" only where it keeps the value as text: not for a
// coordinate, nor for a cell of a variable whose name ends in one already.
TEST(NotFiniteMessages, TheRemedyFitsTheValue) {
    EXPECT_EQ(
        FigureNotFiniteMessage({4, "a", "ファイル１"}, "座標", " NaN, 1", NotFiniteRemedy::Correct),
        "ファイル１の図形 4（a）の座標が数値になりません： NaN, 1　値を直してください．ファイルは書き出していません");
    EXPECT_EQ(FigureNotFiniteMessage({4, "a"}, "h", "nan", NotFiniteRemedy::CorrectOrText),
              "図形 4（a）のhが数値になりません：nan　値を直すか，文字として残すには変数名の末尾を $ "
              "にしてください．ファイルは書き出していません");
    EXPECT_EQ(CellNotFiniteMessage(2, "g", 3, 4, "inf"),
              "変数 2（g）　行 3　列 4 の値が数値になりません：inf　値を直すか，文字として残すには変数名の末尾を $ "
              "にしてください．ファイルは書き出していません");
    EXPECT_EQ(CellNotFiniteMessage(2, "g$", 3, 4, "inf"),
              "変数 2（g$）　行 3　列 4 の値が数値になりません：inf　値を直してください．ファイルは書き出していません");
}

TEST(NonFiniteNumberTextTest, TheTextsNoNumberReaderTakes) {
    const char* notFinite[] = {"1e999",     "-1e999", "+1E+400", " 1e999 ", "nan",      "NaN",  "-nan",
                               "nan(0x1)",  "inf",    "-INF",    " Inf",    "-Inf",     " NaN", "Infinity",
                               "-infinity", "1.#INF", "-1.#IND", "1.#QNAN", "\t-inf\t", nullptr};
    for (const char* const* t = notFinite; *t; ++t) {
        EXPECT_TRUE(NonFiniteNumberText(*t)) << *t;
        double v = 0;
        EXPECT_FALSE(StrictNumber(*t, v)) << *t;
        EXPECT_FALSE(CoordinateNumber(*t, v)) << *t;
    }
    // 400 digits: beyond the double range without an exponent.
    EXPECT_TRUE(NonFiniteNumberText(std::string(400, '9')));
    for (const char* t : {"", " ", "null", "NULL", "abc", "info", "nano", "in", "12", "-.5", "1E+308",
                          "-1.79769313486231E+308", "1E-320", "1E-400", "1e999abc", "5#3", "Inf2", "1.#", "e5"})
        EXPECT_FALSE(NonFiniteNumberText(t)) << t;
    // The smallest doubles stay finite numbers to the readers.
    double v = 1;
    ASSERT_TRUE(StrictNumber("1E-320", v));
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_LT(v, 1e-300);
}

}  // namespace
}  // namespace tv
