// The raster data set: one raster file held in memory by a tool window.
//
// Indices are 1-based as in the file: variable v = 1..valn(), row r =
// 1..pixely() (row 1 is the southern row, at yfrom), column c = 1..pixelx()
// (column 1 is the western column, at xfrom).
//
// Values stay texts exactly as read ("null" for a missing value), held
// compactly in RasterCells: 2 bytes a cell while the grid holds at most
// 65,536 distinct texts, 4 bytes a cell beyond. A view returned by val() stays
// valid until the data set is next changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster_cells.h"

namespace tv {

// Counts and extents of a raster file, as the checker returns them.
struct RasterSize {
    int valn = 0;
    int pixelx = 0;
    double xfrom = 0, xto = 0;
    int pixely = 0;
    double yfrom = 0, yto = 0;
};

class RasterData {
public:
    std::string filetype = "raster";
    std::string comment;
    // Grid edges: x of the western and eastern edge, y of the southern and
    // northern edge.
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;

    int valn() const { return static_cast<int>(valname_.size()); }
    int pixelx() const { return pixelx_; }
    int pixely() const { return pixely_; }
    RasterSize size() const;

    // Empties the data set and sizes it: valn variables with empty names,
    // every value the empty text; the extents are taken from s.
    void dimension(const RasterSize& s);
    // Changes the grid to pixelx x pixely, every value of every variable set
    // to `fill`; names and extents are kept.
    void resizeGrid(int pixelx, int pixely, std::string_view fill = "null");
    void clear();

    const std::string& valname(int v) const { return valname_[static_cast<std::size_t>(v - 1)]; }
    void setValname(int v, std::string name) { valname_[static_cast<std::size_t>(v - 1)] = std::move(name); }
    const std::vector<std::string>& valnames() const { return valname_; }

    std::string_view val(int v, int r, int c) const { return vals_.get(cell(v, r, c)); }
    void setVal(int v, int r, int c, std::string_view text) { vals_.set(cell(v, r, c), text); }
    // For a reader filling a data set just sized by dimension(): the cells
    // (see RasterCells::wide) and the index of cell (v, r, c) there.
    RasterCells& cells() { return vals_; }
    std::size_t cellIndex(int v, int r, int c) const { return cell(v, r, c); }
    // The value read as a number (StrictNumber): false for "null", an empty
    // text or any text that is not a number.
    bool number(int v, int r, int c, double& out) const;

    // Adds a variable after the existing ones, every value `fill`; returns
    // its index.
    int addVariable(const std::string& name, std::string_view fill = "null");
    // Room for `count` more variables at once, so that adding them one by one
    // does not move the whole table each time.
    void reserveVariables(int count);
    void removeVariable(int v);

    // Grid convention: column width and row height, cell centres, and the
    // column / row that holds a point (Int((x - xfrom) / (xto - xfrom) *
    // pixelx + 1); a point on a border belongs to the higher-numbered cell).
    // The column or row may lie outside 1..pixelx / 1..pixely: onGrid() tells.
    double cellWidth() const;
    double cellHeight() const;
    double centreX(int c) const;
    double centreY(int r) const;
    long long columnOf(double x) const;
    long long rowOf(double y) const;
    bool onGrid(long long c, long long r) const { return c >= 1 && c <= pixelx_ && r >= 1 && r <= pixely_; }

    std::size_t memoryBytes() const;

private:
    // Each variable's rows from the top (row pixely) down, as a file holds
    // them, so that a read fills the table from the front.
    std::size_t cell(int v, int r, int c) const {
        return (static_cast<std::size_t>(v - 1) * static_cast<std::size_t>(pixely_) +
                static_cast<std::size_t>(pixely_ - r)) *
                   static_cast<std::size_t>(pixelx_) +
               static_cast<std::size_t>(c - 1);
    }

    int pixelx_ = 0, pixely_ = 0;
    std::vector<std::string> valname_;
    RasterCells vals_;  // valn x pixely x pixelx (cell())
};

// The grid convention as free functions of the edges and the cell count.
double CellCentre(double from, double to, int pixels, int index);
long long CellOf(double from, double to, int pixels, double coord);

}  // namespace tv
