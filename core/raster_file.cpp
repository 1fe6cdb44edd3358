#include "core/raster_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/file_slices.h"
#include "core/large_pages.h"
#include "core/numform.h"
#include "core/raster_grid.h"
#include "core/run_status.h"
#include "platform/parallel.h"
#include "platform/textfile.h"

namespace tv {

namespace {

constexpr std::string_view kNotRaster = "ファイルのタイプがrasterではありません";
constexpr std::string_view kBadType = "ファイルのタイプが正しくありません";

std::string CutShort() { return "ラスタファイルが途中で終わっています"; }

// "（変数 v　行 row）": where in the values a failure lies.
std::string At(int v, int row) {
    std::string s = "（変数";
    AppendNumberText(s, v);
    s += "　行";
    AppendNumberText(s, row);
    s += "）";
    return s;
}

std::string CutShortAt(int v, int row) { return "ラスタファイルが途中で終わっています" + At(v, row); }

std::string BadNumber(std::string_view what, std::string_view text) {
    std::string s = "ラスタファイルの";
    s += what;
    s += "が正しくありません：";
    s += text;
    return s;
}

// A count of the raster header: a whole number, not negative, within the
// 32-bit range.
bool ParseRasterCount(const std::string& text, int& n) {
    double v;
    if (!StrictNumber(text, v) || v != Int(v) || v < 0 || v > std::numeric_limits<int>::max()) return false;
    n = static_cast<int>(v);
    return true;
}

struct Header {
    std::string type, comment, keyword, keyx, keyy;
    std::string typeRead;  // the type as the file has it (the checker compares it in lower case)
    std::string valnText, pxText, x0Text, x1Text, pyText, y0Text, y1Text;
    RasterSize size;
};

// Reads the five header records. Returns "" or the message of the first
// failure: end of file, or (with checkKeywords) the checker's type and
// keyword tests, then the numbers.
std::string ReadHeader(FieldReader& r, Header& h, bool checker, bool& typeFailed) {
    typeFailed = false;
    r.next(h.type);
    r.next(h.comment);
    bool ok = r.next(h.keyword) && r.next(h.valnText);
    h.typeRead = h.type;
    if (checker) {
        h.type = AsciiLower(h.type);
        h.keyword = AsciiLower(h.keyword);
    }
    if (checker) {
        if (h.type != "raster") {
            typeFailed = true;
            return std::string(kNotRaster);
        }
    } else if (h.type != "raster") {
        typeFailed = true;
        return std::string(kBadType);
    }
    if (!ok) return CutShort();
    if (checker && h.keyword != "variables") return "キーワードが違います　variables";
    if (!ParseRasterCount(h.valnText, h.size.valn)) return BadNumber("変数の数", h.valnText);
    return {};
}

std::string ReadGrid(FieldReader& r, Header& h, bool checker) {
    bool ok = r.next(h.keyx) && r.next(h.pxText) && r.next(h.x0Text) && r.next(h.x1Text) && r.next(h.keyy) &&
              r.next(h.pyText) && r.next(h.y0Text) && r.next(h.y1Text);
    if (!ok) return CutShort();
    if (checker && (AsciiLower(h.keyx) != "x" || AsciiLower(h.keyy) != "y")) return "キーワードが違います　x, y";
    RasterSize& s = h.size;
    // A grid has at least one cell in each direction.
    if (!ParseRasterCount(h.pxText, s.pixelx) || s.pixelx == 0) return BadNumber("ｘの解像度", h.pxText);
    if (!StrictNumber(h.x0Text, s.xfrom)) return BadNumber("ｘの最小値", h.x0Text);
    if (!StrictNumber(h.x1Text, s.xto)) return BadNumber("ｘの最大値", h.x1Text);
    if (!ParseRasterCount(h.pyText, s.pixely) || s.pixely == 0) return BadNumber("ｙの解像度", h.pyText);
    if (!StrictNumber(h.y0Text, s.yfrom)) return BadNumber("ｙの最小値", h.y0Text);
    if (!StrictNumber(h.y1Text, s.yto)) return BadNumber("ｙの最大値", h.y1Text);
    return {};
}

// Cells of one variable that a grid may have. Every count and every product
// of counts stays well within an int, so that no loop over the grid can
// overflow its index, and a grid without variables (whose size the file does
// not bound) cannot ask a window for more memory than a machine has.
constexpr double kMaxGridCells = 1 << 30;

// The counts against what is left of the file: every value takes at least
// one byte of it (its separator), so a larger grid cannot be in it.
std::string CheckGrid(const RasterSize& s, const FieldReader& r) {
    const double grid = static_cast<double>(s.pixelx) * s.pixely;
    if (grid * s.valn > static_cast<double>(r.size() - r.position() + 1)) return CutShort();
    if (grid > kMaxGridCells) {
        std::string m = "ラスタファイルの解像度が大きすぎます：";
        AppendNumberText(m, s.pixelx);
        m += " X";
        AppendNumberText(m, s.pixely);
        return m;
    }
    return {};
}

// A variable's name stands alone on its line.
std::string CheckNameLine(const FieldReader& r, int v) {
    if (r.endedLine()) return {};
    std::string m = "ラスタファイルの変数名の行に値があります（変数";
    AppendNumberText(m, v);
    m += "）";
    return m;
}

// Reads the pixelx values of one row, which make up one line of the file;
// take(c, raw) is given each. Returns "" or the message that names the
// variable and the row.
template <typename Take>
std::string ReadRow(FieldReader& r, int px, int v, int row, Take&& take) {
    std::string_view raw;
    for (int c = 1; c <= px; ++c) {
        if (!r.nextRaw(raw)) return CutShortAt(v, row);
        take(c, raw);
        if (r.endedLine() == (c == px)) continue;
        if (c < px) {
            if (r.eof()) return CutShortAt(v, row);
            return "ラスタファイルの行の値がｘの解像度より少なくなっています" + At(v, row);
        }
        return "ラスタファイルの行の値がｘの解像度より多くなっています" + At(v, row);
    }
    return {};
}

// After the last row only blank lines may follow: anything else would be
// lost on the next write.
std::string CheckEnd(FieldReader& r, int valn) {
    std::string_view raw;
    while (r.nextRaw(raw))
        if (!raw.empty()) {
            std::string m = "ラスタファイルに変数の数と解像度より多くの値があります";
            if (valn > 0) {
                m += "（変数";
                AppendNumberText(m, valn);
                m += "　行";
                AppendNumberText(m, 1);
                m += " の後）";
            }
            return m;
        }
    return {};
}

// One value as the reader keeps it: empty and "null" as "null", other texts
// as UTF-8 (conv: room for a conversion).
inline void StoreValue(RasterData& d, int v, int row, int c, std::string_view raw, std::string& conv) {
    if (raw.empty() || raw == "null") {
        d.setVal(v, row, c, "null");
    } else if (IsAscii(raw)) {
        d.setVal(v, row, c, raw);
    } else {
        conv = SjisToUtf8(raw);
        d.setVal(v, row, c, conv);
    }
}

// A value of a plain row (ReadPlainRow) that its cell cannot hold as it
// stands (a long or a non-ASCII text): its column (0-based) and bytes, stored
// afterwards by StoreValue, in order.
struct LaterValue {
    int col;
    std::string_view raw;
};

// One value [s, s + n) of a plain row into its 4-byte cell, or into `later`.
[[gnu::always_inline]] inline bool TakePlain(const char* s, std::size_t n, int c, std::uint32_t* cell,
                                             std::vector<LaterValue>& later) {
    if (n <= NarrowTextCells::kShortMax) {
        static constexpr std::uint32_t kHigh[4] = {0, 0x80, 0x8080, 0x808080};
        std::uint32_t w;
        std::memcpy(&w, s, 4);  // within the line and its pad
        if ((w & kHigh[n]) == 0) {
            *cell = n == 0 ? NarrowTextCells::NullCell() : NarrowTextCells::ShortCell(s, n);
            return true;
        }
    } else if (n == 4 && std::memcmp(s, "null", 4) == 0) {
        *cell = NarrowTextCells::NullCell();
        return true;
    }
    later.push_back({c, std::string_view(s, n)});
    return true;
}

constexpr std::uint64_t kNullKey = TextDictionary::ShortKeyOf("null");

// One value [s, s + n) of a plain row into its 2-byte cell (its index in
// `dict`), or into `later` when it is not ASCII. False when the value is new
// and the dictionary is full: the cell is not set then.
[[gnu::always_inline]] inline bool TakeIndex(const char* s, std::size_t n, int c, RasterCells::Index* cell,
                                             TextDictionary& dict, std::vector<LaterValue>& later) {
    long k;
    if (n <= 7) [[likely]] {
        std::uint64_t key = TextDictionary::ShortKey(s, n);  // within the line and its pad
        if (key & 0x8080808080808080ull) [[unlikely]] {
            later.push_back({c, std::string_view(s, n)});
            return true;
        }
        key = n == 0 ? kNullKey : key;
        k = dict.findShort(key);
        if (k < 0) [[unlikely]]
            k = dict.intern(key, n == 0 ? std::string_view("null") : std::string_view(s, n));
    } else {
        const std::string_view text(s, n);
        if (!IsAscii(text)) {
            later.push_back({c, text});
            return true;
        }
        k = dict.intern(text);
    }
    if (k < 0) [[unlikely]]
        return false;
    *cell = static_cast<RasterCells::Index>(k);
    return true;
}

// How a row read straight from its line went.
enum class PlainRow { Read, NotPlain, Full };

// Reads one row straight from its line when the row is plain: [p, nl) with
// nl at the line's LF (FieldReader::kScanPad bytes after it readable), no CR
// but one right before the LF, no double quote, no blank, and exactly px
// values: then every field is the text between two commas, as FieldReader
// reads it. take(s, n, c) stores the value [s, s + n) of column c (0-based)
// into its cell or lists it in `later`, or returns false when it cannot (the
// cells' dictionary is full: Full). NotPlain when the row is not plain:
// some of its cells may be set and `later` holds anything, and the row is to
// be read value by value instead (which sets every cell again).
template <typename Take>
PlainRow ReadPlainRow(const char* p, const char* nl, int px, std::vector<LaterValue>& later, Take&& take) {
    const char* e = nl > p && nl[-1] == '\r' ? nl - 1 : nl;
    later.clear();
    int c = 0;
    const char* s = p;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), space = _mm_set1_epi8(' '),
                  tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r');
    for (const char* q = p; q < e; q += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        unsigned commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, comma)));
        unsigned odd = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, space)),
                                           _mm_or_si128(_mm_cmpeq_epi8(x, tab), _mm_cmpeq_epi8(x, cr)))));
        if (e - q < 16) {
            const unsigned keep = (1u << (e - q)) - 1;
            commas &= keep;
            odd &= keep;
        }
        if (odd) return PlainRow::NotPlain;
        // One value ends at each comma; the last one at the line end.
        while (commas) {
            if (c + 1 >= px) return PlainRow::NotPlain;
            const char* f = q + std::countr_zero(commas);
            commas &= commas - 1;
            if (!take(s, static_cast<std::size_t>(f - s), c)) return PlainRow::Full;
            ++c;
            s = f + 1;
        }
    }
#else
    for (const char* q = p; q < e; ++q) {
        const char ch = *q;
        if (ch == '"' || ch == ' ' || ch == '\t' || ch == '\r') return PlainRow::NotPlain;
        if (ch != ',') continue;
        if (c + 1 >= px) return PlainRow::NotPlain;
        if (!take(s, static_cast<std::size_t>(q - s), c)) return PlainRow::Full;
        ++c;
        s = q + 1;
    }
#endif
    if (c != px - 1) return PlainRow::NotPlain;
    if (!take(s, static_cast<std::size_t>(e - s), c)) return PlainRow::Full;
    return PlainRow::Read;
}

// The plain row into 2-byte cells from `cells` on, or into 4-byte ones.
PlainRow ReadIndexRow(const char* p, const char* nl, int px, RasterCells::Index* cells, TextDictionary& dict,
                      std::vector<LaterValue>& later) {
    return ReadPlainRow(
        p, nl, px, later, [&](const char* s, std::size_t n, int c) __attribute__((always_inline)) {
            return TakeIndex(s, n, c, cells + c, dict, later);
        });
}

PlainRow ReadWideRow(const char* p, const char* nl, int px, std::uint32_t* cells, std::vector<LaterValue>& later) {
    return ReadPlainRow(
        p, nl, px, later, [&](const char* s, std::size_t n, int c) __attribute__((always_inline)) {
            return TakePlain(s, n, c, cells + c, later);
        });
}

// Sizes d for the grid, the cells' fresh pages cleared by `faulter` on a
// thread of its own ahead of the values (the whole grid is filled when the
// file passes; see ReadyAhead).
void DimensionAhead(RasterData& d, const RasterSize& s, PageFaulter& faulter) {
    {
        PageFaulter::Collect collect(faulter);
        d.dimension(s);
    }
    faulter.fill(0, 1);
}

// The number of cells of all variables of d.
std::size_t GridCells(const RasterData& d) {
    return d.cellIndex(d.valn(), 1, 1) + static_cast<std::size_t>(d.pixelx());
}

// Tells `faulter` how far the cells are filled before row `row` of variable
// v, in 64 steps: its pages are readied a little ahead of the rows rather
// than all at once, so that cells widened midway leave few readied pages of
// the narrow table unused.
void ReadyAhead(const RasterData& d, int v, int row, PageFaulter& faulter, bool widened) {
    const std::size_t total = GridCells(d);
    const std::size_t at = d.cellIndex(v, row, 1), before = at - std::min(at, static_cast<std::size_t>(d.pixelx()));
    if (widened || at == 0 || at * 64 / total != before * 64 / total)
        faulter.fill(static_cast<double>(at) / static_cast<double>(total), 1);
}

// True when the texts met in the first `at` cells show that the grid will
// not fit the dictionary: more than an eighth of its room used already, and
// that count, extended in proportion to the whole grid, past twice the room.
// An elevation grid meets this within its first rows, a grid of classes
// never; widening early changes no value, only the cells' width.
bool BoundToOverflow(RasterData& d, std::size_t at) {
    const std::size_t met = d.cells().dictionary().size(), room = TextDictionary::kMaxTexts;
    if (at == 0 || met <= room / 8) return false;
    const std::size_t total = GridCells(d);
    return static_cast<double>(met) * static_cast<double>(total) >
           2.0 * static_cast<double>(room) * static_cast<double>(at);
}

// Lines longer than this are read value by value.
constexpr std::size_t kPlainLineMax = 1 << 15;

// Reads one row of variable v into d: straight from its line when it is
// plain (ReadPlainRow), else value by value (ReadRow). Returns "" or the
// message that names the variable and the row.
std::string ReadStoredRow(FieldReader& r, RasterData& d, int v, int row, std::string& conv,
                          std::vector<LaterValue>& later, const RasterReadLimits& limits, PageFaulter& faulter) {
    const int px = d.pixelx();
    ReadyAhead(d, v, row, faulter, false);
    const std::string_view b = limits.plainRows ? r.buffered() : std::string_view();
    const char* nl =
        b.empty() ? nullptr : static_cast<const char*>(std::memchr(b.data(), '\n', std::min(b.size(), kPlainLineMax)));
    if (nl) {
        RasterCells& cells = d.cells();
        const std::size_t at = d.cellIndex(v, row, 1);
        PlainRow got;
        if (!cells.wide() && BoundToOverflow(d, at)) {
            // Texts met so far show the grid will not fit the dictionary
            // (an elevation grid, say): widen now, while the copy is short.
            {
                PageFaulter::Collect collect(faulter);
                cells.widen();
            }
            ReadyAhead(d, v, row, faulter, true);
        }
        if (!cells.wide()) {
            got = ReadIndexRow(b.data(), nl, px, cells.indicesFrom(at), cells.dictionary(), later);
            if (got == PlainRow::Full) {
                // A new text past the dictionary's room: the cells widen
                // (their new pages readied by `faulter`), and the row is read
                // again into the wide cells, emptied first of what the row
                // has set so far.
                {
                    PageFaulter::Collect collect(faulter);
                    cells.widen();
                }
                ReadyAhead(d, v, row, faulter, true);
                for (int c = 0; c < px; ++c) cells.wideCells().set(at + static_cast<std::size_t>(c), {});
                got = ReadWideRow(b.data(), nl, px, cells.wideCells().cellsFrom(at), later);
            }
        } else {
            got = ReadWideRow(b.data(), nl, px, cells.wideCells().cellsFrom(at), later);
        }
        if (got == PlainRow::Read) {
            for (const LaterValue& l : later) StoreValue(d, v, row, l.col + 1, l.raw, conv);
            r.consumeLines(static_cast<std::size_t>(nl + 1 - b.data()));
            return {};
        }
    }
    return ReadRow(r, px, v, row, [&](int c, std::string_view raw) { StoreValue(d, v, row, c, raw, conv); });
}

}  // namespace

namespace {

// The check proper, writing its log lines to `log` when there is one, and
// reading the values into `into` when given (with the read's progress).
// Returns the failure message ("" when the file passes).
std::string CheckRaster(FieldReader& r, const std::string& filename, RasterSize& size, const FileContext& ctx,
                        TextWriter* log, RasterData* into = nullptr, const RasterReadLimits& limits = {}) {
    auto line = [log](std::string_view l) {
        if (log) log->writeLine(l);
    };
    line("Filename: " + filename);
    if (!r.isOpen()) return CannotOpenMessage(filename);
    Header h;
    bool typeFailed = false;
    std::string m = ReadHeader(r, h, true, typeFailed);
    line("File type: " + h.type);
    line("Comment: " + h.comment);
    size = RasterSize{};
    if (!m.empty()) return m;
    size.valn = h.size.valn;
    line("変数の数: " + NumberPrint(size.valn));
    m = ReadGrid(r, h, true);
    if (!m.empty()) return m;
    size = h.size;
    line("ｘの解像度: " + NumberPrint(size.pixelx) + "　最小値: " + NumberPrint(size.xfrom) +
         "　最大値: " + NumberPrint(size.xto));
    line("ｙの解像度: " + NumberPrint(size.pixely) + "　最小値: " + NumberPrint(size.yfrom) +
         "　最大値: " + NumberPrint(size.yto));
    if (m = CheckGrid(size, r); !m.empty()) return m;
    PageFaulter faulter;
    if (into) {
        DimensionAhead(*into, size, faulter);
        into->filetype = h.typeRead;
        into->comment = h.comment;
    }
    const Feedback silent;
    ProgressTicker ticker(into ? ctx.progress : silent, "", " %");
    std::string name, first, conv;
    std::vector<LaterValue> later;
    for (int i = 1; i <= size.valn; ++i) {
        if (!r.next(name)) return CutShortAt(i, size.pixely);
        if (into) into->setValname(i, name);
        std::string l;
        AppendNumberText(l, i);
        l += "番目の変数名: ";
        l += name;
        line(l);
        if (m = CheckNameLine(r, i); !m.empty()) return m;
        for (int row = size.pixely; row >= 1; --row) {
            ctx.progress.yield();
            if (into) {
                ticker.tick(
                    Percent(static_cast<double>(i) * size.pixely - row, static_cast<double>(size.pixely) * size.valn));
                m = ReadStoredRow(r, *into, i, row, conv, later, limits, faulter);
                if (!m.empty()) return m;
                continue;
            }
            m = ReadRow(r, size.pixelx, i, row, [&](int c, std::string_view raw) {
                if (c != 1 || !log) return;
                first = SjisToUtf8(raw);
                if (first.empty() || first == "null") first = ctx.missvalue;
                std::string rowLine = "y軸ならび順";
                AppendNumberPrint(rowLine, row);
                rowLine += "　左端のpixel値: ";
                rowLine += first;
                line(rowLine);
            });
            if (!m.empty()) return m;
        }
    }
    return CheckEnd(r, size.valn);
}

}  // namespace

std::string RasterCheckText(FieldReader& r, const std::string& filename, RasterSize& size, const FileContext& ctx) {
    std::string m = CheckRaster(r, filename, size, ctx, nullptr);
    if (m.empty()) RemoveWorkFile(kRasterLog);
    return m;
}

std::string RasterCheckReadText(FieldReader& r, const std::string& filename, RasterSize& size, RasterData& d,
                                std::string& readFault, const FileContext& ctx, const RasterReadLimits& limits) {
    readFault.clear();
    std::string m = CheckRaster(r, filename, size, ctx, nullptr, &d, limits);
    if (!m.empty()) {
        d.clear();
        return m;
    }
    RemoveWorkFile(kRasterLog);
    // The read takes the type as it stands, where the check lets any case pass.
    if (d.filetype != "raster") {
        d.clear();
        readFault = std::string(kBadType);
    }
    return {};
}

namespace {

// A slice of the lines after the header: its bytes, its first line among
// them (0-based) and its lines, and what its read made.
struct RasterSlice {
    long long from = 0, to = 0;
    long long firstLine = 0, lines = 0;
    bool ok = false;
    TextDictionary dict;                     // the texts of its cells
    std::vector<RasterCells::Index> global;  // each one's index in d's dictionary
    std::exception_ptr thrown;
};

// The LFs in [p, e).
long long CountLineFeeds(const char* p, const char* e) {
    long long n = 0;
#if defined(__SSE2__)
    // Byte counters of up to 255 blocks, summed by _mm_sad_epu8.
    const __m128i lf = _mm_set1_epi8('\n');
    while (e - p >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (int k = 0; k < 255 && e - p >= 16; ++k, p += 16)
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), lf));
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        n += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < e; ++p) n += *p == '\n';
    return n;
}

// Counts the lines of the bytes [from, to) (the last one without a LF
// counted too); false when the file cannot be read or holds a CR that does
// not end a line with a LF (a line end of its own in the trimmed copy).
bool CountRasterLines(const ReadOnlyFile& file, long long from, long long to, std::vector<char>& buf,
                      long long& lines) {
    if (buf.size() < static_cast<std::size_t>(kSlicePiece) + 1) buf.resize(static_cast<std::size_t>(kSlicePiece) + 1);
    lines = 0;
    char last = '\n';
    for (long long at = from; at < to;) {
        const long long want = std::min<long long>(to - at, kSlicePiece);
        // One byte more: a CR ending the piece is looked at with what follows it.
        const long long n = file.readAt(buf.data(), static_cast<std::size_t>(want) + (at + want < to ? 1 : 0), at);
        if (n < want) return false;
        const char* p = buf.data();
        const char* e = p + want;
        lines += CountLineFeeds(p, e);
        for (const char* cr = p;
             (cr = static_cast<const char*>(std::memchr(cr, '\r', static_cast<std::size_t>(e - cr)))); ++cr)
            if (cr + 1 >= p + n || cr[1] != '\n') return false;
        last = e[-1];
        at += want;
    }
    if (last != '\n') ++lines;
    return true;
}

// One line [p, e) of the trimmed copy (without its line end) into d: a
// name into `names`, a row into the cells (indices of the slice's own
// dictionary), a blank line after the grid. False for anything the slices
// leave to the stream. 16 bytes after e are readable.
bool TakeRasterLine(const char* p, const char* e, long long li, long long gridLines, RasterData& d, RasterSlice& out,
                    std::vector<std::string>& names, std::vector<LaterValue>& later) {
    if (li >= gridLines) return p == e;
    const int px = d.pixelx(), py = d.pixely();
    const long long j = li / (py + 1), w = li % (py + 1);
    if (w == 0) {
        // A name alone on its line, as the reader's field gives it: no
        // quote, no comma, no blank around it.
        const std::string_view name(p, static_cast<std::size_t>(e - p));
        if (name.find_first_of("\",") != std::string_view::npos) return false;
        if (!name.empty() && (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t'))
            return false;
        names[static_cast<std::size_t>(j)] = SjisToUtf8(name);
        return true;
    }
    RasterCells::Index* row =
        d.cells().indicesFrom(static_cast<std::size_t>(j * py + w - 1) * static_cast<std::size_t>(px));
    return ReadIndexRow(p, e, px, row, out.dict, later) == PlainRow::Read && later.empty();
}

// Reads the lines of one slice straight from the file's bytes, each taken
// as its line of the trimmed copy (no commas at its end, no CR before its
// LF: the count found no other CR). ok only when every line is taken.
void ReadRasterSlice(const ReadOnlyFile& file, std::vector<char>& buf, RasterData& d, long long gridLines,
                     RasterSlice& out, std::vector<std::string>& names) {
    constexpr std::size_t kPad = 16;
    if (buf.size() < 4 * static_cast<std::size_t>(kSlicePiece) + kPad)
        buf.resize(4 * static_cast<std::size_t>(kSlicePiece) + kPad);
    std::vector<LaterValue> later;
    long long li = out.firstLine, left = out.lines;
    // A line past those counted is more than the count saw.
    const auto take = [&](const char* p, const char* lf) {
        if (left == 0) return false;
        const char* e = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
        while (e > p && e[-1] == ',') --e;
        --left;
        return TakeRasterLine(p, e, li++, gridLines, d, out, names, later);
    };
    out.ok = ForEachLine(file, out.from, out.to, buf, kPad, take) && left == 0;
}

}  // namespace

unsigned RasterReadThreads(long long bytes) {
    // On two cores the slices' extra pass over the file (the line count)
    // costs about what the second core saves until the file is large.
    const unsigned threads = SliceReadThreads(bytes);
    return threads == 2 && bytes < (64LL << 20) ? 1 : threads;
}

bool RasterCheckReadSlices(const std::string& path, RasterData& d, RasterSize& size, const FileContext& ctx,
                           long long sliceBytes, unsigned threads) {
    d.clear();
    ReadOnlyFile file(path);
    const long long bytes = file.regularSize();
    if (bytes <= 0) return false;
    if (threads == 0) threads = UsableCores();
    if (sliceBytes <= 0) sliceBytes = std::clamp<long long>(bytes / (8LL * threads), 1 << 20, 8 << 20);

    // The header: the first five lines, as the stream's check takes them.
    long long headerEnd = 0;
    for (int i = 0; i < 5; ++i) headerEnd = AfterLineFeed(file, headerEnd, bytes);
    Header h;
    {
        std::string raw(static_cast<std::size_t>(headerEnd), '\0');
        if (file.readAt(raw.data(), raw.size(), 0) != headerEnd || raw.find('"') != std::string::npos) return false;
        TrimmedSlice head(file, 0, headerEnd);
        FieldReader r;
        r.open(head);
        bool typeFailed = false;
        if (!ReadHeader(r, h, true, typeFailed).empty() || !ReadGrid(r, h, true).empty()) return false;
        if (!r.eof() || head.failed() || h.typeRead != "raster") return false;
    }
    const RasterSize& s = h.size;
    const double grid = static_cast<double>(s.pixelx) * s.pixely;
    if (s.valn < 1 || grid > kMaxGridCells || grid * s.valn > static_cast<double>(bytes)) return false;
    const long long gridLines = static_cast<long long>(s.valn) * (s.pixely + 1);

    std::vector<RasterSlice> slices;
    for (long long at = headerEnd; at < bytes; at = AfterLineFeed(file, at + sliceBytes - 1, bytes)) {
        slices.emplace_back();
        slices.back().from = at;
    }
    const int n = static_cast<int>(slices.size());
    if (n == 0) return false;
    for (int k = 0; k < n; ++k) slices[static_cast<std::size_t>(k)].to = k + 1 < n ? slices[k + 1].from : bytes;

    // First the lines of each slice, so that each knows where its rows go.
    SliceBufferPool pool(file);
    ParallelFor(0, n - 1, threads, [&](int k) {
        RasterSlice& sl = slices[static_cast<std::size_t>(k)];
        try {
            std::unique_ptr<SliceBuffers> b = pool.take();
            sl.ok = CountRasterLines(file, sl.from, sl.to, b->lines, sl.lines);
            pool.give(std::move(b));
        } catch (...) {
            sl.thrown = std::current_exception();
        }
    });
    long long lines = 0;
    for (RasterSlice& sl : slices) {
        if (sl.thrown) std::rethrow_exception(sl.thrown);
        if (!sl.ok) return false;
        sl.firstLine = lines;
        lines += sl.lines;
        sl.ok = false;
    }
    if (lines < gridLines) return false;

    d.dimension(s);
    d.filetype = h.typeRead;
    d.comment = h.comment;
    std::vector<std::string> names(static_cast<std::size_t>(s.valn));
    const int py = s.pixely;
    // Progress as the stream's read shows it, row by row in order on this
    // thread; each slice's texts join d's dictionary as its turn comes.
    ProgressTicker ticker(ctx.progress, "", " %");
    TextDictionary& dict = d.cells().dictionary();
    std::exception_ptr thrown;
    // The first slice is read first: its texts start every other slice's
    // dictionary, so that the indices of a grid whose texts all show early
    // need no turning afterwards.
    const auto work = [&](int k) {
        RasterSlice& sl = slices[static_cast<std::size_t>(k)];
        try {
            if (k > 0) sl.dict = slices[0].dict;
            std::unique_ptr<SliceBuffers> b = pool.take();
            ReadRasterSlice(file, b->lines, d, gridLines, sl, names);
            pool.give(std::move(b));
        } catch (...) {
            sl.ok = false;
            sl.thrown = std::current_exception();
        }
    };
    work(0);
    bool read = ParallelOrdered(
        0, n - 1, threads,
        [&](int k) {
            if (k > 0) work(k);
        },
        [&](int k) {
            RasterSlice& sl = slices[static_cast<std::size_t>(k)];
            if (sl.thrown) thrown = sl.thrown;
            if (!sl.ok) return false;
            ctx.progress.yield();
            for (long long li = sl.firstLine, e = std::min(gridLines, sl.firstLine + sl.lines); li < e; ++li) {
                const long long j = li / (py + 1), w = li % (py + 1);
                if (w == 0) continue;
                const long long row = py - w + 1;
                ticker.tick(Percent(static_cast<double>(j + 1) * py - static_cast<double>(row),
                                    static_cast<double>(py) * s.valn));
            }
            sl.global.resize(sl.dict.size());
            for (std::size_t i = 1; i < sl.dict.size(); ++i) {
                const long g = dict.intern(sl.dict.text(i));
                if (g < 0) return false;
                sl.global[i] = static_cast<RasterCells::Index>(g);
            }
            return true;
        });
    if (thrown) std::rethrow_exception(thrown);
    if (!read) {
        d.clear();
        return false;
    }
    // The slices' indices into those of the one dictionary.
    const std::size_t px = static_cast<std::size_t>(s.pixelx);
    ParallelFor(0, n - 1, threads, [&](int k) {
        const RasterSlice& sl = slices[static_cast<std::size_t>(k)];
        bool same = true;
        for (std::size_t i = 0; i < sl.global.size() && same; ++i) same = sl.global[i] == i;
        if (same) return;
        const long long from = std::min(gridLines, sl.firstLine), to = std::min(gridLines, sl.firstLine + sl.lines);
        for (long long li = from; li < to; ++li) {
            const long long j = li / (py + 1), w = li % (py + 1);
            if (w == 0) continue;
            RasterCells::Index* c = d.cells().indicesFrom(static_cast<std::size_t>(j * py + w - 1) * px);
            for (std::size_t x = 0; x < px; ++x) c[x] = sl.global[c[x]];
        }
    });
    for (int j = 1; j <= s.valn; ++j) d.setValname(j, std::move(names[static_cast<std::size_t>(j - 1)]));
    size = s;
    RemoveWorkFile(kRasterLog);
    return true;
}

RunStatus RasterFileSize(const std::string& filename, RasterSize& size, const FileContext& ctx) {
    TextWriter log(WorkPath(kRasterLog));
    FieldReader r;
    r.open(filename);
    std::string m = CheckRaster(r, filename, size, ctx, &log);
    if (m.empty()) {
        log.abandon();
        RemoveWorkFile(kRasterLog);
        return RunStatus::Done();
    }
    log.writeLine(m);
    log.commit();
    return RunStatus::Stop(std::move(m));
}

RunStatus RasterFileRead(const std::string& filename, RasterData& d, const FileContext& ctx) {
    FieldReader r;
    if (!r.open(filename)) return RunStatus::Stop(CannotOpenMessage(filename));
    std::string m = RasterReadText(r, d, ctx);
    if (m.empty()) return RunStatus::Done();
    return RunStatus::Stop(std::move(m));
}

std::string RasterReadText(FieldReader& r, RasterData& d, const FileContext& ctx, const RasterReadLimits& limits) {
    Header h;
    bool typeFailed = false;
    std::string m = ReadHeader(r, h, false, typeFailed);
    if (typeFailed || !m.empty()) {
        if (typeFailed) {
            d.filetype = h.type;
            d.comment = h.comment;
        }
        return m;
    }
    m = ReadGrid(r, h, false);
    if (!m.empty()) return m;
    const RasterSize& s = h.size;
    if (m = CheckGrid(s, r); !m.empty()) return m;
    PageFaulter faulter;
    DimensionAhead(d, s, faulter);
    d.filetype = h.type;
    d.comment = h.comment;
    const int valn = d.valn(), py = d.pixely();
    ProgressTicker ticker(ctx.progress, "", " %");
    std::string name, conv;
    std::vector<LaterValue> later;
    for (int j = 1; j <= valn; ++j) {
        if (!r.next(name)) return CutShortAt(j, py);
        if (m = CheckNameLine(r, j); !m.empty()) return m;
        d.setValname(j, name);
        for (int row = py; row >= 1; --row) {
            ticker.tick(Percent(static_cast<double>(j) * py - row, static_cast<double>(py) * valn));
            m = ReadStoredRow(r, d, j, row, conv, later, limits, faulter);
            if (!m.empty()) return m;
        }
    }
    return CheckEnd(r, valn);
}

namespace {

// The extents of a header that the reader would refuse: one that is not a
// finite number. "" when they are all numbers.
std::string ExtentFault(const RasterSize& s) {
    const double extents[] = {s.xfrom, s.xto, s.yfrom, s.yto};
    for (double e : extents)
        if (!std::isfinite(e)) {
            std::string m = "ラスタの範囲が数値になりません：x";
            for (double v : {s.xfrom, s.xto}) m += "," + NumberText(v);
            m += "　y";
            for (double v : {s.yfrom, s.yto}) m += "," + NumberText(v);
            m += "　ファイルは書き出していません";
            return m;
        }
    return {};
}

// The number texts of a value that is not finite, as NumberText writes them.
// The first value of a row that is the text of no finite number.
struct TextFault {
    int v = 0, row = 0, column = 0;  // v 0: none
    std::string text;
    // Earlier in the file: variables in order, rows from the top down.
    bool before(const TextFault& o) const {
        if (o.v == 0) return true;
        if (v != o.v) return v < o.v;
        if (row != o.row) return row > o.row;
        return column < o.column;
    }
    std::string message() const {
        return "変数" + NumberText(v) + "　行" + NumberText(row) + "　列" + NumberText(column) +
               " の値が数値になりません：" + text + "　ファイルは書き出していません";
    }
};

// Appends row `row` of variable v of d as the writer writes it: a missing
// value (empty, "null" or missvalue) as "null", a non-finite number text as
// "null" with the first such cell kept in *fault (when it holds none yet);
// missing(c) is called for each missing value other than "null".
template <class OnMissing>
void AppendStoredRow(const RasterData& d, int v, int row, const std::string& missvalue, std::string& t,
                     TextFault& fault, OnMissing&& missing) {
    const int px = d.pixelx();
    for (int c = 1; c <= px; ++c) {
        std::string_view x = d.val(v, row, c);
        if (x.empty() || x == "null" || x == missvalue) {
            if (x != "null") missing(c);
            t += "null,";
        } else if (IsNonFiniteText(x)) {
            if (fault.v == 0) fault = TextFault{v, row, c, std::string(x)};
            t += "null,";
        } else {
            AppendFieldText(t, x);
            t.push_back(',');
        }
    }
}

RasterSize SizeOf(const RasterData& d) {
    RasterSize size;
    size.valn = d.valn();
    size.pixelx = d.pixelx();
    size.pixely = d.pixely();
    size.xfrom = d.xfrom;
    size.xto = d.xto;
    size.yfrom = d.yfrom;
    size.yto = d.yto;
    return size;
}

}  // namespace

RunStatus RasterFileWrite(const std::string& filename, RasterData& d, const FileContext& ctx) {
    if (RunStatus refused = OutputOverInput(filename); !refused) return refused;
    if (d.filetype != "raster") return RunStatus::Stop(std::string(kBadType));
    TextWriter w;
    if (!w.open(filename)) return RunStatus::Stop(CannotWriteMessage(filename));
    if (RunStatus written = RasterFileWriteTo(w, d, ctx); !written) return written;
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(filename));
    return RunStatus::Done();
}

void AppendRasterHeader(std::string& out, const std::string& filetype, const std::string& comment, int valn,
                        const RasterSize& s) {
    AppendFieldText(out, filetype);
    out += "\r\n";
    AppendFieldText(out, comment);
    out += "\r\nvariables, ";
    AppendNumberPrint(out, valn);
    out += "\r\nx,";
    AppendNumberPrint(out, s.pixelx);
    out += ",";
    AppendNumberPrint(out, s.xfrom);
    out += ",";
    AppendNumberPrint(out, s.xto);
    out += "\r\ny,";
    AppendNumberPrint(out, s.pixely);
    out += ",";
    AppendNumberPrint(out, s.yfrom);
    out += ",";
    AppendNumberPrint(out, s.yto);
    out += "\r\n";
}

RunStatus RasterFileWriteTo(TextWriter& w, RasterData& d, const FileContext& ctx) {
    if (d.filetype != "raster") return RunStatus::Stop(std::string(kBadType));
    const int valn = d.valn();
    const RasterSize size = SizeOf(d);
    std::string out;
    out.reserve(1 << 20);
    if (std::string fault = ExtentFault(size); !fault.empty()) return RunStatus::Stop(std::move(fault));
    AppendRasterHeader(out, d.filetype, d.comment, valn, size);
    std::vector<std::string> names;
    for (int i = 1; i <= valn; ++i) names.emplace_back(d.valname(i));
    // Missing values are set to "null" in d as they are written, so the rows
    // are made one after the other on this thread. A value that is the text
    // of no finite number stops the write (the caller does not commit it).
    TextFault fault;
    const bool written = WriteRasterRows(
        w, out, size, names,
        [&](int i, int row, std::string& t) {
            AppendStoredRow(d, i, row, ctx.missvalue, t, fault, [&](int c) { d.setVal(i, row, c, "null"); });
        },
        ctx.progress, 1);
    if (fault.v) return RunStatus::Stop(fault.message());
    if (!written) return RunStatus::Stop(CannotWriteMessage(w.path()));
    return RunStatus::Done();
}

bool WriteRasterRows(TextWriter& w, std::string& out, const RasterSize& size, const std::vector<std::string>& names,
                     const std::function<void(int, int, std::string&)>& row, const Feedback& progress, int threads) {
    WriteRasterRows([&w](std::string& text) { w.write(text); }, out, size, names, row, progress, threads);
    return !w.failed();
}

void WriteRasterRows(const std::function<void(std::string&)>& flush, std::string& out, const RasterSize& size,
                     const std::vector<std::string>& names, const std::function<void(int, int, std::string&)>& row,
                     const Feedback& progress, int threads) {
    const int valn = static_cast<int>(names.size()), px = size.pixelx, py = size.pixely;
    ProgressTicker ticker(progress, "RasterWrite", " %");
    // Block b holds rows py - b * kRows down to (at least) row 1.
    constexpr int kRows = 16;
    const int blocks = (py + kRows - 1) / kRows;
    const auto firstRow = [&](int b) { return py - b * kRows; };
    const auto lastRow = [&](int b) { return std::max(1, py - b * kRows - kRows + 1); };
    const unsigned workers = WorkerThreads(threads, static_cast<double>(px) * py * valn * 40);
    // At most `ahead` blocks beyond the one being written are in hand, each in
    // its own slot, whose room is used again.
    const int ahead = static_cast<int>(4 * workers);
    std::vector<std::string> text(static_cast<std::size_t>(ahead + 1));
    for (int i = 1; i <= valn; ++i) {
        AppendFieldText(out, names[static_cast<std::size_t>(i - 1)]);
        out += "\r\n";
        ParallelOrdered(
            0, blocks - 1, workers,
            [&](int b) {
                std::string& t = text[static_cast<std::size_t>(b % (ahead + 1))];
                // A grid without columns has no value lines: an empty line
                // would read back as one more, empty field.
                if (px <= 0) return;
                for (int r = firstRow(b); r >= lastRow(b); --r) {
                    row(i, r, t);
                    t += "\r\n";
                }
            },
            [&](int b) {
                for (int r = firstRow(b); r >= lastRow(b); --r)
                    ticker.tick(Percent(static_cast<double>(i) * py - r, static_cast<double>(py) * valn));
                std::string& t = text[static_cast<std::size_t>(b % (ahead + 1))];
                out += t;
                t.clear();
                if (out.size() >= (1 << 20)) {
                    flush(out);
                    out.clear();
                }
                return true;
            },
            ahead);
    }
    flush(out);
    out.clear();
}

RunStatus RasterGridFileWrite(const std::string& filename, const std::string& comment, const RasterSize& size,
                              const std::vector<std::string>& names, const std::vector<const RasterGrid*>& grids,
                              const FileContext& ctx, int threads) {
    if (RunStatus refused = OutputOverInput(filename); !refused) return refused;
    if (std::string fault = ExtentFault(size); !fault.empty()) return RunStatus::Stop(std::move(fault));
    TextWriter w;
    bool ok = w.open(filename);
    if (ok) {
        std::string out;
        out.reserve(1 << 20);
        AppendRasterHeader(out, "raster", comment, static_cast<int>(grids.size()), size);
        ok = WriteRasterRows(
            w, out, size, names,
            [&](int i, int row, std::string& t) {
                const RasterGrid& g = *grids[static_cast<std::size_t>(i - 1)];
                for (int c = 1; c <= size.pixelx; ++c) {
                    const double v = g.at(row, c);
                    if (std::isfinite(v)) AppendNumberText(t, v);
                    else t += "null";
                    t.push_back(',');
                }
            },
            ctx.progress, threads);
    }
    if (!ok || !w.commit()) return RunStatus::Stop(CannotWriteMessage(filename));
    return RunStatus::Done();
}

namespace {

// The text of RasterFileWriteWith into flush(text) piece by piece; a stop
// names a value or the extents, nothing else.
RunStatus WriteWith(const std::function<void(std::string&)>& flush, const RasterData& d,
                    const std::vector<std::string>& extraNames, const RasterRowMaker& extra, const FileContext& ctx,
                    int threads) {
    const int valn = d.valn();
    RasterSize size = SizeOf(d);
    size.valn = valn + static_cast<int>(extraNames.size());
    std::string out;
    out.reserve(1 << 20);
    AppendRasterHeader(out, d.filetype, d.comment, size.valn, size);
    std::vector<std::string> names = d.valnames();
    names.insert(names.end(), extraNames.begin(), extraNames.end());
    // Rows are made on several threads: each keeps its row's first fault and
    // the earliest in the file wins.
    std::mutex faultLock;
    TextFault fault;
    WriteRasterRows(
        flush, out, size, names,
        [&](int i, int row, std::string& t) {
            if (i > valn) return extra(i - valn, row, t);
            TextFault here;
            AppendStoredRow(d, i, row, ctx.missvalue, t, here, [](int) {});
            if (here.v == 0) return;
            std::lock_guard<std::mutex> hold(faultLock);
            if (here.before(fault)) fault = std::move(here);
        },
        ctx.progress, threads);
    if (fault.v) return RunStatus::Stop(fault.message());
    return RunStatus::Done();
}

}  // namespace

RunStatus RasterFileWriteWith(const std::string& filename, const RasterData& d,
                              const std::vector<std::string>& extraNames, const RasterRowMaker& extra,
                              const FileContext& ctx, int threads) {
    if (RunStatus refused = OutputOverInput(filename); !refused) return refused;
    if (d.filetype != "raster") return RunStatus::Stop(std::string(kBadType));
    if (std::string fault = ExtentFault(SizeOf(d)); !fault.empty()) return RunStatus::Stop(std::move(fault));
    TextWriter w;
    if (!w.open(filename)) return RunStatus::Stop(CannotWriteMessage(filename));
    if (RunStatus made = WriteWith([&w](std::string& t) { w.write(t); }, d, extraNames, extra, ctx, threads); !made)
        return made;
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(filename));
    return RunStatus::Done();
}

RunStatus TrimmedCopyWith(const RasterData& d, const std::vector<std::string>& extraNames, const RasterRowMaker& extra,
                          const std::string& target, const FileContext& ctx, const std::string& work, int threads) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    if (d.filetype != "raster") return RunStatus::Stop(std::string(kBadType));
    if (std::string fault = ExtentFault(SizeOf(d)); !fault.empty()) return RunStatus::Stop(std::move(fault));
    // The trimmed text goes straight to the target (replaced once complete):
    // the copy the work file would give, without writing and reading it.
    TextWriter w;
    if (!w.open(target)) return RunStatus::Stop(CannotWriteMessage(target));
    LineTrimmer trimmer;
    std::string trimmed;
    const auto flush = [&](std::string& t) {
        trimmer.trim(t.data(), t.data() + t.size(), trimmed);
        w.write(trimmed);
        trimmed.clear();
    };
    if (RunStatus made = WriteWith(flush, d, extraNames, extra, ctx, threads); !made) return made;
    trimmer.finish(trimmed);
    w.write(trimmed);
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(target));
    return RunStatus::Done();
}

RunStatus TrimmedCopy(RasterData& d, const std::string& target, const FileContext& ctx, const std::string& work) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    const std::string staging = WorkPath(work);
    if (RunStatus written = RasterFileWrite(staging, d, ctx); !written) return written;
    return TrimmedCopy(staging, target, ctx.progress);
}

}  // namespace tv
