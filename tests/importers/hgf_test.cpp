/*
 * Tests for the 10 m elevation grid importer and the form that drives it. SplitHgfName and
 * CheckHgfName turn a file name into its parts and a mesh outline, and ReadHgfGrid parses the
 * header and values into an HgfGrid. WriteHgfPoints then writes that grid as one CSV point per
 * cell, using a job whose outline comes from the name check. The Gismap10m tests drive the same
 * read-then-write path through the window: they pick a file, press the run button, and check that
 * each refusal leaves no output and the button enabled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importers/gismap10m.h"
#include "importers/hgf10m.h"
#include "tests/importers/elevation_support.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::CrlfLines;
using testing::ExpectCoordinate;
using testing::ExpectPoint;
using testing::Fields;
using testing::FileTest;
using testing::ProjRef;

// The name is taken apart from the right. The last part is the extension, the one before it is the
// kind, defaulting to "dem" when only code and extension remain, and the one before that is the
// code. Leading parts such as "tokyo" are ignored, and a bare "hgf" leaves the code empty.
TEST(HgfName, PartsFromTheRight) {
    struct Case {
        const char* file;
        const char* extension;
        const char* kind;
        const char* code;
    } cases[] = {
        {"533945.hgf", "hgf", "dem", "533945"},         {"533945.dem.hgf", "hgf", "dem", "533945"},
        {"533945.slope.hgf", "hgf", "slope", "533945"}, {"tokyo.533945.dem.hgf", "hgf", "dem", "533945"},
        {"533945.HGF", "HGF", "dem", "533945"},         {"hgf", "hgf", "dem", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const HgfName n = SplitHgfName(c.file);
        EXPECT_EQ(n.extension, c.extension);
        EXPECT_EQ(n.kind, c.kind);
        EXPECT_EQ(n.code, c.code);
    }
}

// Splitting keeps an upper-case extension, but the check refuses it. The code must be exactly six
// digits. Under the standard mesh numbering, 53 gives 35°20′ and the fifth digit 4 adds 4 × 5′, so
// the box runs from 35°40′ to 35°45′. The digits 39 give 139°, and the last digit 5 adds 5 × 7.5′
// = 0.625°, so the box runs 7.5′ east to 139.75°.
TEST(HgfName, ChecksAndOutline) {
    MeshBounds b;
    EXPECT_EQ(CheckHgfName(SplitHgfName("533945.HGF"), b).message, "ファイルのタイプが正しくありません");
    EXPECT_EQ(CheckHgfName(SplitHgfName("53394.hgf"), b).message,
              "ファイル名の地図コードが２次メッシュの６桁の数字ではありません：53394");
    EXPECT_EQ(CheckHgfName(SplitHgfName("5339a5.hgf"), b).message,
              "ファイル名の地図コードが２次メッシュの６桁の数字ではありません：5339a5");
    ASSERT_TRUE(CheckHgfName(SplitHgfName("533945.dem.hgf"), b).ok);
    EXPECT_NEAR(b.south, 35 + 40 / 60.0, 1e-12);
    EXPECT_NEAR(b.north, 35 + 45 / 60.0, 1e-12);
    EXPECT_EQ(b.west, 139.625);
    EXPECT_EQ(b.east, 139.75);
}

class HgfFiles : public FileTest {};

// Each text breaks one header rule: a missing leading %, a misspelled keyword, a missing ROWS
// line, or a count that is zero, not a number or negative. An empty file is refused as a bad
// format rather than a bad count.
TEST_F(HgfFiles, HeaderMessages) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"HGF\n%COLS 3\n%ROWS 2\n1 2 3 4 5 6\n", "ファイルのフォーマットが正しくありません"},
        {"%HGF\n%COL 3\n%ROWS 2\n1 2 3 4 5 6\n", "ファイルの列数指定が正しくありません"},
        {"%HGF\n%COLS 3\n%ROW 2\n1 2 3 4 5 6\n", "ファイルの行数指定が正しくありません"},
        {"%HGF\n%COLS 3\n", "ファイルの行数指定が正しくありません"},
        {"%HGF\n%COLS 0\n%ROWS 2\n", "ファイルの列数指定が正しくありません"},
        {"%HGF\n%COLS three\n%ROWS 2\n", "ファイルの列数指定が正しくありません"},
        {"%HGF\n%COLS 3\n%ROWS -2\n", "ファイルの行数指定が正しくありません"},
        {"", "ファイルのフォーマットが正しくありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteRaw("a.hgf", c.text);
        HgfGrid g;
        RunStatus r = ReadHgfGrid("a.hgf", g, Feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    HgfGrid g;
    // A missing file is refused before any parsing, and the message names the path as given.
    EXPECT_EQ(ReadHgfGrid("none.hgf", g, Feedback()).message, "ファイルを開けません：none.hgf");
}

TEST_F(HgfFiles, ValuesAreSeparatedByRunsOfBlanksAndLineEnds) {
    // A blank before a line end, two blanks in a row, tabs and CR LF all
    // separate one value; values after the last cell are not read.
    const char* layouts[] = {
        "%HGF\n%COLS 3\n%ROWS 2\n10 20 30 40 50 60\n",
        "%HGF\r\n%COLS  3\r\n%ROWS 2\r\n10 20 30 \r\n40 50 60\r\n",
        "%HGF\n%COLS 3\n%ROWS 2\n  10  20\n\n30\t40 50 60 70 x",
        "%HGF\n%COLS 3\n%ROWS 2\n10 20 30\n40 50 60",
    };
    for (const char* text : layouts) {
        SCOPED_TRACE(text);
        WriteRaw("a.hgf", text);
        HgfGrid g;
        std::vector<std::string> shown;
        ASSERT_TRUE(ReadHgfGrid("a.hgf", g, Feedback([&](const std::string& t) { shown.push_back(t); })).ok);
        EXPECT_EQ(g.values, (std::vector<double>{10, 20, 30, 40, 50, 60}));
        // Two rows give two progress reports, at 0 % and 50 %, so reading never reports 100 %.
        EXPECT_EQ(shown, (std::vector<std::string>{"読込  0 %", "読込  50 %"}));
        // Row 2 is the north row.
        EXPECT_EQ(g.at(1, 2), 10);
        // at takes the column first and then the row. The file lists the north row first, so 30
        // ends row 2 and 40, the first value of the second file line, opens row 1.
        EXPECT_EQ(g.at(3, 2), 30);
        EXPECT_EQ(g.at(1, 1), 40);
    }
}

TEST_F(HgfFiles, TooFewValuesOrNoNumberIsRefused) {
    // Only five of the six values are present. The header-only file that follows counts zero
    // values.
    WriteRaw("a.hgf", "%HGF\n%COLS 3\n%ROWS 2\n10 20 30\n40 50\n");
    HgfGrid g;
    EXPECT_EQ(ReadHgfGrid("a.hgf", g, Feedback()).message,
              "ファイルの値が列数×行数（3×2）より少なく，5 個しかありません");
    WriteRaw("a.hgf", "%HGF\n%COLS 3\n%ROWS 2");
    EXPECT_EQ(ReadHgfGrid("a.hgf", g, Feedback()).message,
              "ファイルの値が列数×行数（3×2）より少なく，0 個しかありません");
    // "3O" ends in a letter rather than a digit. The message gives its one-based position among
    // all values and echoes the text as read.
    WriteRaw("a.hgf", "%HGF\n%COLS 3\n%ROWS 2\n10 20 3O 40 50 60\n");
    EXPECT_EQ(ReadHgfGrid("a.hgf", g, Feedback()).message, "ファイルの 3 番目の値が数値ではありません：3O");
}

// The 3 x 2 grid on 533945 about system IX, Bessel (cs2cs): the centres of
// row 1 (south) and row 2, then the corners SW, NW, SE, NE.
const ProjRef kHgf[] = {
    {35.6875, 139.64583333333334, -16968.422734, -34650.438465},
    {35.6875, 139.6875, -13197.659127, -34656.837233},
    {35.6875, 139.72916666666669, -9426.897770, -34661.636300},
    {35.729166666666679, 139.64583333333334, -16959.594354, -30028.316486},
    {35.729166666666679, 139.6875, -13190.792624, -30034.718398},
    {35.729166666666679, 139.72916666666669, -9421.993132, -30039.519823},
    {35.666666666666671, 139.625, -18858.706496, -36957.689143},
    {35.750000000000007, 139.625, -18839.087850, -27713.441446},
    {35.666666666666671, 139.75, -7543.478089, -36974.481760},
    {35.750000000000007, 139.75, -7535.630674, -27730.250572},
};

// Builds a write job that needs a valid name: the check fills job.outline with the mesh box used
// for the corners in the comment line. The origin latitude 36° and meridian 139°50′ match the
// system IX rows of kHgf, and every job writes to out.csv.
HgfWriteJob Job(const std::string& file) {
    HgfWriteJob job;
    job.name = SplitHgfName(file);
    EXPECT_TRUE(CheckHgfName(job.name, job.outline).ok);
    job.inputPath = file;
    job.outPath = "out.csv";
    job.origin = UtmZoneRule(36, 139 + 50 / 60.0, 0);
    job.ellipsoid = Ellipsoid::Bessel;
    return job;
}

// Writing reports progress after each row, at 50 % and 100 %. The output has nine lines: "vector",
// a comment, the column header and six points.
TEST_F(HgfFiles, ThreeByTwoExample) {
    WriteRaw("533945.hgf", "%HGF\n%COLS 3\n%ROWS 2\n10 20 30\n40 50 60\n");
    HgfGrid g;
    ASSERT_TRUE(ReadHgfGrid("533945.hgf", g, Feedback()).ok);
    std::vector<std::string> shown;
    ASSERT_TRUE(WriteHgfPoints(g, Job("533945.hgf"), Feedback([&](const std::string& t) { shown.push_back(t); })).ok);
    EXPECT_EQ(shown, (std::vector<std::string>{"書込  50 %", "書込  100 %"}));
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "vector");
    EXPECT_EQ(lines[2], "DEM, type$, name$, NodeNum, x1, y1");
    const char* names[] = {"533945x1y1", "533945x2y1", "533945x3y1", "533945x1y2", "533945x2y2", "533945x3y2"};
    // Points go out south row first, west to east, and each value is divided by ten. The south
    // row's 40, 50 and 60 therefore become " 4", " 5" and " 6", and the north row's 10 to 30
    // become " 1" to " 3".
    const char* texts[] = {" 4", " 5", " 6", " 1", " 2", " 3"};
    for (int k = 0; k < 6; ++k)
        ExpectPoint(lines[3 + k], {texts[k], " point", " " + std::string(names[k]), " 1"}, kHgf[k]);

    // The comment: the name parts, then the four corners.
    const std::string& c = lines[1];
    // The comment names the file with its kind filled in ("533945.dem.hgf") even though the file
    // on disk is "533945.hgf".
    const std::string head = "北海道地図（株）GISMAP Terrain (10mメッシュhgf) 533945.dem.hgf　左下x=";
    ASSERT_EQ(c.substr(0, head.size()), head);
    const char* labels[] = {"　左下x=", "　左上x=", "　右下x=", "　右上x="};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(labels[k]);
        const std::size_t at = c.find(labels[k]);
        ASSERT_NE(at, std::string::npos);
        const std::size_t y = c.find(" y=", at);
        ASSERT_NE(y, std::string::npos);
        // Each x runs from the end of its label to " y=". Each y runs from there to the next
        // label, or to the end of the line for the last corner.
        const std::size_t next = k < 3 ? c.find(labels[k + 1]) : c.size();
        const std::size_t x0 = at + std::string(labels[k]).size();
        // kHgf[6] to kHgf[9] hold the SW, NW, SE and NE corners in the same order as the labels.
        ExpectCoordinate(c.substr(x0, y - x0), kHgf[6 + k].x);
        ExpectCoordinate(c.substr(y + 3, next - y - 3), kHgf[6 + k].y);
    }
}

// The kind "slope" becomes the upper-case attribute name SLOPE. A value of 0 is written as " 0",
// and -3 divided by ten is written without a leading zero as "-.3".
TEST_F(HgfFiles, KindNamesTheAttributeAndZeroMayBeMissing) {
    WriteRaw("533945.slope.hgf", "%HGF\n%COLS 2\n%ROWS 1\n0 -3\n");
    HgfGrid g;
    ASSERT_TRUE(ReadHgfGrid("533945.slope.hgf", g, Feedback()).ok);
    HgfWriteJob job = Job("533945.slope.hgf");
    ASSERT_TRUE(WriteHgfPoints(g, job, Feedback()).ok);
    std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    EXPECT_EQ(lines[2], "SLOPE, type$, name$, NodeNum, x1, y1");
    EXPECT_NE(lines[1].find(") 533945.slope.hgf　左下x="), std::string::npos);
    EXPECT_EQ(Fields(lines[3])[0], " 0");
    EXPECT_EQ(Fields(lines[4])[0], "-.3");
    // With zeroAsMissing set, only an exact zero becomes "null", and the negative slope is still
    // written.
    job.zeroAsMissing = true;
    ASSERT_TRUE(WriteHgfPoints(g, job, Feedback()).ok);
    lines = CrlfLines(ReadUtf8("out.csv"));
    EXPECT_EQ(Fields(lines[3])[0], "null");
    EXPECT_EQ(Fields(lines[4])[0], "-.3");
    // Pointing the output at the input file is refused, and the message names that file.
    job.outPath = job.inputPath;
    EXPECT_EQ(WriteHgfPoints(g, job, Feedback()).message,
              "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：533945.slope.hgf");
}

// Registers and shows the form, then points both directory controls at the test's own folder so
// that File1 lists the files the test writes.
class Gismap10mTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<Gismap10m>("Gismap10m");
        w = Show<Gismap10m>("Gismap10m");
        ASSERT_NE(w, nullptr);
        Act(w, [&] {
            w->Dir1.setPath(dir_.string());
            w->Dir2.setPath(dir_.string());
        });
    }
    Gismap10m* w = nullptr;
};

// Checks the defaults first: Text7 holds a placeholder name, and both Option1001 and Option1 are
// selected.
TEST_F(Gismap10mTest, PickRunAndAutomaticZone) {
    EXPECT_EQ(w->Text7.text(), "地図コード.hgf");
    EXPECT_TRUE(w->block_.Option1001.value());
    EXPECT_TRUE(w->Option1.value());
    WriteRaw("533945.hgf", "%HGF\n%COLS 3\n%ROWS 2\n10 20 30\n40 50 60\n");
    Act(w, [&] {
        w->File1.refresh();
        w->File1.setListIndex(w->File1.find("533945.hgf"));
        w->File1.Click();
    });
    // Clicking a list entry puts the full path in Text7 and proposes the mesh code plus ".csv" as
    // the output name in Text11.
    EXPECT_EQ(w->Text7.text(), (dir_ / "533945.hgf").string());
    EXPECT_EQ(w->Text11.text(), "533945.csv");
    Act(w, [&] {
        // Zero in both origin boxes lets the run choose the zone itself. Afterwards Text2 holds
        // the chosen meridian, " 141", and the expected point below is projected with it.
        w->block_.Text1.setText("0");
        w->block_.Text2.setText("0");
    });
    Press(w->Command1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->block_.Text2.text(), " 141");
    // A run that succeeds shows no message box, reports 100 % in Label3 and restores the run
    // button's caption.
    EXPECT_EQ(w->Label3.caption(), "100 % 完了");
    EXPECT_EQ(w->Command1.caption(), "読込実行");
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("533945.csv"));
    ASSERT_EQ(lines.size(), 9u);
    // cs2cs, Bessel, UTM meridian 141.
    ExpectPoint(lines[3], {" 4", " point", " 533945x1y1", " 1"},
                {35.6875, 139.64583333333334, -122516.556196, 3949740.458125});
}

// Three refusals in turn: an upper-case extension, too few values and a missing file. Each shows
// its message, leaves Label3 empty and the button enabled, and writes no file under the default
// name.
TEST_F(Gismap10mTest, RefusalsWriteNothing) {
    WriteRaw("533945.HGF", "%HGF\n%COLS 3\n%ROWS 2\n10 20 30\n40 50 60\n");
    WriteRaw("533946.hgf", "%HGF\n%COLS 3\n%ROWS 2\n10 20 30\n40 50\n");
    for (const char* name : {"533945.HGF", "533946.hgf", "533947.hgf"}) {
        Act(w, [&] { w->Text7.setText((dir_ / name).string()); });
        Press(w->Command1);
        EXPECT_EQ(w->Label3.caption(), "");
        EXPECT_TRUE(w->Command1.enabled());
    }
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ファイルのタイプが正しくありません",
                                                 "ファイルの値が列数×行数（3×2）より少なく，5 個しかありません",
                                                 "ファイルを開けません：533947.hgf"}));
    EXPECT_FALSE(Exists("DEM点.csv"));
}

}  // namespace
}  // namespace tv
