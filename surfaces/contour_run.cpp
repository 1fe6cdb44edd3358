/*
 * Turns one raster variable into isolines or value-class polygons, one pass per entry of the value
 * list, and writes them as a vector file. ContourRun reads the variable column by column into
 * ValueColumns, which also keeps each column's value range. For each entry it builds the class
 * grid into one shared CellEdges, traces it, and appends text lines through IsolineFigures or
 * AreaFigures to a WorkLines file. The ContourCounts carried from entry to entry give each figure
 * its running number and track the longest line. The header needs that longest line, so it is
 * written after all entries, followed by a copy of the work file.
 */
#include "surfaces/contour_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_grid.h"
#include "platform/textfile.h"
#include "surfaces/point_fill.h"

namespace tv {

// Each row r fills its own slice of out, starting at (r - 1) * pixelx. The first faulty row stops
// the read, leaving out partly filled, and its message is returned; success returns an empty
// string.
std::string CellValues(const RasterData& r, int v, std::vector<double>& out) {
    // Straight into out, row by row: no second grid of the variable.
    const std::size_t px = static_cast<std::size_t>(r.pixelx());
    out.resize(px * static_cast<std::size_t>(r.pixely()));
    CellFault fault;
    for (int row = 1; row <= r.pixely(); ++row) {
        ReadRasterRow(r, v, row, std::span<double>(out.data() + static_cast<std::size_t>(row - 1) * px, px), &fault);
        if (fault) return CellFaultMessage(r.valname(v), fault);
    }
    return {};
}

void IsolineClasses(const std::vector<double>& values, const ContourEntry& e, std::vector<std::uint8_t>& cls) {
    cls.resize(values.size());
    const double v = e.upper;
    // With upperFlag 1 the value itself is outside the class. For v = 10, a cell holding 10 gets
    // 0, and with any other flag it gets 1.
    if (e.upperFlag == 1)
        for (std::size_t i = 0; i < values.size(); ++i) cls[i] = values[i] < v;  // NaN compares false
    else
        for (std::size_t i = 0; i < values.size(); ++i) cls[i] = values[i] <= v;
}

void AreaClasses(const std::vector<double>& values, const ContourEntry& e, std::vector<std::uint8_t>& cls) {
    cls.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double n = values[i];
        // Here flag 1 includes its bound. With lower 0, upper 10 and both flags 1, the cells 0 and
        // 10 are in; with other flags both are out. NaN fails every comparison, so it gets 0.
        bool lower = e.lowerFlag == 1 ? n >= e.lower : n > e.lower;
        bool upper = e.upperFlag == 1 ? n <= e.upper : n < e.upper;
        cls[i] = lower && upper;
    }
}

CellGeometry GeometryOf(const RasterData& r) {
    CellGeometry g;
    g.pixelx = r.pixelx();
    g.pixely = r.pixely();
    g.xfrom = r.xfrom;
    g.yfrom = r.yfrom;
    // For xfrom 0, xto 100 and pixelx 50, dx is 2, so grid line k lies at x = 2k.
    g.dx = (r.xto - r.xfrom) / r.pixelx();
    g.dy = (r.yto - r.yfrom) / r.pixely();
    return g;
}

namespace {

void AppendNodes(std::string& s, const std::vector<double>& x, const std::vector<double>& y) {
    for (std::size_t k = 0; k < x.size(); ++k) {
        s.push_back(',');
        AppendNumberPrint(s, x[k]);
        s.push_back(',');
        AppendNumberPrint(s, y[k]);
    }
}

// For value text "5", figure 3 and two nodes, the head reads "1,5,line,L3," followed by the node
// count.
std::string LineHead(const std::string& value, long long n, std::size_t nodes) {
    std::string s = "1," + value + ",line,L" + std::to_string(n) + ",";
    AppendNumberPrint(s, static_cast<double>(nodes));
    return s;
}

}  // namespace

void IsolineFigures(CellEdges& edges, const ContourEntry& e, ContourKind kind, bool cutCorners, FigureLines& out,
                    ContourCounts& counts) {
    std::vector<int> chains;
    TraceIsolines(edges, cutCorners, chains);
    const std::string value = NumberText(e.upper);
    std::vector<double> x, y;
    if (kind == ContourKind::Segments) {
        for (std::size_t k = 1; k < edges.rec.size(); ++k) {
            const EdgeRecord& r = edges.rec[k];
            // Records whose pred and succ sum to 0 or less give no segment; this includes records
            // never linked by the trace, where both are 0.
            if (r.pred + r.succ <= 0) continue;
            x = {r.first.x, r.second.x};
            y = {r.first.y, r.second.y};
            std::string s = LineHead(value, ++counts.figures, 2);
            AppendNodes(s, x, y);
            out.line(s);
            // maxline is 3 plus two per node, so the header later gets maxline - 3 = 4 xy columns
            // for a two-point line.
            counts.maxline = std::max(counts.maxline, 7);
        }
        return;
    }
    for (int first : chains) {
        IsolineNodes(edges, first, x, y);
        std::string s = LineHead(value, ++counts.figures, x.size());
        AppendNodes(s, x, y);
        out.line(s);
        // A chain of 5 nodes gives 13, leaving room for its 10 coordinates.
        counts.maxline = std::max(counts.maxline, 3 + 2 * static_cast<int>(x.size()));
    }
}

void AreaFigures(CellEdges& edges, const ContourEntry& e, bool cutCorners, FigureLines& out, ContourCounts& counts) {
    std::vector<ClassRing> rings = TraceClassRings(edges, cutCorners);
    const std::string head = "1," + NumberText(e.lower) + "," + NumberText(e.upper) + ",area,A";
    std::vector<double> x, y;
    for (const ClassRing& ring : rings) {
        // Only outer rings start a figure; each hole is written inside its owner's line.
        if (!ring.out) continue;
        std::string s = head + std::to_string(++counts.figures) + ",";
        // The part count is the outer ring plus its holes.
        AppendNumberPrint(s, static_cast<double>(1 + ring.holes.size()));
        long long width = 3;
        auto part = [&](const char* role, int first) {
            RingNodes(edges, first, x, y);
            s += ",";
            s += role;
            s += ",";
            AppendNumberPrint(s, static_cast<double>(x.size()));
            AppendNodes(s, x, y);
            // Each part adds its role, its node count and two fields per node. An outer ring of 4
            // nodes with one 4-node hole gives 3 + 10 + 10 = 23, so the header's xy columns cover
            // every field after the fixed head.
            width += 2 + 2 * static_cast<long long>(x.size());
        };
        part("out", ring.first);
        // Hole numbers are 1-based indexes into rings.
        for (int h : ring.holes) part("in", rings[static_cast<std::size_t>(h - 1)].first);
        out.line(s);
        counts.maxline = static_cast<int>(std::max<long long>(counts.maxline, width));
    }
}

namespace {

// The values column by column with each column's range, so that an entry's
// class of a column whose values all lie on one side is known without a pass
// over its cells.
struct ValueColumns {
    int pixelx = 0, pixely = 0;
    // Laid out column by column, so each column is one contiguous run of pixely values.
    std::vector<double> values;  // (c - 1) * pixely + r - 1
    struct Range {
        double low = std::numeric_limits<double>::infinity(), high = -std::numeric_limits<double>::infinity();
        // low > high remains only for a column with no number at all.
        bool missing = false;  // a missing cell (never in a class)
    };
    std::vector<Range> range;  // by column - 1

    std::string read(const RasterData& r, int v) {
        pixelx = r.pixelx();
        pixely = r.pixely();
        CellFault fault;
        // On failure the message names the variable, and range is not rebuilt.
        if (!ReadRasterColumns(r, v, values, &fault)) return CellFaultMessage(r.valname(v), fault);
        range.assign(static_cast<std::size_t>(pixelx), Range{});
        for (int c = 0; c < pixelx; ++c) {
            Range& g = range[static_cast<std::size_t>(c)];
            const double* col = column(c + 1);
            for (int k = 0; k < pixely; ++k) {
                const double x = col[k];
                if (std::isnan(x)) {
                    g.missing = true;
                    continue;
                }
                g.low = std::min(g.low, x);
                g.high = std::max(g.high, x);
            }
        }
        return {};
    }
    const double* column(int c) const {
        return values.data() + static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(pixely);
    }

    // The classes of an entry as IsolineClasses and AreaClasses give them,
    // built into the edges column by column. in(x) is the class test of one
    // value; none(g) / all(g) tell from a column's range that no value / every
    // value passes it (false when the range cannot tell).
    template <class In, class None, class All>
    void build(CellEdges& edges, In in, None none, All all) const {
        edges.buildByColumn(
            [&](int c) {
                const Range& g = range[static_cast<std::size_t>(c - 1)];
                // A column with no number is all class 0, because missing cells are never in a
                // class.
                if (g.low > g.high || none(g)) return 0;  // no number at all, or none passes
                // all(g) settles the column only without missing cells, since a NaN cell gets 0
                // and makes the column mixed. For values 1..5 plus a NaN and v = 10, the cells
                // must be tested one by one.
                if (!g.missing && all(g)) return 1;
                return -1;
            },
            [&](int c, std::uint8_t* out) {
                const double* col = column(c);
                // Each test result becomes 0 or 1 in out[r - 1].
                for (int k = 0; k < pixely; ++k) out[k] = in(col[k]);
            });
    }
    void buildIsoline(CellEdges& edges, const ContourEntry& e) const {
        const double v = e.upper;
        if (e.upperFlag == 1)
            build(
                edges, [v](double x) { return x < v; }, [v](const Range& g) { return g.low >= v; },
                [v](const Range& g) { return g.high < v; });
        else
            build(
                edges, [v](double x) { return x <= v; }, [v](const Range& g) { return g.low > v; },
                [v](const Range& g) { return g.high <= v; });
    }
    void buildArea(CellEdges& edges, const ContourEntry& e) const {
        const auto in = [&e](double n) {
            bool lower = e.lowerFlag == 1 ? n >= e.lower : n > e.lower;
            bool upper = e.upperFlag == 1 ? n <= e.upper : n < e.upper;
            return lower && upper;
        };
        build(
            edges, in,
            [&e](const Range& g) {
                // Every value fails the lower bound. For example, with lowerFlag 1, lower 5 and
                // high 4.9, the whole column is class 0.
                const bool belowAll = e.lowerFlag == 1 ? g.high < e.lower : g.high <= e.lower;
                const bool aboveAll = e.upperFlag == 1 ? g.low > e.upper : g.low >= e.upper;
                return belowAll || aboveAll;
            },
            [&e](const Range& g) {
                // Every value passes when the whole range lies within both bounds, each bound
                // tested with its own flag.
                const bool lower = e.lowerFlag == 1 ? g.low >= e.lower : g.low > e.lower;
                const bool upper = e.upperFlag == 1 ? g.high <= e.upper : g.high < e.upper;
                return lower && upper;
            });
    }
};

// The figure lines of a run, kept in a work file beside the output until the
// header (which needs the longest line) can be written.
class WorkLines : public FigureLines {
public:
    // Opened in binary so that the "\r\n" ending each line is kept byte for byte.
    explicit WorkLines(std::string path) : path_(std::move(path)) { f_ = std::fopen(path_.c_str(), "wb"); }
    ~WorkLines() override {
        if (f_) std::fclose(f_);
        // The work file is removed on every return from ContourRun, after a copy as well as after
        // an early stop.
        RemoveWorkPath(path_);
    }
    bool ok() const { return f_ != nullptr && !failed_; }
    void line(const std::string& text) override {
        if (!f_) return;
        // A short write sets failed_; later lines are still attempted, and ok() and finish()
        // report the failure.
        if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() || std::fputs("\r\n", f_) < 0) failed_ = true;
    }
    // Closes the file for reading back.
    bool finish() {
        if (!f_) return false;
        // The fclose result counts too, since buffered bytes are written only then.
        bool ok = std::fclose(f_) == 0 && !failed_;
        f_ = nullptr;
        return ok;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::FILE* f_ = nullptr;
    bool failed_ = false;
};

}  // namespace

ContourResult ContourRun(const RasterData& r, int v, const ContourSettings& s, const std::string& outPath,
                         const Feedback& progress) {
    ContourResult res;
    if (std::string m = CheckRasterExtent(r); !m.empty()) {
        res.message = m;
        return res;
    }
    ValueColumns values;
    if (std::string m = values.read(r, v); !m.empty()) {
        res.message = m;
        return res;
    }
    // The work file sits beside the output, named after outPath.
    WorkLines work(WorkPath(outPath + ".lines.tmp"));
    if (!work.ok()) {
        res.message = CannotWriteMessage(outPath);
        return res;
    }
    // One CellEdges serves all entries, so buildByColumn can skip columns that have no boundary
    // edge and did not change since the previous entry.
    CellEdges edges(GeometryOf(r), progress);
    const bool areas = s.kind == ContourKind::Areas;
    const std::size_t n = s.entries.size();
    for (std::size_t k = 0; k < n; ++k) {
        const ContourEntry& e = s.entries[k];
        if (!areas)
            progress("等値線：" + NumberText(e.upper) + "  " + NumberText(Int(static_cast<double>(k + 1) / n * 100)) +
                     "%");
        else progress.yield();
        // The window closed: no file is written, nothing is told.
        if (progress.stopRequested()) {
            res.nothing = true;
            return res;
        }
        if (areas) {
            values.buildArea(edges, e);
            AreaFigures(edges, e, s.cutCorners, work, res.counts);
        } else {
            values.buildIsoline(edges, e);
            IsolineFigures(edges, e, s.kind, s.cutCorners, work, res.counts);
        }
    }
    // Without a single figure over all entries, no file is written.
    if (res.counts.figures == 0) {
        res.nothing = true;
        res.message = areas ? "指定値に該当するセルがありません" : "等値線の値の範囲がよくありません";
        return res;
    }
    // The work file must be closed before it is opened again for reading.
    if (!work.finish()) {
        res.message = CannotWriteMessage(outPath);
        return res;
    }
    TextWriter out(outPath);
    if (!out.isOpen()) {
        res.message = CannotWriteMessage(outPath);
        return res;
    }
    out.writeLine("vector");
    out.writeLine(areas ? "領域取得" : "等値線");
    std::string header = areas ? "色,下限値,上限値,type$,name$,NodeNum" : "色,等値線の値,type$,name$,NodeNum";
    // Columns xy1..xy(maxline - 3) match the most fields any line holds after its fixed head.
    for (int i = 1; i <= res.counts.maxline - 3; ++i) header += ",xy" + std::to_string(i);
    out.writeLine(header);
    std::FILE* in = std::fopen(work.path().c_str(), "rb");
    if (!in) {
        res.message = CannotWriteMessage(outPath);
        return res;
    }
    std::vector<char> buf(1 << 20);
    std::size_t got;
    while ((got = std::fread(buf.data(), 1, buf.size(), in)) > 0) out.writeRaw(std::string_view(buf.data(), got));
    std::fclose(in);
    // Nothing reaches outPath unless commit succeeds; otherwise the message is set.
    if (!out.commit()) res.message = CannotWriteMessage(outPath);
    return res;
}

}  // namespace tv
