#include "core/raster_read.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/large_pages.h"
#include "core/numform.h"
#include "core/raster_header.h"
#include "core/raster_plain_rows.h"
#include "platform/textfile.h"

namespace tv {

using namespace raster_detail;

namespace {

constexpr std::string_view kNotRaster = "ファイルのタイプがrasterではありません";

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

}  // namespace

namespace raster_detail {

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

}  // namespace raster_detail

namespace {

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

// Reads the pixelx values of one row, the next pixelx fields wherever the
// lines of the file break them (a line end separates two values as a comma
// does); take(c, raw) is given each. Returns "" or the message that names the
// variable and the row where the fields end.
template <typename Take>
std::string ReadRow(FieldReader& r, int px, int v, int row, Take&& take) {
    std::string_view raw;
    for (int c = 1; c <= px; ++c) {
        if (!r.nextRaw(raw)) return CutShortAt(v, row);
        take(c, raw);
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

// Reads one row of variable v into d: straight from its line when the row
// starts a line and the line holds just its values (ReadPlainRow), else value
// by value (ReadRow), as a file whose values run over lines in another way
// has them. Returns "" or the message that names the variable and the row.
std::string ReadStoredRow(FieldReader& r, RasterData& d, int v, int row, std::string& conv,
                          std::vector<LaterValue>& later, const RasterReadLimits& limits, PageFaulter& faulter) {
    const int px = d.pixelx();
    ReadyAhead(d, v, row, faulter, false);
    // Only a row that starts a line is looked for in it, so that a long line
    // of many rows is scanned for its end once, not once a row.
    const std::string_view b = limits.plainRows && r.endedLine() ? r.buffered() : std::string_view();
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
        d.setValname(j, name);
        for (int row = py; row >= 1; --row) {
            ticker.tick(Percent(static_cast<double>(j) * py - row, static_cast<double>(py) * valn));
            m = ReadStoredRow(r, d, j, row, conv, later, limits, faulter);
            if (!m.empty()) return m;
        }
    }
    return CheckEnd(r, valn);
}

}  // namespace tv
