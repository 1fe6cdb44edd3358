// The vector checker and reader in the English words: the same checks in the
// same order, the English message of each failing check and the English log
// "VectorFileSize.log" byte for byte, through the read of a window as well as
// through the routines themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/read_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "core/vector_texts.h"
#include "file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

class VectorFileEnglishTest : public testing::FileTest {
protected:
    // The file read as the English window reads it; the message shown.
    std::vector<std::string> Load(const std::string& file, VectorData& d) {
        messages.shown.clear();
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = file;
        o.vectorTexts = &EnglishVectorTexts();
        o.progress = WindowFeedback();
        Told(ReadVectorFile(lock, d, o));
        return Shown();
    }
};

// Each check of the Part's table failing in turn: the message and the whole
// log, whose last line is the check's own, byte for byte (Shift_JIS, as the
// checker writes it).
TEST_F(VectorFileEnglishTest, EachFailingCheckWithItsLog) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
        std::vector<std::string> log;
    };
    const std::vector<std::string> start = {"Filename: t.csv", "File type: vector", "Comment: c"};
    auto with = [&](std::vector<std::string> rest) {
        std::vector<std::string> all = start;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    const Case cases[] = {
        {"file type",
         "raster\r\nc\r\na,type$,name$,n\r\n",
         "Invalid file type",
         {"Filename: t.csv", "File type: raster", "Comment: c", "Invalid file type"}},
        {"name column", "vector\r\nc\r\na,type$,figure,n,x,y\r\n", "Bad variable name",
         with({" 1 th valiable: a", " 2 th valiable: type$", "Structural variable name: type$,figure,n",
               "Bad structural variable name"})},
        {"no attribute", "vector\r\nc\r\ntype$,name$,n,x,y\r\npoint,P, 1 , 0 , 0\r\n", "Require at least one variable",
         with({" 1 th valiable: type$", "Structural variable name: type$,name$,n", " 4 th valiable: x",
               " 5 th valiable: y", "Number of variables:  0 ", "Require at least one variable"})},
        {"figure type", "vector\r\nc\r\na,type$,name$,n,x,y\r\n7,point,P1, 1 , 0 , 0\r\n8,Line,L, 1 , 0 , 0\r\n",
         "Bad in the  2th data of vector file. Type:Line",
         with({" 1 th valiable: a", " 2 th valiable: type$", "Structural variable name: type$,name$,n",
               " 5 th valiable: x", " 6 th valiable: y", "Number of variables:  1 ",
               " 1 th object Type:point  Name:P1 Number of nodes: 1 ",
               " 2 th object Type:Line  Name:L Number of nodes: 1 ", " 2 th data was bad"})},
        {"header count", "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,polygon,Q, 3 , 0 , 0 , 1 , 0 , 1 , 1\r\n",
         "Incorrect total number of variables (ordinal, structural and coordinate) 10個必要です",
         with({" 1 th valiable: a", " 2 th valiable: type$", "Structural variable name: type$,name$,n",
               " 5 th valiable: x", " 6 th valiable: y", "Number of variables:  1 ",
               " 1 th object Type:polygon  Name:Q Number of nodes: 3 ",
               "Total number of variables (ordinal, structural and coordinate):  6 ",
               "Required number of variables (ordinal, structural and coordinate):  10 ",
               " 1 Incorrect total number of variables (ordinal, structural and coordinate) 10個必要です"})},
        // Faults the table leaves out have English words too.
        {"figure cut short", "vector\r\nc\r\na,type$,name$,n,x1,y1,x2,y2\r\n1,line,L, 2 , 0 , 0\r\n",
         "The  1th data of vector file ends before its last field",
         with({" 1 th valiable: a", " 2 th valiable: type$", "Structural variable name: type$,name$,n",
               " 5 th valiable: x1", " 6 th valiable: y1", " 7 th valiable: x2", " 8 th valiable: y2",
               "Number of variables:  1 ", " 1 th object Type:line  Name:L Number of nodes: 2 ",
               " 1 th data ended before its last field"})},
        {"node count", "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,point,P, 2 , 0 , 0 , 1 , 1\r\n",
         "Bad in the  1th data of vector file. Number of nodes:2",
         with({" 1 th valiable: a", " 2 th valiable: type$", "Structural variable name: type$,name$,n",
               " 5 th valiable: x", " 6 th valiable: y", "Number of variables:  1 ",
               " 1 th object Type:point  Name:P Number of nodes: 2 ", " 1 th data was bad"})},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        WriteRaw("t.csv", c.bytes);
        VectorSize s;
        EXPECT_EQ(Told(VectorFileSize("t.csv", s, WindowFeedback(), &EnglishVectorTexts())), 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(ReadRaw(kVectorLog), Utf8ToSjis(Crlf(c.log))) << c.what;

        // The read of a window: the same message, the same log of the
        // checked work file.
        VectorData d;
        EXPECT_EQ(Load("t.csv", d), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(d.objn(), 0) << c.what;
        std::vector<std::string> workLog = c.log;
        workLog[0] = "Filename: temp1.tmp";
        EXPECT_EQ(ReadRaw(kVectorLog), Utf8ToSjis(Crlf(workLog))) << c.what;
    }
}

// A file that passes: no log, and the reader's own refusal and warnings in
// English.
TEST_F(VectorFileEnglishTest, ReaderTexts) {
    const std::string head = "vector\r\nc\r\na,type$,name$,n,x1,y1,x2,y2,x3,y3,x4,y4\r\n";
    WriteRaw("t.csv", head +
                          "1,polygon,Q1, 3 , 0 , 0 , 1 , 0 , 0 , 1\r\n"
                          "2,polygon,Q1, 4 , 0 , 0 , 1 , 1 , 1 , 0 , 0 , 1\r\n");
    VectorData d;
    EXPECT_EQ(Load("t.csv", d), (std::vector<std::string>{" 2th polygon Q1 object name is duplicated",
                                                          "polygon Q1 inter-nodes are crossing"}));
    EXPECT_EQ(d.objn(), 2);
    EXPECT_FALSE(Exists(kVectorLog));

    // The reader's own test of the type, and of a coordinate.
    FileContext ctx;
    ctx.texts = &EnglishVectorTexts();
    VectorSize size;
    size.valn = 1;
    size.maxline = 5;
    size.objn = 1;
    WriteRaw("r.csv", "raster\r\nc\r\na,type$,name$,n,x,y\r\n1,point,P, 1 , 0 , 0\r\n");
    EXPECT_EQ(VectorFileRead("r.csv", d, size, ctx).message, "Invalid file type");
    WriteRaw("r.csv", "vector\r\nc\r\na,type$,name$,n,x,y\r\n1,point,P, 1 , 0 , NaN\r\n");
    EXPECT_EQ(VectorFileRead("r.csv", d, size, ctx).message, "Bad coordinate in the  1th data (P) of vector file: NaN");
}

// Without a table the words are the Japanese ones, as every other window
// reads.
TEST_F(VectorFileEnglishTest, NoTableMeansJapanese) {
    WriteRaw("t.csv", "raster\r\nc\r\n");
    VectorSize s;
    EXPECT_EQ(VectorFileSize("t.csv", s, {}).message, JapaneseVectorTexts().badType);
    EXPECT_EQ(VectorFileSize("t.csv", s, {}, &EnglishVectorTexts()).message, "Invalid file type");
    EXPECT_EQ(JapaneseVectorTexts().badType, "ファイルのタイプが正しくありません");
}

}  // namespace
}  // namespace tv
