/*
 * Gives each point of a point file the values found at its location. It also validates the name of
 * the optional record variable. PointValues copies the point file and adds one column per picked
 * variable, plus the record column, all preset to the missing value. Each point then reads a
 * vector source through a box grid of its polygons and areas, which are tested for containment
 * lazily. A raster source is read through the cell under the point, or the mean of the cells that
 * share the edge or corner it lies on.
 */
#include "spatial/point_values.h"

#include <cmath>
#include <memory>

#include "core/variables.h"
#include "core/vector_write.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "spatial/box_index.h"
#include "spatial/statistics.h"

namespace tv {

std::string RecordVariableName(const std::string& typed) {
    const NewVariableName n = CheckNewVariableName(typed, NameFile::Vector);
    // An empty or all-blank name means no record; any other name gets a trailing "$".
    if (n.fault == NewNameFault::Empty) return {};
    if (n.name.back() == '$') return n.name;
    return n.name + "$";
}

std::string RecordVariableMessage(const std::string& record, const std::vector<std::string>& collected,
                                  std::span<const std::string> held) {
    // Clashes with collected variables are checked first, and held names only when that check
    // passes, so the first clash found is the one reported.
    if (record.empty()) return {};
    NewVariableName n = CheckNewVariableName(record, NameFile::Vector, collected);
    if (n.ok()) n = CheckNewVariableName(record, NameFile::Vector, held);
    if (n.fault == NewNameFault::Structure) return StructureNameMessage(record);
    return NewVariableNameMessage("抽出元のオブジェクト名を保存する変数名", n, NameFile::Vector);
}

namespace {

// The number of a cell as the record writes it: number text without its blank.
std::string Plain(long long v) { return NumberText(static_cast<double>(v)).substr(1); }

}  // namespace

PointValuesResult PointValues(const SpatialSet& source, const VectorData& points, const PointValuesSettings& s,
                              const Feedback& progress) {
    PointValuesResult r;
    if (!source.present()) return r;
    const std::string& miss = s.missvalue;
    const std::vector<std::string> sourceNames = source.names();
    std::vector<int> index;
    for (const std::string& name : s.variables) {
        // LastIndexOf returns 0 when the name is absent, and takes the last of several equal
        // names.
        const int k = LastIndexOf(sourceNames, static_cast<int>(sourceNames.size()), name);
        if (k == 0) {
            r.message = "変数 " + name + " がありません";
            return r;
        }
        index.push_back(k);
    }
    const bool record = !s.recordName.empty();
    const int valn = points.valn();
    // For example, 3 variables with a record add 4 columns, and the record column is valn + 4, the
    // last new one.
    const int added = static_cast<int>(s.variables.size()) + (record ? 1 : 0);

    VectorData& out = r.output;
    VectorSize size;
    size.valn = valn + added;
    size.objn = points.objn();
    size.maxline = points.maxline();
    out.dimension(size);
    std::vector<std::string> header;
    for (int i = 1; i <= valn; ++i) header.push_back(points.valname(i));
    header.insert(header.end(), s.variables.begin(), s.variables.end());
    if (record) header.push_back(s.recordName);
    // Names past the first valn follow the new columns, so the new columns sit right after the
    // attributes.
    for (std::size_t i = static_cast<std::size_t>(valn); i < points.valnames().size(); ++i)
        header.push_back(points.valnames()[i]);
    out.setHeader(std::move(header), size.valn);
    out.filetype = points.filetype;
    out.comment = points.comment;
    for (int j = 1; j <= points.objn(); ++j) {
        const int row = out.addFigureFrom(points, j, true);
        // Points that are skipped or that hit nothing keep the missing value in every new column.
        for (int k = valn + 1; k <= size.valn; ++k) out.setVal(row, k, miss);
    }

    // Vector source: its polygons and areas, indexed by box.
    std::vector<std::unique_ptr<AreaFigure>> areas;
    BoxGrid grid;
    if (source.vector) {
        const VectorData& v = *source.vector;
        std::vector<Box> boxes(static_cast<std::size_t>(v.objn()));
        // Only polygons and areas get their own box; the AreaFigures are built when a point first
        // falls in a figure's box.
        for (int i = 1; i <= v.objn(); ++i)
            if (v.objtype(i) == "polygon" || v.objtype(i) == "area")
                boxes[static_cast<std::size_t>(i - 1)] = FigureBox(v, i);
        grid = BoxGrid(boxes);
        areas.resize(boxes.size());
    }
    std::vector<int> candidates, containing;
    std::vector<double> values;
    const int recordCol = valn + added;
    std::string text;
    int lastPct = -1;

    for (int j = 1; j <= points.objn(); ++j) {
        // Progress is reported only when the percentage changes.
        const int pct = Percent(j, points.objn());
        if (pct != lastPct) progress(NumberText(pct) + " %");
        lastPct = pct;
        // The window closed: nothing to write, nothing to tell.
        if (progress.stopRequested()) return PointValuesResult{};
        // Figures that are not points, or that have no node, keep the missing values, including
        // the record.
        if (points.objtype(j) != "point" || points.noden(j) < 1 || points.Polygonnode(j, 1) < 1) continue;
        const double x = points.nodex(j, 1, 1), y = points.nodey(j, 1, 1);
        std::string rec = miss;

        if (source.vector) {
            const VectorData& v = *source.vector;
            containing.clear();
            // A zero-size box at the point returns candidate figures as 0-based indexes, hence i +
            // 1 for the figure number.
            grid.query(Box{x, y, x, y}, candidates);
            for (int i : candidates) {
                std::unique_ptr<AreaFigure>& a = areas[static_cast<std::size_t>(i)];
                if (!a) a = std::make_unique<AreaFigure>(FigureOf(v, i + 1));
                int hit = 0;
                if (GeoFault f = a->hit(x, y, hit); Failed(f)) {
                    r.message = GeoFaultStop(f).message;
                    r.output.clear();
                    return r;
                }
                if (hit == 1) containing.push_back(i + 1);
            }
            for (std::size_t n = 0; n < index.size(); ++n) {
                const int k = index[n];
                const int col = valn + static_cast<int>(n) + 1;
                // For a text variable, each containing figure overwrites the value, so the last
                // one in candidate order wins, and the record is replaced by its name alone.
                if (IsTextVariable(s.variables[n])) {
                    for (int i : containing) {
                        out.setVal(j, col, v.val(i, k));
                        rec = s.sourceName + "." + std::string(v.objname(i));
                    }
                    continue;
                }
                double sum = 0;
                int count = 0;
                for (int i : containing) {
                    std::string_view t = v.val(i, k);
                    // Missing values are left out of both the sum and the count.
                    if (t == miss) continue;
                    double num = 0;
                    if (!StrictNumber(t, num)) {
                        r.message = "変数 " + s.variables[n] + " に数値でない値があります：「" + std::string(t) + "」";
                        r.output.clear();
                        return r;
                    }
                    sum += num;
                    ++count;
                    if (rec == miss) rec.clear();
                    rec += s.sourceName + "." + std::string(v.objname(i));
                }
                // For example, values 2 and 5 give 3.5. A count of 0 keeps the missing value.
                if (count > 0) out.setVal(j, col, NumberText(sum / count));
            }
        } else {
            const RasterData& g = *source.raster;
            // px is a 1-based fractional column. For example, with xfrom 0, xto 10, 5 columns and
            // x = 4, px = 3: exactly on the boundary between columns 2 and 3. Rows count the same
            // way from yfrom.
            const double px = (x - g.xfrom) / (g.xto - g.xfrom) * g.pixelx() + 1;
            const double py = (y - g.yfrom) / (g.yto - g.yfrom) * g.pixely() + 1;
            const double fx = std::floor(px), fy = std::floor(py);
            auto exists = [&](double c, double rr) { return c >= 1 && c <= g.pixelx() && rr >= 1 && rr <= g.pixely(); };
            auto cellRecord = [&](double c, double rr) {
                // Each cell entry ends in a blank, which separates the entries in the record.
                return s.sourceName + "." + Plain(static_cast<long long>(c)) + "." + Plain(static_cast<long long>(rr)) +
                       " ";
            };
            for (std::size_t n = 0; n < index.size(); ++n) {
                const int k = index[n];
                const int col = valn + static_cast<int>(n) + 1;
                if (IsTextVariable(s.variables[n])) {
                    if (exists(fx, fy)) {
                        // A text variable takes only the cell whose floor contains the point, even
                        // on a boundary.
                        out.setVal(j, col, g.val(k, static_cast<int>(fy), static_cast<int>(fx)));
                        rec = cellRecord(fx, fy);
                    }
                    continue;
                }
                const bool wx = px == fx, wy = py == fy;
                // Strictly inside one cell: its value is taken as it is, without a number check.
                if (!wx && !wy) {
                    if (exists(fx, fy)) {
                        out.setVal(j, col, g.val(k, static_cast<int>(fy), static_cast<int>(fx)));
                        if (rec == miss) rec.clear();
                        rec += cellRecord(fx, fy);
                    }
                    continue;
                }
                std::vector<std::pair<double, double>> cells;
                // On a row boundary only, the two cells above and below are used; on a column
                // boundary, the two side by side; at a corner, all four. For example, px 3 and py
                // 2.4 give columns 2 and 3 of row 2.
                if (!wx) cells = {{fx, py - 1}, {fx, py}};
                else if (!wy) cells = {{px - 1, fy}, {px, fy}};
                else cells = {{px - 1, py - 1}, {px - 1, py}, {px, py - 1}, {px, py}};
                double sum = 0;
                int count = 0;
                for (auto [c, rr] : cells) {
                    // Cells outside the grid are skipped, so a point on the grid's edge averages
                    // fewer cells.
                    if (!exists(c, rr)) continue;
                    std::string_view t = g.val(k, static_cast<int>(rr), static_cast<int>(c));
                    if (t == miss) continue;
                    double num = 0;
                    if (!StrictNumber(t, num)) {
                        r.message = "変数 " + s.variables[n] + " に数値でない値があります：「" + std::string(t) + "」";
                        r.output.clear();
                        return r;
                    }
                    sum += num;
                    ++count;
                    if (rec == miss) rec.clear();
                    rec += cellRecord(c, rr);
                }
                if (count > 0) out.setVal(j, col, NumberText(sum / count));
            }
        }
        if (record) out.setVal(j, recordCol, rec);
    }
    r.ok = true;
    return r;
}

}  // namespace tv
