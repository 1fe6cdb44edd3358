/*
 * Tests for the vector file checker (VectorFileSize), reader (VectorFileRead and the read-button
 * path ReadVectorFile), the writers (VectorFileWrite, TrimmedCopy) and the helpers filecomma,
 * ReadFirstField and StructureNameMessage. Each test writes exact bytes with WriteRaw or
 * WriteSjis, runs a routine through Told, and compares the returned code, the messages from
 * Shown() and the bytes of the result and work files (kVectorLog, kHeaderWork, kTrimWork). The
 * fixture's progress vector collects the texts of every Load until a test clears it, and loops
 * over cases clear messages.shown first so each case sees only its own message.
 */
#include "core/vector_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "file_fixture.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace tv {
namespace {

using testing::Crlf;
namespace fs = std::filesystem;

// Fixture that reads a file the way the read button does and records the read's progress texts, so
// tests can check both the data set and the percentages shown.
class VectorFileTest : public testing::FileTest {
protected:
    // The file read as a read button reads it (core/read_file.h); 1 after a
    // failure.
    int Load(const std::string& file, VectorData& d, const CheckBox* check100 = nullptr) {
        // ReadVectorFile takes a WorkFileReadLock; this one lives only for the single read.
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = file;
        // The skip test is installed only when a box is given. The lambda reads the box on every
        // call, so a box ticked during the read takes effect at the next figure (see
        // Check100SkipsOrStopsTheChecks).
        if (check100) o.skipFigureChecks = [check100] { return check100->checked(); };
        // Each progress text is appended to the progress field, which is never cleared here, so
        // the texts of two loads in one test pile up unless the test clears them.
        o.progress = Watching(progress);
        // Any result other than FileReadResult::Read becomes 1, so tests compare Load with 0 and 1
        // just as they compare the other routines' erf codes.
        return Told(ReadVectorFile(lock, d, o)) == FileReadResult::Read ? 0 : 1;
    }
    // Progress texts of all loads since the last clear: read percentages such as " 37 %", then
    // "Checking ..." texts from the figure checks.
    std::vector<std::string> progress;
    // The read's progress texts: rising percentages that end at " 100 %".
    void ExpectReadProgress() const {
        // Only the read-phase percentages are collected; the "Checking" texts of the figure checks
        // are skipped.
        std::vector<int> read;
        for (const std::string& t : progress)
            if (t.rfind("Checking", 0) != 0) read.push_back(std::stoi(t));
        ASSERT_FALSE(read.empty());
        // Each read percentage must be strictly greater than the one before it; a repeated value
        // fails.
        for (std::size_t i = 1; i < read.size(); ++i) EXPECT_LT(read[i - 1], read[i]);
        EXPECT_EQ(read.back(), 100);
        // The last read text sits at index read.size()-1 of progress only if every read text comes
        // before the first "Checking" text, so this also checks the order of the two phases.
        EXPECT_EQ(progress[read.size() - 1], " 100 %");
    }
};

// The data set of the file that the writer writes as the format's example.
VectorData ExampleData() {
    // Two figures, a point and a three-node polygon, with two attributes each; the second
    // attribute of the polygon is "null" so the writer's handling of a missing value is exercised.
    VectorData d;
    d.comment = "sample";
    // Eleven names: two attributes (kind$, h), the three structure columns and six coordinate
    // columns, enough for the polygon's three nodes; the 2 matches the two attribute names before
    // type$.
    d.setHeader({"kind$", "h", "type$", "name$", "NodeNum", "x1", "y1", "x2", "y2", "x3", "y3"}, 2);
    int j = d.addFigure("point", "P1");
    d.setVal(j, 1, "A");
    d.setVal(j, 2, "12.5");
    // A point still gets one part, with empty part text; the read-back test expects mergin(1, 1)
    // to be "".
    d.addPart("");
    d.addNode(100, 200);
    j = d.addFigure("polygon", "Q1");
    d.setVal(j, 1, "B");
    // "null" is written as an empty field (see ",," in the last line of kExampleLines) and reads
    // back as "null".
    d.setVal(j, 2, "null");
    d.addPart("out");
    d.addNode(0, 0);
    d.addNode(10.5, 0);
    d.addNode(-5, 10);
    return d;
}

// Expected writer output for ExampleData, byte for byte apart from the CR LF that Crlf adds. Every
// line ends in a comma, non-negative numbers get a blank on each side, and a minus sign takes the
// place of the leading blank ("-5 ").
const std::vector<std::string> kExampleLines = {
    "vector",
    "sample",
    "kind$,h,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3,",
    "A,12.5,point,P1, 1 , 100 , 200 ,",
    "B,,polygon,Q1, 3 , 0 , 0 , 10.5 , 0 ,-5 , 10 ,",
};

// Writes ExampleData, reads the file back, and checks sizes, values, part texts, coordinates,
// progress and a byte-identical second write.
TEST_F(VectorFileTest, WritesTheExampleAndReadsItBack) {
    VectorData d = ExampleData();
    FileContext ctx;
    // erf starts at 1, so the check below passes only if the write really returned 0.
    int erf = 1;
    erf = Told(VectorFileWrite("out.csv", d, ctx));
    EXPECT_EQ(erf, 0);
    EXPECT_EQ(ReadRaw("out.csv"), Crlf(kExampleLines));
    // The writer leaves the empty text where the missing value was.
    EXPECT_EQ(d.val(2, 2), "");

    VectorData r;
    // The same bytes fail VectorFileSize (TrailingCommasFailTheCheck), yet this load succeeds, so
    // the read-button path does not check the raw bytes as they stand.
    ASSERT_EQ(Load("out.csv", r), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(r.filetype, "vector");
    EXPECT_EQ(r.comment, "sample");
    VectorSize s = r.size();
    EXPECT_EQ(s.valn, 2);
    EXPECT_EQ(s.objn, 2);
    // maxline is the header width minus the attribute columns: 11 names less 2 attributes gives 9,
    // that is type$, name$, NodeNum and six coordinate columns.
    EXPECT_EQ(s.maxline, 9);
    // maxpolygon is the largest number of parts in one figure (1 here) and maxnode the largest
    // node count of one part (3, from Q1).
    EXPECT_EQ(s.maxpolygon, 1);
    EXPECT_EQ(s.maxnode, 3);
    EXPECT_EQ(r.valname(11), "y3");
    EXPECT_EQ(r.val(1, 2), "12.5");
    EXPECT_EQ(r.val(2, 2), "null");
    EXPECT_EQ(r.objtype(2), "polygon");
    // Indices start at 1: figure 2, part 1. The polygon's line holds no part text ("B,,polygon,Q1,
    // 3 , ..."), yet its part reads back as "out".
    EXPECT_EQ(r.mergin(2, 1), "out");
    EXPECT_EQ(r.mergin(1, 1), "");
    // Polygonnode gives the node count of one part, and nodex and nodey take figure, part and
    // node, so (2, 1, 3) is Q1's third node (-5, 10).
    EXPECT_EQ(r.Polygonnode(2, 1), 3);
    EXPECT_EQ(r.nodex(2, 1, 3), -5);
    EXPECT_EQ(r.nodey(1, 1, 1), 200);
    // The read goes by the bytes read, up to 100; then the figure checks.
    ExpectReadProgress();
    // There is one "Checking" text per figure, so two figures give 50 % and then 100 %.
    EXPECT_EQ(std::vector<std::string>(progress.end() - 2, progress.end()),
              (std::vector<std::string>{"Checking  50 %", "Checking  100 %"}));

    // Write, read and write again gives the same bytes.
    erf = Told(VectorFileWrite("again.csv", r, ctx));
    // A data set read from the writer's file writes out the same bytes again.
    EXPECT_EQ(ReadRaw("again.csv"), ReadRaw("out.csv"));
}

// Files the checker accepts and the sizes it reports; each success must also remove an older log
// and the header work file.
TEST_F(VectorFileTest, CheckerSizeFigures) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        VectorSize want;
    };
    const Case cases[] = {
        {"no figures", {"vector", "c", "a,b,type$,name$,NodeNum"}, {2, 0, 3, 0, 0}},
        {"points, capitals in the header",
         {"vector", "c", "a,Type$,NAME$,NodeNum,x,y", "1,point,P1, 1 , 5 , 6", "2,point,P2, 1 , 7 , 8"},
         {1, 2, 5, 1, 1}},
        {"area with a hole",
         {"vector", "", "a,type$,objname$,n,x1,y1,x2,y2,x3,y3,x4,y4,x5,y5,x6,y6,x7,y7,x8,y8,x9,y9",
          "1,area,A, 2 ,out, 4 , 0 , 0 , 9 , 0 , 9 , 9 , 0 , 9 ,in, 3 , 1 , 1 , 2 , 1 , 2 , 2"},
         {1, 1, 21, 2, 4}},
        {"a record over two lines",
         {"vector", "c", "a,type$,name$,n,x1,y1,x2,y2,x3,y3", "1,polygon,Q, 3 , 0 , 0", " 1 , 0 , 0 , 1"},
         {1, 1, 9, 1, 3}},
    };
    for (const Case& c : cases) {
        WriteRaw("t.csv", Crlf(c.lines));
        // The log of an earlier check of this run.
        ASSERT_TRUE(OwnWorkFile(kVectorLog));
        WriteRaw(kVectorLog, "an older log");
        VectorSize s;
        int erf = 1;
        erf = Told(VectorFileSize("t.csv", s, WindowFeedback()));
        EXPECT_EQ(erf, 0) << c.what;
        EXPECT_EQ(s.valn, c.want.valn) << c.what;
        EXPECT_EQ(s.objn, c.want.objn) << c.what;
        EXPECT_EQ(s.maxline, c.want.maxline) << c.what;
        EXPECT_EQ(s.maxpolygon, c.want.maxpolygon) << c.what;
        EXPECT_EQ(s.maxnode, c.want.maxnode) << c.what;
        // A check that passes leaves no log, not even the older one written just before it.
        EXPECT_FALSE(Exists(kVectorLog)) << c.what;
        EXPECT_FALSE(Exists(kHeaderWork)) << c.what;
    }
    EXPECT_TRUE(Shown().empty());
}

// Files the checker refuses, each with its Japanese message (no texts table given). Every case, a
// missing file included, must return 1 and leave the log behind.
TEST_F(VectorFileTest, CheckerFailures) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const std::string head = "vector\r\nc\r\na,type$,name$,n,x1,y1,x2,y2,x3,y3\r\n";
    // The type test is case-sensitive ("Vector" fails). An attribute must come before type$, a
    // point needs exactly one node pair, and a blank line after the last figure counts as a second
    // figure that ends early.
    const Case cases[] = {
        {"capital type", "Vector\r\nc\r\na,type$,name$,n\r\n", "ファイルのタイプが正しくありません"},
        {"empty file", "", "ファイルのタイプが正しくありません"},
        {"comment with a comma", "vector\r\nsample,more\r\na,type$,name$,n,x,y\r\n1,point,P, 1 , 0 , 0\r\n",
         "属性変数が最低１個は必要です"},
        {"type$ first", "vector\r\nc\r\ntype$,name$,n,x,y\r\npoint,P, 1 , 0 , 0\r\n", "属性変数が最低１個は必要です"},
        {"no type$", "vector\r\nc\r\na,b,c\r\n", "属性変数が最低１個は必要です"},
        {"name column without name$", "vector\r\nc\r\na,type$,figure,n,x,y\r\n",
         "ベクトルファイルの変数名が正しくありません"},
        {"header ends after type$", "vector\r\nc\r\na,type$,name$\r\n", "ベクトルファイルの変数名が正しくありません"},
        {"unknown figure type", head + "1,Point,P, 1 , 0 , 0\r\n",
         "ベクトルファイルの 1番目のデータが正しくありません．図形タイプPoint"},
        {"header too short", "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,polygon,Q, 3 , 0 , 0 , 1 , 0 , 1 , 1\r\n",
         "ヘッダ中の全変数の数が正しくありません（属性＋図形構造＋座標）． 10個必要です"},
        {"truncated", head + "1,polygon,Q, 3 , 0 , 0 , 1 , 0\r\n",
         "ベクトルファイルの 1番目のデータが途中で終わっています"},
        {"blank last line", head + "1,polygon,Q, 3 , 0 , 0 , 1 , 0 , 1 , 1\r\n\r\n",
         "ベクトルファイルの 2番目のデータが途中で終わっています"},
        {"count not a number", head + "1,polygon,Q,x, 0 , 0\r\n",
         "ベクトルファイルの 1番目のデータが正しくありません．ノード数x"},
        {"negative count", head + "1,line,L,-1\r\n", "ベクトルファイルの 1番目のデータが正しくありません．ノード数-1"},
        {"point without a pair", head + "1,point,P, 0\r\n",
         "ベクトルファイルの 1番目のデータが正しくありません．ノード数0"},
        {"point with two pairs", head + "1,point,P, 2 , 0 , 0 , 1 , 1\r\n",
         "ベクトルファイルの 1番目のデータが正しくありません．ノード数2"},
        {"part count not a number", head + "1,area,A, 1 ,out,abc\r\n",
         "ベクトルファイルの 1番目のデータが正しくありません．ノード数abc"},
        {"huge count", head + "1,line,L, 1E+300\r\n",
         "ベクトルファイルの 1番目のデータが正しくありません．ノード数1E+300"},
        {"missing file", "", "ファイルを開けません：missing.csv"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        std::string file = "t.csv";
        // The "missing file" case writes nothing and names a file that is not there; its bytes
        // field is not used.
        if (std::string(c.what) == "missing file") file = "missing.csv";
        else WriteRaw(file, c.bytes);
        VectorSize s;
        // erf starts at 0, so the check below passes only if the routine really returned 1.
        int erf = 0;
        erf = Told(VectorFileSize(file, s, WindowFeedback()));
        EXPECT_EQ(erf, 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
        // On failure the log stays, in contrast with the successful checks in CheckerSizeFigures.
        EXPECT_TRUE(Exists(kVectorLog)) << c.what;
    }
}

// The writer's own file, trailing commas and all, is not a valid input: the
// comma at each line end is one more, empty field.
TEST_F(VectorFileTest, TrailingCommasFailTheCheck) {
    // The writer's own file fails because of its trailing commas. The empty field after 200
    // becomes the second record's kind$, "B" its h and the empty field after B its type$, so the
    // message names an empty figure type.
    WriteRaw("t.csv", Crlf(kExampleLines));
    VectorSize s;
    int erf = 0;
    erf = Told(VectorFileSize("t.csv", s, WindowFeedback()));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ベクトルファイルの 2番目のデータが正しくありません．図形タイプ"});
}

// The exact lines of the log for three failures: a header count, a bad structure name and a bad
// figure type.
TEST_F(VectorFileTest, CheckerLog) {
    WriteRaw("t.csv", "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,polygon,Q, 3 , 0 , 0 , 1 , 0 , 1 , 1\r\n");
    VectorSize s;
    int erf = 0;
    erf = Told(VectorFileSize("t.csv", s, WindowFeedback()));
    ASSERT_EQ(erf, 1);
    // Each header name gets its own line except the three structure columns, which share one. The
    // polygon needs 1 attribute + 3 structure fields + 3 × 2 coordinates = 10 columns, while the
    // header has 6, and both counts are logged before the message.
    EXPECT_EQ(ReadUtf8(kVectorLog),
              Crlf({
                  "Filename: t.csv",
                  "File type: vector",
                  "Comment: c",
                  " 1 番目の変数名：　a",
                  " 2 番目の変数名：　type$",
                  "図形構造関係の変数名：　type$,name$,n",
                  " 5 番目の変数名：　x",
                  " 6 番目の変数名：　y",
                  "属性変数の数：　 1 ",
                  " 1 番目の図形　タイプ：polygon  固有名：Q  ノード数： 3 ",
                  "ヘッダ中の全変数の数（属性＋図形構造＋座標）：　 6 ",
                  "必要な全変数の数（属性＋図形構造＋座標）：　 10 ",
                  " 1 ヘッダ中の全変数の数が正しくありません（属性＋図形構造＋座標）． 10個必要です",
              }));
    // This failure comes after the header was accepted, and no header work file remains; the next
    // case shows one that does remain.
    EXPECT_FALSE(Exists(kHeaderWork));

    // A bad name column leaves the header's work file behind.
    WriteSjis("t.csv", "vector\r\n説明\r\n高さ,TYPE$,Figure,n\r\n");
    erf = Told(VectorFileSize("t.csv", s, WindowFeedback()));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(ReadUtf8(kVectorLog), Crlf({
                                        "Filename: t.csv",
                                        "File type: vector",
                                        "Comment: 説明",
                                        " 1 番目の変数名：　高さ",
                                        " 2 番目の変数名：　type$",
                                        "図形構造関係の変数名：　type$,figure,n",
                                        "図形構造関係の変数名が不正です",
                                    }));
    EXPECT_EQ(ReadUtf8(kHeaderWork), "高さ,type$,figure,n\r\n");

    // Figure lines and the type failure.
    WriteRaw("t.csv", "vector\r\nc\r\na,type$,name$,n,x,y\r\n7,point,P1, 1 , 0 , 0\r\n8,Line,L, 1 , 0 , 0\r\n");
    erf = Told(VectorFileSize("t.csv", s, WindowFeedback()));
    std::string log = ReadUtf8(kVectorLog);
    // The three lines must appear together and in this order, so the failure line follows directly
    // the entry for the figure it names.
    EXPECT_NE(log.find(" 1 番目の図形　タイプ：point  固有名：P1  ノード数： 1 \r\n"
                       " 2 番目の図形　タイプ：Line  固有名：L  ノード数： 1 \r\n"
                       " 2 番目のデータが正しくありません\r\n"),
              std::string::npos)
        << log;
}

// Reads one figure of each type, with Shift_JIS text, several spellings of null and a polygon
// split over two lines, then writes a trimmed copy and reads that back.
TEST_F(VectorFileTest, ReaderFillsTheDataSet) {
    WriteSjis("t.csv", Crlf({
                           "vector",
                           "説明",
                           "名前$,h,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4,x5,y5,x6,y6",
                           "東京,,point,P1, 1 , 1 , 2",
                           "x,null,line,L1, 2 , 0 , 0 , 1 , 1",
                           "y,Null,area,A1, 2 ,out, 3 , 0 , 0 , 4 , 0 , 0 , 4 ,in, 1 , 1 , 1",
                           "z,NULL,tree,T1, 2 ,root, 2 , 0 , 0 , 5 , 0 ,connect 2, 2 , 5 , 0 , 5 , 5",
                           "w, 3 ,polygon,Q1, 3 , 0 , 0",
                           " 1 , 0 , 0 , 1",
                       }));
    VectorData d;
    // An empty attribute field reads as "null", while "null", "Null" and "NULL" are kept exactly
    // as written.
    ASSERT_EQ(Load("t.csv", d), 0);
    EXPECT_EQ(d.comment, "説明");
    EXPECT_EQ(d.objn(), 5);
    EXPECT_EQ(d.valname(1), "名前$");
    EXPECT_EQ(d.val(1, 1), "東京");
    EXPECT_EQ(d.val(1, 2), "null");
    EXPECT_EQ(d.val(2, 2), "null");
    EXPECT_EQ(d.val(3, 2), "Null");
    EXPECT_EQ(d.val(4, 2), "NULL");
    EXPECT_EQ(d.val(5, 2), "3");
    EXPECT_EQ(d.noden(1), 1);
    EXPECT_EQ(d.Polygonnode(1, 1), 1);
    EXPECT_EQ(d.nodex(1, 1, 1), 1);
    EXPECT_EQ(d.objname(2), "L1");
    EXPECT_EQ(d.mergin(2, 1), "root");
    EXPECT_EQ(d.noden(3), 2);
    EXPECT_EQ(d.mergin(3, 2), "in");
    // The area's parts are "out" with 3 nodes and "in" with 1; nodey(3, 1, 3) is the y of its
    // third outer node (0, 4).
    EXPECT_EQ(d.Polygonnode(3, 1), 3);
    EXPECT_EQ(d.Polygonnode(3, 2), 1);
    EXPECT_EQ(d.nodey(3, 1, 3), 4);
    EXPECT_EQ(d.mergin(4, 2), "connect 2");
    // figureX gathers the x values of all parts of the tree: 2 nodes under "root" and 2 under
    // "connect 2" give 4, and index 1 is the root's second node (5, 0).
    EXPECT_EQ(d.figureX(4).size(), 4u);
    EXPECT_EQ(d.figureX(4)[1], 5);
    // The polygon's line has no part text but still gets "out". Its third node (0, 1) comes from
    // the continuation line, so nodey is 1.
    EXPECT_EQ(d.mergin(5, 1), "out");
    EXPECT_EQ(d.nodey(5, 1, 3), 1);
    EXPECT_TRUE(Shown().empty());

    // Everything survives a write and a second read, Japanese included.
    FileContext ctx;
    int erf = 0;
    // The trimmed copy must not leave its work file, and the copy has no trailing commas: the last
    // number ends in " 2 " followed by CR LF, in Shift_JIS.
    erf = Told(TrimmedCopy(d, "back.csv", ctx));
    ASSERT_EQ(erf, 0);
    EXPECT_FALSE(Exists(kTrimWork));
    EXPECT_NE(ReadRaw("back.csv").find(Utf8ToSjis("東京,,point,P1, 1 , 1 , 2 \r\n")), std::string::npos);
    VectorData e;
    ASSERT_EQ(Load("back.csv", e), 0);
    std::string a, b;
    // The two data sets are compared through the writer's bytes rather than field by field.
    erf = Told(VectorFileWrite("a.csv", d, ctx));
    erf = Told(VectorFileWrite("b.csv", e, ctx));
    EXPECT_EQ(ReadRaw("a.csv"), ReadRaw("b.csv"));
}

// VectorFileRead is given sizes by hand, not by the checker, so a size that does not fit the file
// must still end in a message.
TEST_F(VectorFileTest, ReaderRefusesWhatItCannotRead) {
    // The reader runs its own tests too: a file changed after the check, or
    // read without one, ends with a message, never with a crash.
    struct Case {
        const char* what;
        std::string bytes;
        VectorSize size;
        const char* message;
    };
    // "fewer figures" promises 2 figures where the file has 1, so the second figure is reported as
    // cut short. Sizes of two billion are refused with the variable-name message instead of being
    // acted on.
    const Case cases[] = {
        {"not vector", "raster\r\n", {1, 1, 5, 1, 1}, "ファイルのタイプが正しくありません"},
        {"header short", "vector\r\nc\r\na,type$\r\n", {1, 0, 3, 0, 0}, "ベクトルファイルの変数名が正しくありません"},
        {"fewer figures",
         "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,point,P, 1 , 0 , 0\r\n",
         {1, 2, 5, 1, 1},
         "ベクトルファイルの 2番目のデータが途中で終わっています"},
        {"bad type",
         "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,dot,P, 1 , 0 , 0\r\n",
         {1, 1, 5, 1, 1},
         "ベクトルファイルの 1番目のデータが正しくありません．図形タイプdot"},
        {"huge counts",
         "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,point,P, 1 , 0 , 0\r\n",
         {1, 2000000000, 2000000000, 2000000000, 2000000000},
         "ベクトルファイルの変数名が正しくありません"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        WriteRaw("t.csv", c.bytes);
        VectorData d;
        int erf = 0;
        // A default FileContext gives the Japanese words; the English test sets ctx.texts to get
        // the English ones.
        erf = Told(VectorFileRead("t.csv", d, c.size, FileContext{}));
        EXPECT_EQ(erf, 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
    }
}

// A coordinate that stands for no finite number would be read as 0 and
// written back as 0: the read refuses it, naming the figure.
TEST_F(VectorFileTest, CoordinatesWithoutAFiniteValueAreRefused) {
    struct Case {
        std::string header, figure;
        const char* message;
    };
    // The header names only need to give the right count: in the area case "m" and "k" take the
    // part text and node count, so 12 names = 1 attribute + 3 structure + "out" + 3 + 6
    // coordinates.
    const Case cases[] = {
        {"a,type$,name$,n,x1,y1", "1,point,地点１, 1 , NaN , 0",
         "ベクトルファイルの 1番目のデータ（地点１）の座標が正しくありません：NaN"},
        {"a,type$,name$,n,x1,y1,x2,y2", "1,line,L, 2 , 0 , 0 , 1 ,-inf",
         "ベクトルファイルの 1番目のデータ（L）の座標が正しくありません：-inf"},
        {"a,type$,name$,n,m,k,x1,y1,x2,y2,x3,y3", "1,area,A, 1 ,out, 3 , 0 , 0 , 1e400 , 0 , 0 , 1",
         "ベクトルファイルの 1番目のデータ（A）の座標が正しくありません：1e400"},
        {"a,type$,name$,n,x1,y1,x2,y2,x3,y3", "1,polygon,Q, 3 , 0 , 0 , 1.#INF , 0 , 0 , 1",
         "ベクトルファイルの 1番目のデータ（Q）の座標が正しくありません：1.#INF"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        // Written in Shift_JIS so the Japanese figure name 地点１ shows in the message unchanged.
        WriteSjis("t.csv", Crlf({"vector", "c", c.header, c.figure}));
        VectorData d;
        EXPECT_EQ(Load("t.csv", d), 1) << c.figure;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.figure;
    }
}

// The reads and writes replace and delete their work files: a user's file of
// such a name is refused as input and as output and stays as it was, and a
// file named as the checker's header work file that was there before is left.
TEST_F(VectorFileTest, UsersFilesNamedAsWorkFiles) {
    const std::string file = Crlf({"vector", "c", "a,type$,name$,n,x1,y1", "1,point,P, 1 , 1 , 2"});
    fs::create_directories("sub");
    fs::create_symlink("temp2.tmp", "link.csv");
    struct Case {
        const char* path;
        const char* work;
        const char* named;  // what the refusal names
    };
    // The refusal names the resolved name: "./temp3.tmp" and "sub/../temp4.tmp" lose their path,
    // and the link is named together with its target. The last case refuses an input that is the
    // same file as the given work file.
    const Case inputs[] = {
        {"temp1.tmp", "temp1.tmp", "temp1.tmp"},
        {"temp2.tmp", "temp1.tmp", "temp2.tmp"},
        {"./temp3.tmp", "temp1.tmp", "temp3.tmp"},
        {"sub/../temp4.tmp", "temp1.tmp", "temp4.tmp"},
        {"link.csv", "temp1.tmp", "link.csv（temp2.tmp へのリンク）"},
        {kVectorLog, "temp1.tmp", kVectorLog},
        {"mine.csv", "mine.csv", "mine.csv"},
    };
    for (const Case& c : inputs) {
        messages.shown.clear();
        WriteRaw(c.path, file);
        int erf = 0;
        erf = Told(filecomma(c.path, c.work));
        EXPECT_EQ(erf, 1) << c.path;
        EXPECT_EQ(Shown(),
                  std::vector<std::string>{"作業ファイルと同じ名前のファイルは読み込めません．名前を変えてください：" +
                                           std::string(c.named)})
            << c.path;
        // filecomma would overwrite the work file; after the refusal the input still holds its
        // original bytes.
        EXPECT_EQ(ReadRaw(c.path), file) << c.path;
    }
    VectorData d;
    ASSERT_EQ(Load("mine.csv", d), 0);
    // The targets are work-file names plus the work file passed to this call, "own.work", so the
    // output may not take the name of its own work file either.
    for (const char* target : {"temp3.tmp", "temp1.tmp", "RasterFileSize.log", "own.work"}) {
        messages.shown.clear();
        WriteRaw(target, "mine");
        int erf = 0;
        erf = Told(TrimmedCopy(d, target, FileContext{}, "own.work"));
        EXPECT_EQ(erf, 1) << target;
        EXPECT_EQ(
            Shown(),
            std::vector<std::string>{
                std::string("作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：") + target})
            << target;
        EXPECT_EQ(ReadRaw(target), "mine") << target;
    }
    // A header work file that was there before the reads is left alone.
    fs::create_directories("fresh");
    // The fresh folder holds only temp4.tmp and the input, so none of the earlier reads' files are
    // present and any change to temp4.tmp would come from this load.
    fs::current_path("fresh");
    WriteRaw("temp4.tmp", "mine");
    WriteRaw("in.csv", file);
    ASSERT_EQ(Load("in.csv", d), 0);
    EXPECT_EQ(ReadRaw("temp4.tmp"), "mine");
    // Returns to the folder the test began in.
    fs::current_path("..");
}

// Figure checks: repeated names and crossing edges.
TEST_F(VectorFileTest, FigureChecks) {
    struct Case {
        const char* what;
        std::vector<std::string> figures;
        std::vector<std::string> warnings;
    };
    // Crossings are reported only for polygon and area, so the same bow-tie nodes as a line or a
    // tree give no warning. Names that differ only in case are not repeats. Each repeat after the
    // first is reported with its own position and type.
    const Case cases[] = {
        {"triangles", {"1,polygon,T1, 3 , 0 , 0 , 1 , 0 , 0 , 1", "1,polygon,T2, 3 , 5 , 5 , 6 , 5 , 5 , 6"}, {}},
        {"bow tie", {"1,polygon,Q1, 4 , 0 , 0 , 1 , 1 , 1 , 0 , 0 , 1"}, {"polygon Q1 の辺が交叉しています"}},
        {"self-crossing line", {"1,line,L1, 4 , 0 , 0 , 1 , 1 , 1 , 0 , 0 , 1"}, {}},
        {"self-crossing tree", {"1,tree,T1, 1 ,root, 4 , 0 , 0 , 1 , 1 , 1 , 0 , 0 , 1"}, {}},
        {"hole crossing the outer ring",
         {"1,area,A1, 2 ,out, 4 , 0 , 0 , 4 , 0 , 4 , 4 , 0 , 4 ,in, 3 , 3 , 1 , 5 , 1 , 3 , 2"},
         {"area A1 の辺が交叉しています"}},
        {"hole inside", {"1,area,A1, 2 ,out, 4 , 0 , 0 , 4 , 0 , 4 , 4 , 0 , 4 ,in, 3 , 1 , 1 , 2 , 1 , 1 , 2"}, {}},
        {"figures of different files do not meet",
         {"1,polygon,S1, 4 , 0 , 0 , 2 , 0 , 2 , 2 , 0 , 2", "1,polygon,S2, 4 , 1 , 1 , 3 , 1 , 3 , 3 , 1 , 3"},
         {}},
        {"names differing in case", {"1,point,p1, 1 , 0 , 0", "1,point,P1, 1 , 0 , 0"}, {}},
        {"a name three times",
         {"1,point,P1, 1 , 0 , 0", "1,point,P2, 1 , 0 , 0", "1,point,P1, 1 , 0 , 0", "1,line,P1, 2 , 0 , 0 , 1 , 1"},
         {" 3番目の point P1 の図形名が重複しています", " 4番目の line P1 の図形名が重複しています"}},
        {"a repeated name that also crosses",
         {"1,polygon,Q1, 3 , 0 , 0 , 1 , 0 , 0 , 1", "1,polygon,Q1, 4 , 0 , 0 , 1 , 1 , 1 , 0 , 0 , 1"},
         {" 2番目の polygon Q1 の図形名が重複しています", "polygon Q1 の辺が交叉しています"}},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        std::vector<std::string> lines = {"vector", "c", "a,type$,name$,n,x1,y1,x2,y2,x3,y3,x4,y4,x5,y5,x6,y6,x7,y7"};
        lines.insert(lines.end(), c.figures.begin(), c.figures.end());
        std::string bytes = Crlf(lines);
        // Fit the header to the widest figure.
        WriteRaw("t.csv", bytes);
        VectorSize s;
        // The first check can fail on the 14-coordinate header; it is run only for s.maxline, the
        // width of the widest figure.
        Told(VectorFileSize("t.csv", s, WindowFeedback()));  // refused or not: only the width is wanted
        lines[2] = "a,type$,name$,n";
        // The header is rebuilt to exactly that width: for the bow tie, maxline 11 gives c4 to
        // c11, and with a, type$, name$ and n that makes 12 names, 1 attribute plus 11.
        for (int i = 4; i <= s.maxline; ++i) lines[2] += ",c" + std::to_string(i);
        WriteRaw("t.csv", Crlf(lines));
        // Messages from the width check are dropped so that only the load's warnings are compared.
        messages.shown.clear();
        VectorData d;
        ASSERT_EQ(Load("t.csv", d), 0) << c.what;
        EXPECT_EQ(Shown(), c.warnings) << c.what;
    }
}

// Three identical points would each be reported as repeats; the Check100 box decides whether the
// checks run at all or stop part way.
TEST_F(VectorFileTest, Check100SkipsOrStopsTheChecks) {
    WriteRaw("t.csv", Crlf({"vector", "c", "a,type$,name$,n,x,y", "1,point,P1, 1 , 0 , 0", "1,point,P1, 1 , 0 , 0",
                            "1,point,P1, 1 , 0 , 0"}));
    Form form("CheckForm");
    CheckBox check100(&form, "Check100");
    check100.setValue(1);
    VectorData d;
    // With the box ticked from the start, the checks are skipped: no warnings, and the last
    // progress text is the read's " 100 %".
    ASSERT_EQ(Load("t.csv", d, &check100), 0);
    EXPECT_TRUE(Shown().empty());
    ExpectReadProgress();
    EXPECT_EQ(progress.back(), " 100 %");

    // Ticked while the checks run: they stop at the next figure.
    check100.setValue(0);
    progress.clear();
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = "t.csv";
    o.skipFigureChecks = [&check100] { return check100.checked(); };
    // The window's hooks are copied so only show is replaced; it records each text and ticks the
    // box on the first "Checking" text.
    Feedback::Hooks h = WindowFeedback().hooks();
    h.show = [&](const std::string& t) {
        progress.push_back(t);
        if (t.rfind("Checking", 0) == 0) check100.setValue(1);
    };
    o.progress = Feedback(std::move(h));
    EXPECT_EQ(Told(ReadVectorFile(lock, d, o)), FileReadResult::Read);
    EXPECT_TRUE(Shown().empty());
    // The box is ticked as the first figure's " 33 %" (1 of 3) is shown, so the checks stop before
    // figure 2, the first that could be reported as a repeat, and no warning appears.
    EXPECT_EQ(progress.back(), "Checking  33 %");
}

// The read's progress goes by the bytes of the file: every percentage up to
// 99 is shown on the way (figures far smaller than 1 % of the file), then
// 100, whatever the line ends and the trailing commas make of the text read.
TEST_F(VectorFileTest, ReadProgressCoversTheWholeFile) {
    const struct {
        const char* name;
        const char* lineEnd;
        const char* trail;
    } cases[] = {{"CR LF", "\r\n", ""}, {"LF", "\n", ""}, {"trailing commas", "\r\n", ",,,,"}};
    // 3000 short records, each far under 1 % of the file's bytes, in three forms: CR LF, LF only,
    // and CR LF with four trailing commas per line.
    for (const auto& c : cases) {
        std::string text = std::string("vector") + c.lineEnd + "c" + c.lineEnd + "a,type$,name$,n,x,y" + c.lineEnd;
        for (int j = 1; j <= 3000; ++j)
            text += std::to_string(j) + ",point,P" + std::to_string(j) + ",1,0.5," + std::to_string(j) + c.trail +
                    c.lineEnd;
        WriteRaw("p.csv", text);
        progress.clear();
        VectorData d;
        ASSERT_EQ(Load("p.csv", d), 0) << c.name;
        EXPECT_EQ(d.objn(), 3000) << c.name;
        std::vector<int> read;
        for (const std::string& t : progress)
            if (t.rfind("Checking", 0) != 0) read.push_back(std::stoi(t));
        ASSERT_GE(read.size(), 3u) << c.name;
        EXPECT_EQ(read.back(), 100) << c.name;
        EXPECT_LE(read.front(), 1) << c.name;
        // Between the first and the second-to-last text each percentage is exactly one more than
        // the one before, so no value is skipped.
        for (std::size_t i = 1; i + 1 < read.size(); ++i) EXPECT_EQ(read[i], read[i - 1] + 1) << c.name;
        // 99 is reached during the read and 100 is shown only at the end, in every line-end form.
        EXPECT_EQ(read[read.size() - 2], 99) << c.name;
    }
}

// Shows the writer's forms: quoted texts, short number forms, null values, CR and LF inside a
// header name, an empty last name, and a data set with no figures.
TEST_F(VectorFileTest, WriterForms) {
    VectorData d;
    d.comment = "a, comment";
    // The 13 structure and coordinate columns are type$, name$, NodeNum and x1 to y5: 3 + 10.
    d.setHeader(VectorData::StandardHeader({"v$", "w"}, 13), 2);
    int j = d.addFigure("area", "x,y");
    d.setVal(j, 1, "Null");
    d.setVal(j, 2, "NULL");
    d.addPart("out");
    d.addNode(0.5, -0.25);
    d.addNode(1e15, 1e-5);
    d.addPart("in");
    d.addNode(1, 2);
    j = d.addFigure("point", "\"quoted");
    d.setVal(j, 1, "null");
    d.setVal(j, 2, "");
    d.addPart("");
    d.addNode(3, 4);
    FileContext ctx;
    ASSERT_EQ(Told(VectorFileWrite("w.csv", d, ctx)), 0);
    // Texts with a comma are quoted; a double quote in a name becomes a single quote inside
    // quotes. Numbers lose the leading zero (.5, -.25) and large or small ones take exponent form
    // (1E+15, 1E-05). "Null" and "NULL" stay as written, while "null" and "" are both written
    // empty.
    EXPECT_EQ(ReadRaw("w.csv"), Crlf({
                                    "vector",
                                    "\"a, comment\"",
                                    "v$,w,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4,x5,y5,",
                                    "Null,NULL,area,\"x,y\", 2 ,out, 2 , .5 ,-.25 , 1E+15 , 1E-05 ,in, 1 , 1 , 2 ,",
                                    ",,point,\"'quoted\", 1 , 3 , 4 ,",
                                }));
    VectorData r;
    ASSERT_EQ(Load("w.csv", r), 0);
    EXPECT_EQ(r.comment, "a, comment");
    EXPECT_EQ(r.objname(1), "x,y");
    EXPECT_EQ(r.objname(2), "'quoted");
    EXPECT_EQ(r.nodey(1, 1, 2), 1e-5);

    // A line end in a header name (only a broken file brings one) would
    // split the header line: it is written as a blank.
    VectorData split;
    // Each of CR and LF becomes a blank, so "a\r\nb" is written as "a  b" with two blanks. An
    // empty comment is written as an empty line.
    split.setHeader({"a\r\nb", "type$", "name$", "n"}, 1);
    ASSERT_EQ(Told(VectorFileWrite("split.csv", split, ctx)), 0);
    EXPECT_EQ(ReadRaw("split.csv"), Crlf({"vector", "", "a  b,type$,name$,n,"}));

    // An empty last header name survives the trailing-comma copy.
    VectorData blank;
    // The empty last name is written as "" so that the trailing comma after it is not taken for
    // it; read back, the header still has 6 names, and 6 less 1 attribute gives maxline 5.
    blank.setHeader({"a", "type$", "name$", "n", "x", ""}, 1);
    blank.addFigure("point", "P");
    blank.addPart("");
    blank.addNode(1, 2);
    ASSERT_EQ(Told(VectorFileWrite("blank.csv", blank, ctx)), 0);
    EXPECT_EQ(ReadRaw("blank.csv"), Crlf({"vector", "", "a,type$,name$,n,x,\"\",", ",point,P, 1 , 1 , 2 ,"}));
    VectorData back;
    ASSERT_EQ(Load("blank.csv", back), 0);
    EXPECT_EQ(back.maxline(), 5);

    // Without figures: three lines.
    VectorData empty;
    empty.comment = "none";
    // A header of three structure columns and no coordinates: with no figures the file is just the
    // type, the comment and the header.
    empty.setHeader(VectorData::StandardHeader({"a"}, 3), 1);
    ASSERT_EQ(Told(VectorFileWrite("e.csv", empty, ctx)), 0);
    EXPECT_EQ(ReadRaw("e.csv"), Crlf({"vector", "none", "a,type$,name$,NodeNum,"}));
}

// A write that fails reports CannotWriteMessage and leaves no work file; a good trimmed copy
// replaces the target and leaves no ".part" file in the folder.
TEST_F(VectorFileTest, WriteFailuresLeaveTheTargetAlone) {
    VectorData d = ExampleData();
    FileContext ctx;
    int erf = 0;
    erf = Told(VectorFileWrite("no/such/folder/out.csv", d, ctx));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{CannotWriteMessage("no/such/folder/out.csv")});

    // The trimmed copy onto a folder: the work file goes, nothing else changes.
    messages.shown.clear();
    fs::create_directory("target.csv");
    erf = Told(TrimmedCopy(d, "target.csv", ctx));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{CannotWriteMessage("target.csv")});
    EXPECT_FALSE(Exists(kTrimWork));
    EXPECT_TRUE(fs::is_directory("target.csv"));

    // A good trimmed copy replaces the target whole.
    messages.shown.clear();
    WriteRaw("t.csv", "old contents");
    erf = Told(TrimmedCopy(d, "t.csv", ctx));
    EXPECT_EQ(erf, 0);
    // Unlike kExampleLines, the trimmed copy has no trailing commas.
    EXPECT_EQ(ReadRaw("t.csv"),
              Crlf({"vector", "sample", "kind$,h,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3",
                    "A,12.5,point,P1, 1 , 100 , 200 ", "B,,polygon,Q1, 3 , 0 , 0 , 10.5 , 0 ,-5 , 10 "}));
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

// A run's further result (a list or table it writes beside its write-back)
// replaces its file with the trimmed copy or not at all: a failed copy, a
// refused data set or a failed commit of the further file leaves both files
// as they were, and the message names the file that failed.
TEST_F(VectorFileTest, FurtherResultsReplaceTheirFilesWithTheTrimmedCopyOrNotAtAll) {
    const FileContext ctx;
    // Opens a writer on name and writes one line; the file on disk shows that line only after a
    // successful commit (839).
    const auto filled = [](TextWriter& w, const std::string& name) {
        EXPECT_TRUE(w.open(name));
        w.writeLine("new list");
    };
    WriteRaw("list.csv", "old list");
    fs::create_directory("folder.csv");
    {
        TextWriter list;
        filled(list, "list.csv");
        TextWriter* const together[] = {&list};
        VectorData d = ExampleData();
        EXPECT_EQ(TrimmedCopy(d, "folder.csv", ctx, kTrimWork, together).message, CannotWriteMessage("folder.csv"));
    }
    EXPECT_EQ(ReadRaw("list.csv"), "old list");
    WriteRaw("t.csv", "old contents");
    {
        TextWriter list;
        filled(list, "list.csv");
        TextWriter* const together[] = {&list};
        VectorData d = ExampleData();
        // The text "nan" in attribute h is refused, so the copy fails before the target or the
        // list is replaced.
        d.setVal(1, 2, "nan");
        EXPECT_FALSE(TrimmedCopy(d, "t.csv", ctx, kTrimWork, together).ok);
    }
    EXPECT_EQ(ReadRaw("list.csv"), "old list");
    EXPECT_EQ(ReadRaw("t.csv"), "old contents");
    {
        // The further file's folder goes before the commit: its rename fails,
        // and the target already replaced is put back.
        fs::create_directory("sub");
        TextWriter list;
        filled(list, "sub/list.csv");
        TextWriter* const together[] = {&list};
        // The folder is removed after the list was opened, so the list's commit fails after the
        // target was replaced, and the target is put back.
        fs::remove_all("sub");
        VectorData d = ExampleData();
        EXPECT_EQ(TrimmedCopy(d, "t.csv", ctx, kTrimWork, together).message, CannotWriteMessage("sub/list.csv"));
    }
    EXPECT_EQ(ReadRaw("t.csv"), "old contents");
    EXPECT_FALSE(Exists(kTrimWork));
    {
        TextWriter list;
        filled(list, "list.csv");
        TextWriter* const together[] = {&list};
        VectorData d = ExampleData();
        EXPECT_TRUE(TrimmedCopy(d, "t.csv", ctx, kTrimWork, together).ok);
    }
    EXPECT_EQ(ReadRaw("list.csv"), "new list\r\n");
    EXPECT_EQ(ReadRaw("t.csv").substr(0, 8), "vector\r\n");
}

// What the readers would refuse or misread is refused before the target is
// touched: a coordinate that is no finite number, an attribute holding the
// text of one, an attribute named as a structure column in any letter case.
// The largest doubles are written in a form that reads back.
TEST_F(VectorFileTest, WriterRefusesWhatCannotBeReadBack) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(VectorData&)> spoil;
        const char* message;
    };
    // Coordinate messages show x and y in the writer's number form (" Inf", "-Inf", " NaN").
    // Attribute messages name the column (h) and say that a name ending in $ keeps the value as
    // text.
    const Case cases[] = {
        {"x overflowed", [&](VectorData& d) { d.nodex(2, 1, 2) = inf; },
         "図形 2（Q1）の座標が数値になりません： Inf, 0　値を直してください．ファイルは書き出していません"},
        {"y not a number", [](VectorData& d) { d.nodey(1, 1, 1) = std::nan(""); },
         "図形 1（P1）の座標が数値になりません： 100, NaN　値を直してください．ファイルは書き出していません"},
        {"x below the range", [&](VectorData& d) { d.nodex(2, 1, 3) = -inf; },
         "図形 2（Q1）の座標が数値になりません：-Inf, 10　値を直してください．ファイルは書き出していません"},
        {"value Inf", [](VectorData& d) { d.setVal(2, 2, NumberText(1e308 * 10)); },
         "図形 2（Q1）のhが数値になりません： Inf　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"},
        {"value NaN", [](VectorData& d) { d.setVal(1, 2, NumberText(std::nan(""))); },
         "図形 1（P1）のhが数値になりません： NaN　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"},
        {"Type$", [](VectorData& d) { d.setValname(1, "Type$"); },
         "変数名 Type$ は図形構造の変数名と同じなので使えません"},
        {"TYPE$", [](VectorData& d) { d.addVariable("TYPE$"); },
         "変数名 TYPE$ は図形構造の変数名と同じなので使えません"},
        {"type$", [](VectorData& d) { d.addVariable("type$"); },
         "変数名 type$ は図形構造の変数名と同じなので使えません"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        VectorData d = ExampleData();
        c.spoil(d);
        WriteRaw("keep.csv", "user's file");
        FileContext ctx;
        EXPECT_EQ(Told(VectorFileWrite("keep.csv", d, ctx)), 1) << c.name;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(ReadRaw("keep.csv"), "user's file") << c.name;
        messages.shown.clear();
        EXPECT_EQ(Told(TrimmedCopy(d, "keep.csv", ctx)), 1) << c.name;
        EXPECT_EQ(ReadRaw("keep.csv"), "user's file") << c.name;
        EXPECT_FALSE(Exists(kTrimWork)) << c.name;
    }
    // A new variable may not take a structure column's name in any case;
    // names that only begin like one are attributes as any.
    for (const char* name : {"Type$", "NAME$", "nodenum", "X12", "y1"})
        EXPECT_EQ(StructureNameMessage(name),
                  std::string("変数名 ") + name + " は図形構造の変数名と同じなので使えません")
            << name;
    for (const char* name : {"x", "Y", "x0", "x1a", "types$", "name", "NodeNum2", "x01"})
        EXPECT_EQ(StructureNameMessage(name), "") << name;

    // An attribute named as a structure column other than "type$" reads
    // back as it was, so files that hold one are written.
    VectorData named = ExampleData();
    // name$ and x1 as attribute names are refused by StructureNameMessage but still written,
    // because they read back as they were.
    named.setValname(1, "name$");
    named.setValname(2, "x1");
    FileContext plain;
    EXPECT_EQ(Told(VectorFileWrite("named.csv", named, plain)), 0);

    // A file the reader takes with an attribute "type$" (followed by a name
    // column, the last "type$" starting the structure) is written again as
    // it was read.
    WriteRaw("typed.csv",
             Crlf({"vector", "c", "k$,TYPE$,name$x,h,type$,name$,NodeNum,x1,y1", "a,b,c,1,point,P,1,2,3"}));
    VectorData typed;
    ASSERT_EQ(Load("typed.csv", typed), 0);
    ASSERT_EQ(typed.valn(), 4);
    ASSERT_EQ(Told(VectorFileWrite("typed2.csv", typed, plain)), 0);
    VectorData again;
    ASSERT_EQ(Load("typed2.csv", again), 0);
    EXPECT_EQ(again.valnames(), typed.valnames());
    EXPECT_EQ(again.val(1, 3), "c");

    // The largest double and its neighbours read back as finite numbers.
    VectorData d = ExampleData();
    const double top = std::numeric_limits<double>::max();
    d.nodex(1, 1, 1) = top;
    d.nodey(1, 1, 1) = -top;
    FileContext ctx;
    ASSERT_EQ(Told(VectorFileWrite("top.csv", d, ctx)), 0);
    // The largest double is written with 15 significant digits; that value lies below the largest
    // double, so it reads back as a finite number equal to the printed value and not to the
    // maximum itself.
    EXPECT_NE(ReadRaw("top.csv").find(", 1 , 1.79769313486231E+308 ,-1.79769313486231E+308 ,"), std::string::npos);
    VectorData back;
    ASSERT_EQ(Load("top.csv", back), 0);
    EXPECT_EQ(back.nodex(1, 1, 1), 1.79769313486231e308);
    EXPECT_EQ(back.nodey(1, 1, 1), -1.79769313486231e308);
}

// filecomma removes the commas at the end of each line and ends every line with CR LF. A lone LF
// or CR also becomes CR LF, a last line without an end gets one, a comma followed by a blank
// stays, and empty input gives empty output.
TEST_F(VectorFileTest, Filecomma) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"a,b,,,\r\n", "a,b\r\n"},
        {",,,\r\n", "\r\n"},
        {"a, \r\n", "a, \r\n"},
        {"a,\nb,\rc,", "a\r\nb\r\nc\r\n"},
        {"\r\n\r\nx", "\r\n\r\nx\r\n"},
        {"", ""},
        {Utf8ToSjis("表,能,"), Utf8ToSjis("表,能") + "\r\n"},
        {std::string("\x81\x5c,\xff,\r\n", 7), std::string("\x81\x5c,\xff\r\n", 6)},
    };
    for (const Case& c : cases) {
        WriteRaw("in.txt", c.in);
        int erf = 1;
        erf = Told(filecomma("in.txt", "out.txt"));
        EXPECT_EQ(erf, 0);
        EXPECT_EQ(ReadRaw("out.txt"), c.out) << c.in;
    }
    int erf = 0;
    // A missing input gives code 1 and the Japanese message naming the file.
    erf = Told(filecomma("missing.txt", "out.txt"));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルを開けません：missing.txt"});
}

// ReadFirstField returns the first comma-separated field with the blanks around it removed, and on
// a missing file returns false and leaves the field empty.
TEST_F(VectorFileTest, ReadFirstField) {
    WriteRaw("f.txt", " vector ,x\r\n");
    std::string f;
    EXPECT_TRUE(ReadFirstField("f.txt", f));
    EXPECT_EQ(f, "vector");
    EXPECT_FALSE(ReadFirstField("none.txt", f));
    EXPECT_EQ(f, "");
}

}  // namespace
}  // namespace tv
