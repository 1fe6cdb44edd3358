// The read of a raster file in slices on several threads against the check
// and read of its trimmed copy as one stream: the same data set and progress
// texts when the slices take the file, and the stream left to tell anything
// the slices do not take.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "file_fixture.h"

namespace tv {
namespace {

void ExpectSameRaster(const RasterData& a, const RasterData& b, const std::string& what) {
    ASSERT_EQ(a.filetype, b.filetype) << what;
    ASSERT_EQ(a.comment, b.comment) << what;
    ASSERT_EQ(a.valnames(), b.valnames()) << what;
    ASSERT_EQ(a.pixelx(), b.pixelx()) << what;
    ASSERT_EQ(a.pixely(), b.pixely()) << what;
    ASSERT_EQ(a.xfrom, b.xfrom) << what;
    ASSERT_EQ(a.xto, b.xto) << what;
    ASSERT_EQ(a.yfrom, b.yfrom) << what;
    ASSERT_EQ(a.yto, b.yto) << what;
    for (int v = 1; v <= a.valn(); ++v)
        for (int r = 1; r <= a.pixely(); ++r)
            for (int c = 1; c <= a.pixelx(); ++c)
                ASSERT_EQ(a.val(v, r, c), b.val(v, r, c)) << what << " at " << v << "," << r << "," << c;
}

// A generated grid: its values by (variable, row from the top 0.., column).
struct Grid {
    int valn = 1, px = 5, py = 4;
    std::string eol = "\r\n";
    bool trailing = true;       // commas at the ends of the lines
    std::string tail;           // after the last row
    std::string name = "band";  // of the variables, followed by their number
    std::function<std::string(int, int, int)> value = [](int v, int r, int c) {
        return std::to_string((v * 7 + r * 3 + c) % 11);
    };
};

std::string GridText(const Grid& g) {
    const std::string comma = g.trailing ? "," : "";
    std::string t = "raster" + comma + g.eol + "made here" + comma + g.eol + "variables, " + std::to_string(g.valn) +
                    g.eol + "x," + std::to_string(g.px) + ",0,10" + g.eol + "y," + std::to_string(g.py) + ",-5,5" +
                    g.eol;
    for (int v = 1; v <= g.valn; ++v) {
        t += g.name + std::to_string(v) + comma + g.eol;
        for (int r = 0; r < g.py; ++r) {
            for (int c = 0; c < g.px; ++c) {
                t += g.value(v, r, c);
                if (c + 1 < g.px || g.trailing) t += ",";
            }
            t += g.eol;
        }
    }
    return t + g.tail;
}

struct Stream {
    std::string message, fault;
    RasterData d;
    RasterSize size;
    std::vector<std::string> texts;
    bool ok() const { return message.empty() && fault.empty(); }
};

Stream RasterStreamRead(const std::string& path) {
    Stream s;
    TrimmedFile t;
    t.open(path);
    FieldReader r;
    r.open(t);
    FileContext ctx;
    ctx.progress = Watching(s.texts);
    s.message = RasterCheckReadText(r, path, s.size, s.d, s.fault, ctx);
    return s;
}

class RasterSlicesTest : public testing::FileTest {
protected:
    // Reads "g.csv" in slices of every size on 1..8 threads: whenever the
    // slices take it, they give the stream's data set, size and texts.
    // Returns whether every split took it.
    bool CompareAllSplits(const std::string& what) {
        const Stream want = RasterStreamRead("g.csv");
        bool all = true;
        for (long long slice : {1LL, 37LL, 4096LL, 1LL << 30})
            for (unsigned threads : {1u, 2u, 3u, 8u}) {
                const std::string at = what + ", slice " + std::to_string(slice) + ", " + std::to_string(threads);
                RasterData got;
                RasterSize size;
                std::vector<std::string> texts;
                FileContext ctx;
                ctx.progress = Watching(texts);
                const bool ok = RasterCheckReadSlices("g.csv", got, size, ctx, slice, threads);
                all = all && ok;
                if (!ok) {
                    EXPECT_EQ(got.valn(), 0) << at;
                    continue;
                }
                EXPECT_TRUE(want.ok()) << at;
                ExpectSameRaster(want.d, got, at);
                EXPECT_EQ(size.valn, want.size.valn) << at;
                EXPECT_EQ(size.pixelx, want.size.pixelx) << at;
                EXPECT_EQ(size.pixely, want.size.pixely) << at;
                EXPECT_EQ(texts, want.texts) << at;
            }
        return all;
    }
};

// The usual files in their usual variants: taken by every split, with the
// stream's values.
TEST_F(RasterSlicesTest, UsualFilesGiveTheStreamsDataSet) {
    struct Case {
        const char* what;
        std::function<void(Grid&)> shape;
    };
    const Case cases[] = {
        {"plain", [](Grid&) {}},
        {"LF, no trailing commas",
         [](Grid& g) {
             g.eol = "\n";
             g.trailing = false;
         }},
        {"three variables", [](Grid& g) { g.valn = 3; }},
        {"empty and null values",
         [](Grid& g) {
             g.value = [](int v, int r, int c) {
                 const int k = (v + r * 5 + c) % 4;
                 return k == 0 && c < 3 ? std::string() : k == 1 ? std::string("null") : std::to_string(k * 100 + c);
             };
         }},
        {"long values",
         [](Grid& g) { g.value = [](int, int r, int c) { return "-1234.5678E+0" + std::to_string(r * 9 + c); }; }},
        {"blank lines after the grid", [](Grid& g) { g.tail = "\r\n,,,\r\n\r\n"; }},
        {"last line without its line end",
         [](Grid& g) {
             g.eol = "\n";
             g.trailing = false;
             g.tail = "";
         }},
        {"Shift_JIS names", [](Grid& g) { g.name = Utf8ToSjis("標高"); }},
        {"one column, one row", [](Grid& g) { g.px = g.py = 1; }},
        {"one long row",
         [](Grid& g) {
             g.px = 3000;
             g.py = 2;
         }},
    };
    for (const Case& c : cases) {
        Grid g;
        c.shape(g);
        std::string text = GridText(g);
        if (std::string(c.what) == "last line without its line end") text.pop_back();
        WriteRaw("g.csv", text);
        ASSERT_TRUE(RasterStreamRead("g.csv").ok()) << c.what;
        EXPECT_TRUE(CompareAllSplits(c.what)) << c.what;
    }
}

// The distinct texts against the room of the 2-byte cells (the empty text
// of fresh cells takes one): 65,535 values fit and are taken, more are left
// to the stream, which widens its cells.
TEST_F(RasterSlicesTest, DistinctTextsBeyondTheDictionaryAreLeftToTheStream) {
    for (int distinct : {65535, 65536, 65537}) {
        Grid g;
        g.px = 300;
        g.py = 220;
        g.value = [distinct](int, int r, int c) { return std::to_string((r * 300 + c) % distinct); };
        WriteRaw("g.csv", GridText(g));
        ASSERT_TRUE(RasterStreamRead("g.csv").ok());
        EXPECT_EQ(CompareAllSplits(std::to_string(distinct) + " distinct"), distinct <= 65535) << distinct;
    }
}

// Anything but the usual (a fault, a row that is not plain, a value that is
// not ASCII, a header of another kind) at the start, in the middle or at the
// end of the grid: the slices decline with the data set empty, and the
// stream reads or refuses it (a lone CR ends a line, and the row's values
// run on to the next one).
TEST_F(RasterSlicesTest, AnythingUnusualIsLeftToTheStream) {
    struct Change {
        const char* what;
        std::function<std::string(int)> row;  // the row's new line, by its column count
        bool streamReads;
    };
    const std::string sjis = Utf8ToSjis("標高");
    const Change changes[] = {
        {"a value too many", [](int px) { return std::string(static_cast<std::size_t>(px), '1') + ",9,9,9,9,9"; },
         false},
        {"a value short", [](int) { return std::string("1,2,3,4"); }, false},
        {"a quoted value", [](int) { return std::string("\"1\",2,3,4,5"); }, true},
        {"a blank in a value", [](int) { return std::string("1, 2,3,4,5"); }, true},
        {"a Shift_JIS value", [sjis](int) { return "1,2," + sjis + ",4,5"; }, true},
        {"a lone CR", [](int) { return std::string("1,2\r3,4,5"); }, true},
    };
    Grid base;
    base.valn = 2;
    base.py = 6;
    for (const Change& ch : changes)
        for (int at : {0, 7, 11}) {  // rows: the first, one of the second variable, the last
            std::string text = GridText(base);
            std::size_t start = 0;
            for (int i = 0; i < 5 + 1 + at + (at >= 6 ? 1 : 0); ++i) start = text.find('\n', start) + 1;
            const std::size_t end = text.find('\n', start) + 1;
            text.replace(start, end - start, ch.row(base.px) + "\r\n");
            WriteRaw("g.csv", text);
            const std::string what = std::string(ch.what) + " at line " + std::to_string(at);
            EXPECT_EQ(RasterStreamRead("g.csv").ok(), ch.streamReads) << what;
            EXPECT_FALSE(CompareAllSplits(what)) << what;
        }
    const std::string good = GridText(base);
    struct Whole {
        const char* what;
        std::string text;
    };
    const Whole wholes[] = {
        {"a row missing", good.substr(0, good.rfind('\n', good.size() - 2) + 1)},
        {"values after the grid", good + "7\r\n"},
        {"a name line with a value",
         [&] {
             std::string t = good;
             t.replace(t.find("band2"), 5, "band2,3");
             return t;
         }()},
        {"a quoted name",
         [&] {
             std::string t = good;
             t.replace(t.find("band2"), 5, "\"band2\"");
             return t;
         }()},
        {"a name with a blank after it",
         [&] {
             std::string t = good;
             t.replace(t.find("band2"), 5, "band2 ");
             return t;
         }()},
        {"a type the read refuses", "Raster" + good.substr(6)},
        {"another type", "vector" + good.substr(6)},
        {"no variables", "raster\r\nc\r\nvariables, 0\r\nx,2,0,1\r\ny,2,0,1\r\n"},
        {"a header over six lines", "raster\r\nc\r\nvariables,\r\n 1\r\nx,1,0,1\r\ny,1,0,1\r\nv\r\n5\r\n"},
    };
    for (const Whole& w : wholes) {
        WriteRaw("g.csv", w.text);
        EXPECT_FALSE(CompareAllSplits(w.what)) << w.what;
    }
    RasterData none;
    RasterSize size;
    EXPECT_FALSE(RasterCheckReadSlices("missing.csv", none, size, FileContext{}, 1, 2));
}

// A file large enough for the windows' read to take the slices: the same
// data set and progress texts as the stream, and a fault in it still named
// by the stream's message.
TEST_F(RasterSlicesTest, WindowReadOfALargeFile) {
    Grid g;
    g.valn = 2;
    g.px = 1500;
    g.py = 700;
    g.value = [](int v, int r, int c) {
        return (r + c) % 97 == 0 ? std::string("null") : std::to_string((v * r + 3 * c) % 1000);
    };
    const std::string good = GridText(g);
    ASSERT_GT(good.size(), std::size_t{4} << 20);
    WriteRaw("big.csv", good);
    const Stream want = RasterStreamRead("big.csv");
    ASSERT_TRUE(want.ok());
    {
        RasterData got;
        RasterSize size;
        std::vector<std::string> texts;
        FileContext ctx;
        ctx.progress = Watching(texts);
        ASSERT_TRUE(RasterCheckReadSlices("big.csv", got, size, ctx));
        ExpectSameRaster(want.d, got, "slices");
        EXPECT_EQ(texts, want.texts);
    }
    {
        WorkFileReadLock lock;
        RasterData got;
        FileReadOptions o;
        o.path = "big.csv";
        ASSERT_EQ(ReadRasterFile(lock, got, o).result, FileReadResult::Read);
        ExpectSameRaster(want.d, got, "window read");
    }
    std::string bad = good;
    const std::size_t mid = bad.find('\n', bad.size() / 2) + 1;
    bad.insert(mid, "1,");
    WriteRaw("big.csv", bad);
    const Stream refused = RasterStreamRead("big.csv");
    ASSERT_FALSE(refused.ok());
    WorkFileReadLock lock;
    RasterData got;
    FileReadOptions o;
    o.path = "big.csv";
    const FileReadStatus st = ReadRasterFile(lock, got, o);
    EXPECT_NE(st.result, FileReadResult::Read);
    EXPECT_EQ(st.message, refused.message);
    EXPECT_EQ(got.valn(), 0);
}

}  // namespace
}  // namespace tv
