// The read of a vector file in slices on several threads against the read
// of its trimmed copy as one stream: the same data set, the same answer on
// every fault, and the same progress texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "file_fixture.h"

namespace tv {
namespace {

// Everything a read puts into the data set, compared field by field (the
// coordinates bit for bit).
void ExpectSameData(const VectorData& a, const VectorData& b, const std::string& what) {
    ASSERT_EQ(a.filetype, b.filetype) << what;
    ASSERT_EQ(a.comment, b.comment) << what;
    ASSERT_EQ(a.valn(), b.valn()) << what;
    ASSERT_EQ(a.valnames(), b.valnames()) << what;
    ASSERT_EQ(a.objn(), b.objn()) << what;
    ASSERT_EQ(a.maxpolygon(), b.maxpolygon()) << what;
    ASSERT_EQ(a.maxnode(), b.maxnode()) << what;
    for (int j = 1; j <= a.objn(); ++j) {
        for (int k = 1; k <= a.valn(); ++k) ASSERT_EQ(a.val(j, k), b.val(j, k)) << what << " figure " << j;
        ASSERT_EQ(a.objtype(j), b.objtype(j)) << what << " figure " << j;
        ASSERT_EQ(a.objname(j), b.objname(j)) << what << " figure " << j;
        ASSERT_EQ(a.noden(j), b.noden(j)) << what << " figure " << j;
        for (int i = 1; i <= a.noden(j); ++i) {
            ASSERT_EQ(a.mergin(j, i), b.mergin(j, i)) << what << " figure " << j;
            const auto ax = a.partX(j, i), ay = a.partY(j, i), bx = b.partX(j, i), by = b.partY(j, i);
            ASSERT_EQ(ax.size(), bx.size()) << what << " figure " << j;
            ASSERT_EQ(std::memcmp(ax.data(), bx.data(), ax.size_bytes()), 0) << what << " figure " << j;
            ASSERT_EQ(std::memcmp(ay.data(), by.data(), ay.size_bytes()), 0) << what << " figure " << j;
        }
    }
}

// How a generated file may stray from the plain form.
struct Shape {
    const char* name;
    bool lf = false;          // LF line ends instead of CR LF
    bool trailing = true;     // commas at the ends of the lines
    bool odd = false;         // long, quoted and Shift_JIS texts, unusual types and roles
    bool split = false;       // now and then a figure over two lines, or two on one
    bool quotedLast = false;  // now and then a quoted last coordinate
};

std::string RandomFile(std::mt19937& rng, int figures, const Shape& sh) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const std::string eol = sh.lf ? "\n" : "\r\n";
    const std::string comma = sh.trailing ? "," : "";
    std::string out = "vector" + comma + eol + "random file" + comma + eol;
    const int valn = 1 + pick(3);
    // The widest figure decides the header's width: counted as they come.
    std::string body;
    long long width = 3;
    auto number = [&] {
        switch (pick(5)) {
            case 0: return std::to_string(pick(2000) - 1000);
            case 1: return std::to_string(pick(100000)) + "." + std::to_string(pick(1000));
            case 2: return std::string("1.5E+") + std::to_string(pick(30));
            case 3: return std::string(" ") + std::to_string(pick(50)) + " ";
            default: return std::to_string(pick(10)) + ".25";
        }
    };
    auto text = [&] {
        if (!sh.odd) return std::string(pick(4) == 0 ? "" : "v") + std::to_string(pick(1000));
        switch (pick(6)) {
            case 0: return std::string("a rather long value ") + std::to_string(pick(100000));
            case 1: return std::string("\"quoted, with comma\"");
            case 2: return std::string("\x93\x8c\x8b\x9e");  // Shift_JIS
            case 3: return std::string();
            default: return std::to_string(pick(100));
        }
    };
    for (int j = 1; j <= figures; ++j) {
        std::string f;
        for (int k = 0; k < valn; ++k) f += text() + ",";
        const int kind = pick(5);
        const char* types[] = {"point", "line", "polygon", "area", "tree"};
        f += types[kind];
        f += ",";
        f += (sh.odd && pick(5) == 0 ? std::string("long figure name ") : std::string("F")) + std::to_string(j) + ",";
        auto pairs = [&](int n) {
            std::string p;
            for (int i = 0; i < n; ++i) p += number() + "," + number() + ",";
            return p;
        };
        long long w = 3;
        if (kind <= 2) {
            const int n = kind == 0 ? 1 : 2 + pick(4);
            f += std::to_string(n) + "," + pairs(n);
            w += 2 * n;
        } else {
            const int parts = 1 + pick(3);
            f += std::to_string(parts) + ",";
            for (int p = 0; p < parts; ++p) {
                const char* roles[] = {"out", "in", "root", "connect 2"};
                const int n = 1 + pick(4);
                f += (sh.odd && pick(4) == 0 ? std::string(roles[pick(4)]) : std::string(kind == 3 ? "out" : "root")) +
                     "," + std::to_string(n) + "," + pairs(n);
                w += 2 + 2 * n;
            }
        }
        width = std::max(width, w);
        f.pop_back();  // the last comma
        if (sh.quotedLast && pick(7) == 0) {
            const std::size_t c = f.rfind(',');
            f = f.substr(0, c + 1) + "\"" + f.substr(c + 1) + "\"";
        }
        if (sh.split && pick(6) == 0) {
            // The line ends after a field in the middle of the figure.
            std::size_t at = f.find(',', f.size() / 2);
            if (at != std::string::npos) f[at] = '\n';
        }
        body += f;
        body += sh.split && pick(8) == 0 ? "," : comma + eol;
    }
    std::string header;
    for (int k = 1; k <= valn; ++k) header += "v" + std::to_string(k) + ",";
    header += "type$,name$,NodeNum";
    for (long long i = 1; 3 + 2 * i <= width; ++i) header += ",x" + std::to_string(i) + ",y" + std::to_string(i);
    return out + header + comma + eol + body;
}

// The read of the file's trimmed copy as one stream, with its progress texts.
bool StreamRead(const std::string& path, VectorData& d, std::vector<std::string>* texts = nullptr) {
    TrimmedFile t;
    if (!t.open(path)) return false;
    FieldReader r;
    r.open(t);
    FileContext ctx;
    if (texts) ctx.progress = Watching(*texts);
    const bool ok = VectorCheckAndReadText(r, t, d, ctx);
    return ok && !t.failed();
}

class VectorSlicesTest : public testing::FileTest {};

// Well-formed files of every shape: the slices give what the stream gives,
// on one and on several threads, with slices from a few bytes (a slice per
// line) to the whole file. Files whose splits need not fall between figures
// may be left to the stream, but whatever the slices give is the stream's.
TEST_F(VectorSlicesTest, SlicesGiveTheStreamsDataSet) {
    const Shape shapes[] = {
        {"plain"},
        {"LF, no trailing commas", true, false},
        {"odd texts", false, true, true},
        {"figures over lines", false, true, false, true},
        {"quoted last fields", true, true, true, false, true},
    };
    std::mt19937 rng(47);
    for (const Shape& sh : shapes)
        for (int figures : {0, 1, 7, 300}) {
            WriteRaw("v.csv", RandomFile(rng, figures, sh));
            VectorData want;
            const bool streamOk = StreamRead("v.csv", want);
            const bool mayDecline = sh.split || sh.quotedLast;
            EXPECT_TRUE(streamOk) << sh.name;
            for (long long slice : {1LL, 100LL, 4096LL, 1LL << 30})
                for (unsigned threads : {1u, 3u}) {
                    const std::string what = std::string(sh.name) + ", " + std::to_string(figures) +
                                             " figures, slice " + std::to_string(slice) + ", " +
                                             std::to_string(threads) + " threads";
                    VectorData got;
                    const bool ok = VectorCheckAndReadSlices("v.csv", got, FileContext{}, slice, threads);
                    if (!mayDecline) {
                        EXPECT_EQ(ok, streamOk) << what;
                    }
                    if (ok) {
                        EXPECT_TRUE(streamOk) << what;
                        ExpectSameData(want, got, what);
                    }
                }
        }
}

// Lines of one figure each are read straight from their bytes: what they
// give must be what the field reader gives for the trimmed copy, whatever
// blanks, tabs, empty or long values, trailing commas and line ends they
// hold. A missing value is the context's text.
TEST_F(VectorSlicesTest, UsualLinesGiveTheFieldReadersFields) {
    // Each file starts with its widest figure, an area of two parts, which
    // decides the header's width.
    const std::string head =
        "vector\r\nc\r\nv1,v2,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4\r\nw,w,area,w,2,out,1,0,0,in,1,2,2\r\n";
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"blanks and tabs around fields", " a , \tb\t,point, p1 , 1 , 1.5 ,\t-2\t\r\n"},
        {"empty values", ",,point,,1,0,0\r\n"},
        {"trailing commas of every count", "a,b,point,p,1,1,2\r\na,b,point,p,1,3,4,,,,\r\n"},
        {"LF line ends", "a,b,line,l,2,1,2,3,4\na,b,point,p,1,5,6\n"},
        {"a last line without its line end", "a,b,point,p,1,1,2\r\na,b,point,q,1,3,4"},
        {"a last line ended by CR alone", "a,b,point,p,1,1,2\r\na,b,point,q,1,3,4\r"},
        {"Shift_JIS and long values",
         "\x93\x8c\x8b\x9e,a value longer than a short cell holds,polygon,\x96\xbc,3,0,0,1,0,1,1\r\n"},
        {"an area of two parts", "a,b,area,r,2,out,1,0,0, in ,1,2,2\r\n"},
        {"numbers in other forms", "1E+3,-0,point,p,1,1.5E+02,-.5\r\n"},
    };
    FileContext ctx;
    ctx.missvalue = "NA";
    for (const Case& c : cases) {
        WriteRaw("v.csv", head + c.body);
        VectorData want;
        {
            TrimmedFile t;
            ASSERT_TRUE(t.open("v.csv"));
            FieldReader r;
            r.open(t);
            ASSERT_TRUE(VectorCheckAndReadText(r, t, want, ctx)) << c.name;
        }
        for (long long slice : {1LL, 1LL << 20})
            for (unsigned threads : {1u, 2u}) {
                VectorData got;
                ASSERT_TRUE(VectorCheckAndReadSlices("v.csv", got, ctx, slice, threads)) << c.name;
                ExpectSameData(want, got, c.name);
            }
    }
}

// A fault anywhere (in the first slice, at a split, in the last figure) is
// refused by the slices as by the stream, and the read leaves no figures.
TEST_F(VectorSlicesTest, AFaultAnywhereIsRefused) {
    std::mt19937 rng(4);
    const std::string good = RandomFile(rng, 200, Shape{"plain"});
    const std::size_t bodyStart = good.find("\r\n", good.find("type$")) + 2;
    struct Fault {
        const char* name;
        std::string from, to;  // the first `from` at or after the place becomes `to`
    };
    const Fault faults[] = {
        {"unknown type", "point", "pointe"},
        {"a count that is no number", ",1,", ",x,"},
        {"a coordinate that is no finite number", "1.5E+", "1.5E+999"},
        {"a blank line between figures", "\r\n", "\r\n\r\n"},
    };
    for (const Fault& f : faults)
        for (double where : {0.0, 0.3, 0.5, 0.99}) {
            std::string bad = good;
            const std::size_t at =
                bad.find(f.from, bodyStart + static_cast<std::size_t>(where * (bad.size() - bodyStart)));
            if (at == std::string::npos) continue;
            bad.replace(at, f.from.size(), f.to);
            WriteRaw("v.csv", bad);
            VectorData want;
            ASSERT_FALSE(StreamRead("v.csv", want)) << f.name << " at " << where;
            for (long long slice : {1LL, 700LL, 1LL << 20}) {
                VectorData got;
                EXPECT_FALSE(VectorCheckAndReadSlices("v.csv", got, FileContext{}, slice, 3))
                    << f.name << " at " << where << ", slice " << slice;
            }
        }
    // A file that ends inside its last figure, a header that the stream
    // refuses, one that is too narrow, and a file of another type.
    for (const std::string& text :
         {good.substr(0, good.size() - 6), std::string("vector\r\nc\r\nv1,type$\r\n1,point,a,1,0,0\r\n"),
          std::string("vector\r\nc\r\nv1,type$,name$,n\r\n1,point,a,1,0,0\r\n"),
          std::string("raster\r\nc\r\nv1,type$,name$,n,x1,y1\r\n1,point,a,1,0,0\r\n")}) {
        WriteRaw("v.csv", text);
        VectorData want, got;
        EXPECT_FALSE(StreamRead("v.csv", want));
        EXPECT_FALSE(VectorCheckAndReadSlices("v.csv", got, FileContext{}, 1, 2)) << text;
    }
    VectorData none;
    EXPECT_FALSE(VectorCheckAndReadSlices("missing.csv", none, FileContext{}, 1, 2));
}

// Quoted fields over line ends: a slice that ends inside one cannot tell
// where the next slice's figures start, and a comment over two lines moves
// the header. Whatever the slices give is the stream's.
TEST_F(VectorSlicesTest, QuotedLineEndsAtASplitAreLeftToTheStream) {
    const char* head = "vector\r\nc\r\nv,type$,name$,NodeNum,x1,y1\r\n";
    const std::string texts[] = {
        std::string(head) + "a,point,P1,1,0,\"7\r\nb,point,P2,1,0,8\"\r\nc,point,P3,1,0,9\r\n",
        std::string(head) + "a,point,\"P\r\n1\",1,0,7\r\nb,point,P2,1,0,8\r\n",
        "vector\r\n\"two\r\nlines\"\r\nv,type$,name$,NodeNum,x1,y1\r\na,point,P1,1,0,7\r\n",
    };
    for (const std::string& text : texts) {
        WriteRaw("v.csv", text);
        VectorData want;
        const bool streamOk = StreamRead("v.csv", want);
        for (long long slice : {1LL, 30LL}) {
            VectorData got;
            if (VectorCheckAndReadSlices("v.csv", got, FileContext{}, slice, 2)) {
                EXPECT_TRUE(streamOk) << text;
                ExpectSameData(want, got, text);
            }
        }
    }
    // The first of them: the quoted field ends the first slice.
    WriteRaw("v.csv", texts[0]);
    VectorData got;
    EXPECT_FALSE(VectorCheckAndReadSlices("v.csv", got, FileContext{}, 1, 2));
}

// Points of about 40 bytes a line, up to `bytes`.
std::string LargePoints(std::size_t bytes) {
    std::string text = "vector\r\nbig\r\nid,type$,name$,NodeNum,x1,y1\r\n";
    for (int j = 1; text.size() < bytes; ++j)
        text += std::to_string(j % 13) + ",point,P" + std::to_string(j) + ",1," + std::to_string(j % 977) + ".5,-" +
                std::to_string(j) + ",\r\n";
    return text;
}

// The read of the windows on a file large enough for the slices: a fault
// anywhere gives the message of the first fault in file order (the read goes
// the long way, through the check), however many faults follow it.
TEST_F(VectorSlicesTest, WindowReadOfALargeFileNamesTheFirstFault) {
    const std::string good = LargePoints(std::size_t{6} << 20);
    const VectorFileTexts& tx = JapaneseVectorTexts();
    // The start of figure n's line.
    auto figureAt = [&](int n) {
        std::size_t at = good.find("\r\n", good.find("type$")) + 2;
        for (int j = 1; j < n; ++j) at = good.find("\r\n", at) + 2;
        return at;
    };
    const int figures = static_cast<int>(std::count(good.begin(), good.end(), '\n')) - 3;
    for (int first : {1, 2, figures / 3, figures / 2 + 1, figures}) {
        std::string bad = good;
        // The first fault, then a later one of another kind.
        std::size_t at = bad.find("point", figureAt(first));
        bad.replace(at, 5, "pointe");
        if (first + 7 <= figures) {
            at = bad.find(",1,", figureAt(first + 7));
            bad.replace(at, 3, ",x,");
        }
        WriteRaw("big.csv", bad);
        WorkFileReadLock lock;
        VectorData d;
        FileReadOptions o;
        o.path = "big.csv";
        const FileReadStatus st = ReadVectorFile(lock, d, o);
        std::string want = tx.figureBefore;
        AppendNumberText(want, first);
        want += tx.figureAfter + tx.whatType + "pointe";
        EXPECT_EQ(st.result, FileReadResult::CheckFailed) << first;
        EXPECT_EQ(st.message, want) << first;
        EXPECT_EQ(d.objn(), 0) << first;
    }
    // The same file without a fault reads as the stream reads it.
    WriteRaw("big.csv", good);
    VectorData want, got;
    ASSERT_TRUE(StreamRead("big.csv", want));
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = "big.csv";
    o.skipFigureChecks = [] { return true; };
    ASSERT_EQ(ReadVectorFile(lock, got, o).result, FileReadResult::Read);
    ExpectSameData(want, got, "window read");
}

// A file of several slices of the size the read picks itself: the same data
// set and the same progress texts as the stream.
TEST_F(VectorSlicesTest, LargeFileReadsAsTheStreamWithItsTexts) {
    WriteRaw("big.csv", LargePoints(std::size_t{17} << 20));
    std::vector<std::string> streamTexts, sliceTexts;
    VectorData want, got;
    ASSERT_TRUE(StreamRead("big.csv", want, &streamTexts));
    FileContext ctx;
    ctx.progress = Watching(sliceTexts);
    ASSERT_TRUE(VectorCheckAndReadSlices("big.csv", got, ctx));
    ExpectSameData(want, got, "large file");
    EXPECT_EQ(sliceTexts, streamTexts);
}

}  // namespace
}  // namespace tv
