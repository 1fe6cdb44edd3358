#include "core/read_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/file_common.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "file_fixture.h"
#include "platform/textfile.h"

namespace tv {
namespace {

using testing::Crlf;

// The trimmed copy written out line by line, as plainly as it can be said.
std::string TrimByLines(const std::string& in) {
    std::string out, line;
    bool open = false;
    auto end = [&] {
        while (!line.empty() && line.back() == ',') line.pop_back();
        out += line + "\r\n";
        line.clear();
        open = false;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '\r') {
            if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
            end();
        } else if (c == '\n') {
            end();
        } else {
            line += c;
            open = true;
        }
    }
    if (open) end();
    return out;
}

std::string ReadAll(TrimmedFile& t, std::size_t piece) {
    std::string out, buf(piece, '\0');
    while (const std::size_t n = t.read(buf.data(), buf.size())) out.append(buf.data(), n);
    return out;
}

class DirectReadTest : public testing::FileTest {
protected:
    FileReadResult ReadVector(const std::string& path, VectorData& d, const std::string& type = {}) {
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = path;
        if (!type.empty()) o.typeRefusal = OnlyType(type);
        o.progress = Watching(progress);
        return Told(ReadVectorFile(lock, d, o));
    }
    FileReadResult ReadRaster(const std::string& path, RasterData& d) {
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = path;
        o.progress = Watching(progress);
        return Told(ReadRasterFile(lock, d, o));
    }
    // The read the long way: the work file, its check and its read.
    int VectorThroughWork(const std::string& path, VectorData& d) {
        int erf = 0;
        erf = Told(filecomma(path, "w.tmp"));
        VectorSize s;
        if (erf == 0) erf = Told(VectorFileSize("w.tmp", s, WindowFeedback()));
        FileContext ctx;
        if (erf == 0) erf = Told(VectorFileRead("w.tmp", d, s, ctx));
        return erf;
    }
    int RasterThroughWork(const std::string& path, RasterData& d) {
        int erf = 0;
        erf = Told(filecomma(path, "w.tmp"));
        RasterSize s;
        FileContext ctx;
        if (erf == 0) erf = Told(RasterFileSize("w.tmp", s, ctx));
        if (erf == 0) erf = Told(RasterFileRead("w.tmp", d, ctx));
        return erf;
    }
    std::string VectorBytes(VectorData& d) {
        FileContext ctx;
        EXPECT_EQ(Told(VectorFileWrite("back.csv", d, ctx)), 0);
        return ReadRaw("back.csv");
    }
    std::string RasterBytes(RasterData& d) {
        FileContext ctx;
        EXPECT_EQ(Told(RasterFileWrite("back.csv", d, ctx)), 0);
        return ReadRaw("back.csv");
    }
    std::vector<std::string> progress;
};

// Line ends of every kind, runs of commas and CRs falling on every side of
// the pieces the copy is made in, beside the copy made line by line.
TEST_F(DirectReadTest, TrimmedFileIsTheLineByLineCopy) {
    std::mt19937 rng(7);
    const char alphabet[] = {'a', ',', ',', ',', '\r', '\n', ' ', '"', '\x81'};
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{300}, std::size_t{700000}}) {
        std::string in;
        for (std::size_t i = 0; i < size; ++i) in += alphabet[rng() % sizeof alphabet];
        WriteRaw("in.txt", in);
        TrimmedFile t;
        ASSERT_TRUE(t.open("in.txt"));
        const std::string want = TrimByLines(in);
        EXPECT_EQ(ReadAll(t, 4093), want) << size;
        EXPECT_FALSE(t.failed());
        EXPECT_LE(static_cast<long long>(want.size()), t.sizeBound());
        long long lines = 0;
        for (std::size_t i = 0; i + 1 < want.size(); ++i) lines += want.compare(i, 2, "\r\n") == 0;
        EXPECT_EQ(t.lines(), lines);
        // Opened again, it starts over.
        ASSERT_TRUE(t.open("in.txt"));
        EXPECT_EQ(ReadAll(t, 1 << 20), want);
    }
    // The pieces end on a CR whose LF starts the next one, and inside a run
    // of trailing commas.
    for (std::size_t at : {std::size_t{1 << 18}, std::size_t{(1 << 18) - 1}, std::size_t{(1 << 18) + 1}}) {
        std::string in(at - 1, 'x');
        in += "\r\n,,,\r\nb,,,,";
        in += std::string(3, ',') + "\nend,";
        WriteRaw("in.txt", in);
        TrimmedFile t;
        ASSERT_TRUE(t.open("in.txt"));
        EXPECT_EQ(ReadAll(t, 1000), TrimByLines(in)) << at;
    }
    TrimmedFile none;
    EXPECT_FALSE(none.open("missing.txt"));
}

// The read straight from the file gives the data set that the work file
// gave, the work file and the logs are gone after it, and nothing is told.
TEST_F(DirectReadTest, DirectReadIsTheReadThroughTheWorkFile) {
    std::vector<std::string> vectors = {
        Crlf({"vector,", "c", "a,b$,type$,name$,NodeNum,x,y,x2,y2,,", "1,x,point,P, 1 , 0 , 0 ,,,",
              "2,\"q,\r\nr\",line,L, 2 , 1 , 2 ,3,4,"}),
        // LF line ends, Shift_JIS texts, blanks around fields.
        Utf8ToSjis("vector\nコメント\n名前$ , type$,name$,NodeNum,x,y\n 森 ,point, 点 ,1,5,6\n"),
        Crlf({"vector", "c", "a,type$,name$,NodeNum,p,n,x1,y1,x2,y2,x3,y3", "1,area,A,1,out,3,0,0,1,0,0,1,"}),
        // Names kept as written while the check reads them lower-cased;
        // missing values; trees of several parts; an area without parts;
        // a header in quotes.
        Crlf({"vector", "c", "A,B$,TYPE$,Name$,NodeNum,p,n,x1,y1,x2,y2,p2,n2,x3,y3",
              ",,tree,T,2,root,2,0,0,1,1,connect 2,1,2,2", "x,,area,E,0", "y,\"z\",polygon,Q,2,0,0,1,1"}),
        Crlf({"vector", "c", "\"a\",type$,name$,NodeNum,x,y", "1,point,P,1,0,0"}),
    };
    {
        // Enough figures for the read to size its tables from the first
        // ones, and later figures larger than those.
        std::string many = "vector\r\nc\r\nid,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4\r\n";
        for (int j = 1; j <= 20000; ++j) {
            const std::string n = std::to_string(j);
            if (j < 15000) many += n + ",point,P" + n + ",1," + n + ",-" + n + "\r\n";
            else many += n + ",line,L" + n + ",4,1,2,3,4,5,6," + n + ",7.5\r\n";
        }
        vectors.push_back(many);
    }
    for (const std::string& text : vectors) {
        WriteRaw("in.csv", text);
        WriteRaw("temp1.tmp", "left over");
        // The log of an earlier check of this run.
        ASSERT_TRUE(OwnWorkFile(kVectorLog));
        WriteRaw(kVectorLog, "old log");
        VectorData direct, work;
        EXPECT_EQ(ReadVector("in.csv", direct), FileReadResult::Read) << (Shown().empty() ? "" : Shown()[0]);
        ASSERT_EQ(VectorThroughWork("in.csv", work), 0);
        EXPECT_EQ(VectorBytes(direct), VectorBytes(work)) << text;
        // A file of the work name that the program did not write stays.
        EXPECT_EQ(ReadRaw("temp1.tmp"), "left over");
        EXPECT_FALSE(Exists(kVectorLog));
        EXPECT_FALSE(Exists(kHeaderWork));
        EXPECT_EQ(Shown(), std::vector<std::string>{}) << text;
    }

    const std::string raster = Crlf({"raster,", "c", "variables, 2", "x,3,0,30", "y,2,0,20", "v1,", "1,,null,,",
                                     "4,5,6", "v2", Utf8ToSjis("森,2,3,"), "7,8,9", "", ""});
    WriteRaw("in.csv", raster);
    ASSERT_TRUE(OwnWorkFile(kRasterLog));
    WriteRaw(kRasterLog, "old log");
    RasterData direct, work;
    EXPECT_EQ(ReadRaster("in.csv", direct), FileReadResult::Read);
    ASSERT_EQ(RasterThroughWork("in.csv", work), 0);
    EXPECT_EQ(RasterBytes(direct), RasterBytes(work));
    EXPECT_EQ(ReadRaw("temp1.tmp"), "left over");
    EXPECT_FALSE(Exists(kRasterLog));
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

// Every failure tells what the read through the work file told and leaves
// the work file (and the check's log) for the user to look at.
TEST_F(DirectReadTest, FailuresAreToldAsThroughTheWorkFile) {
    struct Case {
        const char* what;
        std::string text;
        FileReadResult result;
        const char* log;  // kept by a failed check; nullptr: none
    };
    const Case cases[] = {
        {"check: header", Crlf({"vector", "c", "a,type$,figure,n", "1,point,P,1,0,0"}), FileReadResult::CheckFailed,
         kVectorLog},
        {"check: count", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y", "1,point,P,2,0,0"}),
         FileReadResult::CheckFailed, kVectorLog},
        {"read: coordinate", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y,", "1,point,P,1,0,1e400,"}),
         FileReadResult::Failed, nullptr},
        {"check: type", Crlf({"Vector", "c", "a,type$,name$,NodeNum,x,y", "1,point,P,1,0,0"}),
         FileReadResult::CheckFailed, kVectorLog},
        // The check's message comes first, whatever the read would say.
        {"check after a bad coordinate",
         Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y", "1,point,P,1,0,1e400", "2,point,Q,3,0,0"}),
         FileReadResult::CheckFailed, kVectorLog},
        {"check: header width", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y,x2,y2", "1,point,P,1,0,0"}),
         FileReadResult::CheckFailed, kVectorLog},
        {"check: cut short", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y", "1,point,P,1,0,0", "2,point,Q"}),
         FileReadResult::CheckFailed, kVectorLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("in.csv", c.text);
        RemoveFile("temp1.tmp");
        RemoveFile(kVectorLog);
        VectorData work;
        messages.shown.clear();
        EXPECT_EQ(VectorThroughWork("in.csv", work), 1);
        const std::vector<std::string> told = Shown();
        const std::string log = c.log ? ReadRaw(c.log) : "";
        RemoveFile(kVectorLog);

        messages.shown.clear();
        VectorData d;
        d.addFigure("point", "old");
        EXPECT_EQ(ReadVector("in.csv", d), c.result);
        EXPECT_EQ(Shown(), told);
        EXPECT_EQ(d.objn(), 0);
        EXPECT_EQ(ReadRaw("temp1.tmp"), TrimByLines(c.text));
        if (c.log) {
            // The log names the work file, as the check read it.
            EXPECT_EQ(ReadRaw(c.log), std::string(log).replace(log.find("w.tmp"), 5, "temp1.tmp"));
        } else {
            EXPECT_FALSE(Exists(kVectorLog));
        }
    }

    // Another type than the window's.
    WriteRaw("in.csv", Crlf({"raster", "c"}));
    messages.shown.clear();
    VectorData d;
    EXPECT_EQ(ReadVector("in.csv", d, "vector"), FileReadResult::WrongType);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプがvectorではありません"});
    EXPECT_TRUE(Exists("temp1.tmp"));

    // A missing file and a work file as the source.
    messages.shown.clear();
    EXPECT_EQ(ReadVector("none.csv", d), FileReadResult::Failed);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルを開けません：none.csv"});
    messages.shown.clear();
    WriteRaw("temp2.tmp", Crlf({"vector", "c"}));
    EXPECT_EQ(ReadVector("temp2.tmp", d), FileReadResult::Failed);
    EXPECT_EQ(Shown().size(), 1u);

    // A raster whose rows are short: the check fails, its log is kept.
    WriteRaw("in.csv", Crlf({"raster", "c", "variables,1", "x,3,0,30", "y,2,0,20", "v", "1,2,3", "4,5"}));
    messages.shown.clear();
    RasterData r;
    EXPECT_EQ(ReadRaster("in.csv", r), FileReadResult::CheckFailed);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(ReadRaw(kRasterLog).find(Utf8ToSjis(Shown()[0])), std::string::npos);
    EXPECT_NE(ReadRaw(kRasterLog).find("Filename: temp1.tmp"), std::string::npos);
    EXPECT_TRUE(Exists("temp1.tmp"));

    // A raster type in capitals passes the check (read together with it) and
    // is refused by the read: as the long way tells it, with the work file.
    const std::string capitals = Crlf({"RASTER", "c", "variables,1", "x,2,0,20", "y,1,0,10", "v", "1,2,"});
    WriteRaw("in.csv", capitals);
    RemoveFile("temp1.tmp");
    RemoveFile(kRasterLog);
    messages.shown.clear();
    RasterData work;
    EXPECT_EQ(RasterThroughWork("in.csv", work), 1);
    const std::vector<std::string> told = Shown();
    messages.shown.clear();
    r.dimension({1, 1, 0, 1, 1, 0, 1});
    EXPECT_EQ(ReadRaster("in.csv", r), FileReadResult::Failed);
    EXPECT_EQ(Shown(), told);
    EXPECT_EQ(told, std::vector<std::string>{"ファイルのタイプが正しくありません"});
    EXPECT_EQ(r.valn(), 0);
    EXPECT_EQ(ReadRaw("temp1.tmp"), TrimByLines(capitals));
    EXPECT_FALSE(Exists(kRasterLog));
}

// Raster values of every form the cells hold (in the cell, "null", in the
// arena, Shift_JIS) read back and write the same bytes.
TEST_F(DirectReadTest, RasterValuesOfEveryFormRoundTrip) {
    const std::vector<std::string> values = {
        "1",    "12",   "123", "1234", "-0.5", "1e-7", "null", "nul",
        "NULL", "0012", "森",  "森林", "x",    "ab",   "9.25", "a value longer than any cell",
        "-",    "."};
    RasterData d;
    d.dimension({2, 6, 0, 60, 3, 0, 30});
    d.setValname(1, "v1");
    d.setValname(2, "v2");
    std::size_t k = 0;
    for (int v = 1; v <= 2; ++v)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 6; ++c) d.setVal(v, r, c, values[k++ % values.size()]);
    const std::string first = RasterBytes(d);
    WriteRaw("in.csv", first);
    RasterData back;
    ASSERT_EQ(ReadRaster("in.csv", back), FileReadResult::Read);
    k = 0;
    for (int v = 1; v <= 2; ++v)
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 6; ++c) ASSERT_EQ(back.val(v, r, c), values[k++ % values.size()]) << k;
    EXPECT_EQ(RasterBytes(back), first);
}

}  // namespace
}  // namespace tv
