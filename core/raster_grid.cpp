/*
 * Converts one variable of a RasterData between its cell texts and doubles. Reading goes through
 * ReadRasterRow, which ReadRasterGrid and ReadRasterColumns call once per row. Writing goes
 * through WriteRasterRow, which WriteRasterGrid calls once per row. Both row routines first call
 * RequireRow, so a bad index or buffer length throws before any cell is touched. A bad cell text
 * throws nothing: it becomes kMissingNumber and is reported as a CellFault.
 */
#include "core/raster_grid.h"

#include <algorithm>
#include <stdexcept>

#include "core/missing_value.h"
#include "core/numform.h"

namespace tv {

namespace {

// A row that lies in d and a buffer of its length: anything else is a fault
// of the calling code, not of the data.
void RequireRow(const RasterData& d, int v, int r, std::size_t n) {
    // Both bounds are 1-based: v runs 1..valn and r runs 1..pixely, so r = 0 throws.
    if (v < 1 || v > d.valn() || r < 1 || r > d.pixely())
        throw std::out_of_range("raster variable " + std::to_string(v) + " row " + std::to_string(r) + " of " +
                                std::to_string(d.valn()) + " x " + std::to_string(d.pixely()));
    // The buffer must hold exactly one value per column, neither more nor fewer.
    if (n != static_cast<std::size_t>(d.pixelx()))
        throw std::invalid_argument("raster row of " + std::to_string(n) + " values for " + std::to_string(d.pixelx()) +
                                    " columns");
}

}  // namespace

std::string CellFaultMessage(std::string_view valname, const CellFault& fault) {
    std::string s(valname);
    s += " の値が数値ではありません（行";
    AppendNumberText(s, fault.row);
    s += "　列";
    AppendNumberText(s, fault.column);
    s += "）：";
    s += fault.text;
    return s;
}

// Negative sizes clamp to 0 and give an empty grid; the cell count is multiplied in size_t.
RasterGrid::RasterGrid(int pixelx, int pixely, double fill)
    : pixelx_(std::max(0, pixelx)),
      pixely_(std::max(0, pixely)),
      v_(static_cast<std::size_t>(pixelx_) * static_cast<std::size_t>(pixely_), fill) {}

void RasterGrid::fill(double v) { std::fill(v_.begin(), v_.end(), v); }

void RasterGrid::replaceMissing(double v) {
    for (double& x : v_)
        if (IsMissingNumber(x)) x = v;
}

void ReadRasterRow(const RasterData& d, int v, int r, std::span<double> out, CellFault* fault) {
    RequireRow(d, v, r, out.size());
    for (int c = 1; c <= d.pixelx(); ++c) {
        std::string_view t = d.val(v, r, c);
        double x = 0;
        if (IsMissingValue(t)) {
            x = kMissingNumber;
        } else if (!StrictNumber(t, x)) {
            x = kMissingNumber;
            // A fault already recorded is left alone, so only the first bad cell is kept.
            if (fault && !*fault) *fault = CellFault{r, c, std::string(t)};
        }
        out[static_cast<std::size_t>(c - 1)] = x;
    }
}

RasterGrid ReadRasterGrid(const RasterData& d, int v, CellFault* fault) {
    RasterGrid g(d.pixelx(), d.pixely());
    for (int r = 1; r <= d.pixely(); ++r) ReadRasterRow(d, v, r, g.row(r), fault);
    return g;
}

bool ReadRasterColumns(const RasterData& d, int v, std::vector<double>& out, CellFault* fault) {
    const std::size_t px = static_cast<std::size_t>(d.pixelx()), py = static_cast<std::size_t>(d.pixely());
    out.resize(px * py);
    std::vector<double> line(px);
    // Faults go into a local CellFault, so the read stops at its own first bad row even when the
    // caller's fault is already set.
    CellFault first;
    for (int r = 1; r <= d.pixely(); ++r) {
        ReadRasterRow(d, v, r, line, &first);
        if (first) {
            if (fault && !*fault) *fault = std::move(first);
            return false;
        }
        // Column-major placement puts row r, column c at (c-1)*py + (r-1). With py = 3, row 2
        // starts at 1 and its column 2 lands at 4.
        std::size_t i = static_cast<std::size_t>(r - 1);
        for (std::size_t c = 0; c < px; ++c, i += py) out[i] = line[c];
    }
    return true;
}

void WriteRasterRow(RasterData& d, int v, int r, std::span<const double> values) {
    RequireRow(d, v, r, values.size());
    std::string t;
    for (int c = 1; c <= d.pixelx(); ++c) {
        const double x = values[static_cast<std::size_t>(c - 1)];
        // NaN and both infinities are written as "null", the text that reads back as missing.
        if (!std::isfinite(x)) {
            d.setVal(v, r, c, "null");
            continue;
        }
        t.clear();
        AppendNumberText(t, x);
        d.setVal(v, r, c, t);
    }
}

void WriteRasterGrid(RasterData& d, int v, const RasterGrid& grid) {
    // This check runs before any row is written, so a grid of the wrong size leaves d unchanged.
    if (grid.pixelx() != d.pixelx() || grid.pixely() != d.pixely())
        throw std::invalid_argument("raster grid of " + std::to_string(grid.pixelx()) + " x " +
                                    std::to_string(grid.pixely()) + " for a data set of " + std::to_string(d.pixelx()) +
                                    " x " + std::to_string(d.pixely()));
    for (int r = 1; r <= d.pixely(); ++r) WriteRasterRow(d, v, r, grid.row(r));
}

}  // namespace tv
