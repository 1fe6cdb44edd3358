/*
 * Writes a grid of cells either as a single-variable raster text file or as a vector file of
 * cell-centre points or four-corner polygons. CellGridExtentFault runs first, so a non-finite
 * extent writes nothing. Cell texts come from the `value` callback by (r, c), where r = 0 is the
 * top row. A number text that is not finite in a numeric variable stops the write at that cell and
 * returns a message, leaving the lines already written in place.
 */
#include "importers/cell_grid_output.h"

#include <cmath>

#include "core/numform.h"
#include "core/raster_write.h"

namespace tv {

std::string CellGridExtentFault(const CellGridLayout& g) {
    // The cell width is (xto - xfrom) / pixelx; with 0, 40 and 4 it is 10. A pixelx of 0 makes it
    // infinite or NaN, and the check below catches that.
    const double cw = (g.xto - g.xfrom) / static_cast<double>(g.pixelx);
    const double ch = (g.yto - g.yfrom) / static_cast<double>(g.pixely);
    // The positions of the cells grow with their column and row one way, so
    // the outer edges of the first and last cells bound them all.
    const double positions[] = {g.xfrom,
                                g.xto,
                                g.yfrom,
                                g.yto,
                                cw,
                                ch,
                                g.xfrom + cw * static_cast<double>(g.firstCol - 1),
                                g.xfrom + cw * static_cast<double>(g.lastCol - 1) + cw,
                                g.yfrom + ch * static_cast<double>(g.lowRow - 1),
                                g.yfrom + ch * static_cast<double>(g.topRow - 1) + ch};
    // Any non-finite value gives the message with the four extent values; an empty string means no
    // fault. For example, with cw 10, firstCol 2 and lastCol 3 the edges checked are 10 and 30.
    for (double v : positions)
        if (!std::isfinite(v)) {
            std::string m = "メッシュの範囲が数値になりません：x";
            for (double e : {g.xfrom, g.xto}) m += "," + NumberText(e);
            m += "　y";
            for (double e : {g.yfrom, g.yto}) m += "," + NumberText(e);
            m += "　ファイルは書き出していません";
            return m;
        }
    return {};
}

std::string WriteCellGrid(TextWriter& out, const CellGridLayout& g,
                          const std::function<std::string_view(std::size_t r, std::size_t c)>& value,
                          const Feedback& feedback) {
    if (std::string m = CellGridExtentFault(g); !m.empty()) return m;
    // Rows run from lowRow to topRow inclusive; lowRow 1 and topRow 3 give 3.
    const std::size_t rows = static_cast<std::size_t>(g.topRow - g.lowRow + 1);
    std::string_view name = g.header;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const bool numeric = !IsTextVariable(name);
    // The text of cell (r, c), or "" with *fault set when the variable holds
    // numbers and the text stands for one that is not finite.
    std::string fault;
    const auto cell = [&](std::size_t r, std::size_t c) -> std::string_view {
        const std::string_view v = value(r, c);
        if (numeric && NonFiniteNumberText(v))
            fault = CellNotFiniteMessage(1, name, g.topRow - static_cast<long long>(r),
                                         g.firstCol + static_cast<long long>(c), v);
        return v;
    };
    const auto beforeRow = [&](std::size_t k) {
        // Called before each row, so k = 1 of 4 rows shows 25% and 100% is never shown from here.
        feedback("Write" + NumberText(Int(static_cast<double>(k) / static_cast<double>(rows) * 100)) + "%");
    };
    const std::size_t cols = static_cast<std::size_t>(g.lastCol - g.firstCol + 1);
    const double cw = (g.xto - g.xfrom) / static_cast<double>(g.pixelx);
    const double ch = (g.yto - g.yfrom) / static_cast<double>(g.pixely);
    std::string line;
    if (g.kind == CellGridKind::Raster) {
        out.writeLine("raster");
        out.writeLine(FieldText(g.comment));
        out.writeLine("variables, 1");
        out.writeLine("x," + NumberPrint(static_cast<double>(g.pixelx)) + "," + NumberPrint(g.xfrom) + "," +
                      NumberPrint(g.xto));
        out.writeLine("y," + NumberPrint(static_cast<double>(g.pixely)) + "," + NumberPrint(g.yfrom) + "," +
                      NumberPrint(g.yto));
        out.writeLine(g.header);
        for (std::size_t r = 0; r < rows; ++r) {
            beforeRow(r);
            line.clear();
            for (std::size_t c = 0; c < cols; ++c) {
                if (c > 0) line += ',';
                line += cell(r, c);
                // Returns mid-row, so the partial line for this row is not written.
                if (!fault.empty()) return fault;
            }
            out.writeLine(line);
        }
        return {};
    }
    const bool points = g.kind == CellGridKind::PointGrid;
    out.writeLine("vector");
    out.writeLine(FieldText(g.comment));
    out.writeLine(g.header + (points ? ", type$, name$, NodeNum, x1, y1"
                                     : ", type$, name$, NodeNum, x1, y1, x2, y2, x3, y3, x4, y4"));
    for (std::size_t r = 0; r < rows; ++r) {
        beforeRow(r);
        const long long row = g.topRow - static_cast<long long>(r);
        // For yfrom 0, ch 10 and row 3, the bottom is 20, and the point's y below is 25.
        const double bottom = g.yfrom + ch * static_cast<double>(row - 1);
        for (std::size_t c = 0; c < cols; ++c) {
            const long long col = g.firstCol + static_cast<long long>(c);
            const double left = g.xfrom + cw * static_cast<double>(col - 1);
            line = cell(r, c);
            if (!fault.empty()) return fault;
            line += points ? ", point," : ", polygon,";
            // The name is namePrefix followed by the column and row, for example "x2y3".
            AppendFieldText(line, g.namePrefix + "x" + std::to_string(col) + "y" + std::to_string(row));
            if (points) {
                line += ", 1,";
                AppendNumberPrint(line, left + cw / 2);
                line += ',';
                AppendNumberPrint(line, bottom + ch / 2);
            } else {
                line += ", 4,";
                const double right = left + cw, top = bottom + ch;
                // The corners run left-bottom, left-top, right-top, right-bottom, matching the
                // x1,y1 to x4,y4 columns of the header.
                const double xy[8] = {left, bottom, left, top, right, top, right, bottom};
                for (int k = 0; k < 8; ++k) {
                    if (k > 0) line += ',';
                    AppendNumberPrint(line, xy[k]);
                }
            }
            out.writeLine(line);
        }
    }
    return {};
}

}  // namespace tv
