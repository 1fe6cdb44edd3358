#include "core/raster_write.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_grid.h"
#include "core/raster_header.h"
#include "core/trimmed_copy.h"
#include "platform/parallel.h"
#include "platform/textfile.h"

namespace tv {

using raster_detail::kBadType;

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

// The first value of a row that a numeric variable holds as the text of a
// number that is not finite.
struct TextFault {
    int v = 0, row = 0, column = 0;  // v 0: none
    std::string name, text;
    // Earlier in the file: variables in order, rows from the top down.
    bool before(const TextFault& o) const {
        if (o.v == 0) return true;
        if (v != o.v) return v < o.v;
        if (row != o.row) return row > o.row;
        return column < o.column;
    }
    std::string message() const { return CellNotFiniteMessage(v, name, row, column, text); }
};

// Appends row `row` of variable v of d as the writer writes it: a missing
// value (empty, "null" or missvalue) as "null"; in a numeric variable a text
// of a number that is not finite as "null", the first such cell kept in
// *fault (when it holds none yet); missing(c) is called for each missing
// value other than "null".
template <class OnMissing>
void AppendStoredRow(const RasterData& d, int v, int row, bool numeric, const std::string& missvalue, std::string& t,
                     TextFault& fault, OnMissing&& missing) {
    const int px = d.pixelx();
    for (int c = 1; c <= px; ++c) {
        std::string_view x = d.val(v, row, c);
        if (x.empty() || x == "null" || x == missvalue) {
            if (x != "null") missing(c);
            t += "null,";
        } else if (numeric && NonFiniteNumberText(x)) {
            if (fault.v == 0) fault = TextFault{v, row, c, d.valname(v), std::string(x)};
            t += "null,";
        } else {
            AppendFieldText(t, x);
            t.push_back(',');
        }
    }
}

// Whether each variable of d holds numbers (a name not ending in "$").
std::vector<char> NumericVariables(const RasterData& d) {
    std::vector<char> numeric(static_cast<std::size_t>(d.valn()));
    for (int i = 1; i <= d.valn(); ++i) numeric[static_cast<std::size_t>(i - 1)] = !IsTextVariable(d.valname(i));
    return numeric;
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
    // The window was closed during the write: the target stays as it was.
    if (ctx.progress.stopRequested()) return RunStatus::Stop({});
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
    const std::vector<char> numeric = NumericVariables(d);
    const bool written = WriteRasterRows(
        w, out, size, names,
        [&](int i, int row, std::string& t) {
            AppendStoredRow(d, i, row, numeric[static_cast<std::size_t>(i - 1)], ctx.missvalue, t, fault,
                            [&](int c) { d.setVal(i, row, c, "null"); });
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
    // The window was closed during the write: the target stays as it was.
    if (ctx.progress.stopRequested()) return RunStatus::Stop({});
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
    const std::vector<char> numeric = NumericVariables(d);
    WriteRasterRows(
        flush, out, size, names,
        [&](int i, int row, std::string& t) {
            if (i > valn) return extra(i - valn, row, t);
            TextFault here;
            AppendStoredRow(d, i, row, numeric[static_cast<std::size_t>(i - 1)], ctx.missvalue, t, here, [](int) {});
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
    // The window was closed during the write: the target stays as it was.
    if (ctx.progress.stopRequested()) return RunStatus::Stop({});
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
    // The window was closed during the write: the target stays as it was.
    if (ctx.progress.stopRequested()) return RunStatus::Stop({});
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(target));
    return RunStatus::Done();
}

RunStatus TrimmedCopy(RasterData& d, const std::string& target, const FileContext& ctx, const std::string& work) {
    if (RunStatus refused = CheckWorkTarget(work, target); !refused) return refused;
    const std::string staging = WorkPath(work);
    if (RunStatus written = RasterFileWrite(staging, d, ctx); !written) {
        GiveBackWorkPath(staging);
        return written;
    }
    return TrimmedCopy(staging, target, ctx.progress);
}

}  // namespace tv
