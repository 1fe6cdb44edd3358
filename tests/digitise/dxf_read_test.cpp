// DXF drawings to vector files: item kinds, slots, header names, bad input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/vector_file.h"
#include "tests/core/file_fixture.h"
#include "digitise/dxf_read.h"
#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

class DxfReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_dxf_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The old folder is restored before the temp folder is removed, so the process is never
        // left in a deleted working directory.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // Writes the pairs one line each and converts them; the output's lines.
    std::vector<std::string> convert(const std::vector<std::string>& lines, std::string* message = nullptr,
                                     DxfOutcome* outcome = nullptr) {
        {
            // The stream is closed by the end of this block, so the input is complete on disk
            // before DxfConvert opens it.
            std::ofstream f("d.dxf", std::ios::binary);
            for (const auto& l : lines) f << l << "\r\n";
        }
        DxfOutcome o;
        // An empty message means the conversion succeeded; the tests assert on it where it
        // matters.
        std::string m = DxfConvert("d.dxf", "d.csv", Feedback(), o);
        if (message) *message = m;
        if (outcome) *outcome = o;
        std::vector<std::string> out;
        std::ifstream f("d.csv", std::ios::binary);
        std::string l;
        // getline splits on '\n' only, so the '\r' of each CRLF line is dropped here, and each
        // line is converted from Shift-JIS for comparison with UTF-8 literals.
        while (std::getline(f, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(SjisToUtf8(l));
        }
        return out;
    }
    fs::path old_, dir_;
};

// The 19 value columns before type$, name$ and NodeNum; the vector checker's valn of 19 below
// matches them. Corner columns are appended after NodeNum.
const std::string kHeader19 =
    "objtype$, auxobjtype$, xx1, yy1, zz1, xx2, yy2, zz2, xx3, yy3, zz3, xx4, yy4, zz4, "
    "vtext$, vcolor, vlinetype, rcircle, allcomments$, type$, name$, NodeNum";

TEST_F(DxfReadTest, ItemKindsGiveTheirFiguresAndSlots) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string record;  // line 4 of the output
    };
    // For TEXT, codes 1 and 3 both fill vtext$ and the later value "b" is kept. The layer (8) and
    // handle (5) appear only as "(code@value)" in allcomments$.
    const std::vector<Case> cases = {
        {"line z only in zz1 and zz2",
         {"0", "LINE", "10", "1", "20", "2", "30", "7", "11", "3", "21", "4", "31", "8"},
         "line, , 1, 2, 7, 3, 4, 8, , , , , , , , , , , , line, LINE 1,  2 , 1, 2, 3, 4"},
        {"solid corners in code order",
         {"0", "SOLID", "10", "0", "20", "0", "11", "1", "21", "0", "12", "0", "22", "1", "13", "1", "23", "1"},
         "polygon, SOLID, 0, 0, , 1, 0, , 0, 1, , 1, 1, , , , , , , polygon, SOLID 1,  4 , 0, 0, 1, 0, 0, 1, 1, 1"},
        {"circle at its centre with radius",
         {"0", "CIRCLE", "10", "5", "20", "6", "40", "2.5", "62", "1", "6", "DASHED"},
         "point, CIRCLE, 5, 6, , , , , , , , , , , , 1, DASHED, 2.5, , point, CIRCLE 1,  1 , 5, 6"},
        {"marker at 0 0",
         {"0", "SECTION", "2", "ENTITIES"},
         "point, SECTION, 0, 0, 0, , , , , , , , , , ENTITIES, , , , , point, SECTION 1,  1 , 0, 0"},
        {"marker with its own corner",
         {"0", "VERTEX", "10", "4", "20", "5"},
         "point, VERTEX, 4, 5, 0, , , , , , , , , , , , , , , point, VERTEX 1,  1 , 4, 5"},
        {"layer and handle only in the comments, last text wins",
         {"0", "TEXT", "8", "0", "5", "1A", "1", "a", "3", "b", "10", "1", "20", "1"},
         "point, , 1, 1, , , , , , , , , , , b, , , , (8@0) (5@1A) , point, TEXT 1,  1 , 1, 1"},
        {"value with a comma stays one field",
         {"0", "TEXT", "1", "Hello, world", "62", "5"},
         "point, , , , , , , , , , , , , , \"Hello, world\", 5, , , , point, TEXT 1,  1 , , "},
        {"blanks around lines dropped",
         {"  0", "POINT  ", " 10", " 1.5 ", " 20", "\t2"},
         "point, , 1.5, 2, , , , , , , , , , , , , , , , point, POINT 1,  1 , 1.5, 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string m;
        auto out = convert(c.lines, &m);
        ASSERT_EQ(m, "");
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0], "vector");
        EXPECT_EQ(out[1], "original DXF file: d.dxf");
        EXPECT_EQ(out[3], c.record);
    }
}

TEST_F(DxfReadTest, HeaderFollowsTheWidestFigureWritten) {
    // Corner codes up to 13 in a table, but the widest figure is a line.
    DxfOutcome o;
    // VPORT has corner codes 10 to 13 but no matching 20 to 23, so it does not widen the header.
    // The header's corner columns stop at the LINE's two corners, and items counts both VPORT and
    // LINE.
    auto out = convert({"999", "comment", "10", "9",    "0",  "VPORT", "10", "0", "11", "0", "12", "0",
                        "13",  "0",       "0",  "LINE", "10", "1",     "20", "1", "11", "2", "21", "2"},
                       nullptr, &o);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[2], kHeader19 + ", xx1, yy1, xx2, yy2");
    EXPECT_EQ(o.cornerMax, 4);
    EXPECT_EQ(o.items, 2);
    // The pairs before the first item are not written.
    EXPECT_EQ(out[3].find("comment"), std::string::npos);
    EXPECT_EQ(out[3].find("(999"), std::string::npos);

    // The file passes the vector checker.
    VectorSize s;
    int erf = 0;
    erf = Told(filecomma("d.csv", "t.csv"));
    erf = Told(VectorFileSize("t.csv", s, WindowFeedback()));
    EXPECT_EQ(erf, 0);
    // The converted file passes the checker with 19 value columns, so the appended corner columns
    // are not counted as values.
    EXPECT_EQ(s.valn, 19);

    // A file with no item gives the bare header and resets cornerMax to 0, so the outcome is
    // rewritten on each call rather than accumulated.
    auto empty = convert({"999", "nothing"}, nullptr, &o);
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[2], kHeader19);
    EXPECT_EQ(o.cornerMax, 0);
}

TEST_F(DxfReadTest, BadInputLeavesAnOlderOutputWhole) {
    { std::ofstream("d.csv") << "older"; }
    // The third line "ten" is not an integer group code, and the message names that line and its
    // text. The missing input below fails too, and after both failures the older d.csv is still
    // whole.
    std::ofstream("d.dxf", std::ios::binary) << "0\r\nLINE\r\nten\r\n1\r\n";
    DxfOutcome o;
    EXPECT_EQ(DxfConvert("d.dxf", "d.csv", Feedback(), o),
              "DXFファイルの3行目のグループコードが整数ではありません：ten");
    EXPECT_EQ(DxfConvert("none.dxf", "d.csv", Feedback(), o), "ファイルを開けません：none.dxf");
    std::ifstream f("d.csv");
    std::string s;
    std::getline(f, s);
    EXPECT_EQ(s, "older");
}

// These 150 POINT items are 300 pairs, written with LF-only line ends, unlike convert. The
// expected feedback is two scan-phase messages, at 0 and 100, then one convert-phase message at
// 100.
TEST_F(DxfReadTest, ProgressEveryHundredPairsAndItems) {
    std::vector<std::string> lines;
    for (int i = 0; i < 150; ++i) {
        lines.push_back("0");
        lines.push_back("POINT");
    }
    {
        std::ofstream f("d.dxf", std::ios::binary);
        for (const auto& l : lines) f << l << "\n";
    }
    std::vector<std::string> seen;
    DxfOutcome o;
    ASSERT_EQ(DxfConvert("d.dxf", "d.csv", Feedback([&](const std::string& t) { seen.push_back(t); }), o), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"調査中  0", "調査中  100", "変換中  100"}));
}

}  // namespace
}  // namespace tv
