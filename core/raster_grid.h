// One variable of a raster data set as numbers.
//
// The raster tools compute on doubles, while the data set holds texts. Read a
// variable once, as a whole grid or row by row, compute, and write the
// results back into the data set as their number text:
//
//   CellFault fault;
//   RasterGrid h = ReadRasterGrid(d, v, &fault);
//   if (fault) return RunStatus::Stop(CellFaultMessage(d.valname(v), fault));
//   h.replaceMissing(0);                     // where a tool counts missing as 0
//   ...
//   WriteRasterGrid(d, d.addVariable("Inclination"), slope);
//
// Indices are 1-based as in RasterData: row 1 is the southern row, column 1
// the western one. A missing cell is kMissingNumber (NaN): a text is missing
// by IsMissingValue (empty, or "null" in any letter case), and it is written
// back as "null". A text that is neither missing nor a finite number reads as
// missing too and is reported as a CellFault, so a tool either refuses the
// run with the fault's message or goes on with the cell missing.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/raster_data.h"

namespace tv {

inline constexpr double kMissingNumber = std::numeric_limits<double>::quiet_NaN();
inline bool IsMissingNumber(double v) { return std::isnan(v); }

// The first cell whose text is neither missing nor a finite number.
struct CellFault {
    int row = 0;  // 0: no fault
    int column = 0;
    std::string text;
    explicit operator bool() const { return row != 0; }
};

// "標高 の値が数値ではありません（行 3　列 5）：abc"
std::string CellFaultMessage(std::string_view valname, const CellFault& fault);

// pixely rows of pixelx doubles; the rows lie one after the other from row 1,
// each from column 1.
class RasterGrid {
public:
    RasterGrid() = default;
    RasterGrid(int pixelx, int pixely, double fill = kMissingNumber);

    int pixelx() const { return pixelx_; }
    int pixely() const { return pixely_; }

    double at(int r, int c) const { return v_[index(r, c)]; }
    double& at(int r, int c) { return v_[index(r, c)]; }
    // Columns 1..pixelx of row r at [0, pixelx).
    std::span<double> row(int r) { return {v_.data() + index(r, 1), static_cast<std::size_t>(pixelx_)}; }
    std::span<const double> row(int r) const { return {v_.data() + index(r, 1), static_cast<std::size_t>(pixelx_)}; }
    // Every cell, row 1 first.
    std::span<double> cells() { return v_; }
    std::span<const double> cells() const { return v_; }

    void fill(double v);
    // Gives every missing cell the value v.
    void replaceMissing(double v);

private:
    std::size_t index(int r, int c) const {
        return static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(pixelx_) + static_cast<std::size_t>(c - 1);
    }

    int pixelx_ = 0, pixely_ = 0;
    std::vector<double> v_;
};

// Variable v of d as numbers. A fault is recorded only when *fault holds none
// yet, so a tool that reads row after row keeps the first one.
RasterGrid ReadRasterGrid(const RasterData& d, int v, CellFault* fault = nullptr);
// Row r of variable v into out, which must hold d.pixelx() values.
void ReadRasterRow(const RasterData& d, int v, int r, std::span<double> out, CellFault* fault = nullptr);

// Variable v of d as numbers column by column, the order in which the terrain
// and contour tools scan: the value of row r, column c at (c - 1) * pixely +
// (r - 1). Read row by row, so no second grid of the variable is held. False
// at the first row that holds a fault (*fault then names its first cell, and
// out is incomplete).
bool ReadRasterColumns(const RasterData& d, int v, std::vector<double>& out, CellFault* fault);

// Stores the values as variable v of d (the grid must have d's size), or as
// its row r (values must hold d.pixelx() values): each value as NumberText
// (" 12.5", "-.25"), a missing value and an infinity as "null".
void WriteRasterGrid(RasterData& d, int v, const RasterGrid& grid);
void WriteRasterRow(RasterData& d, int v, int r, std::span<const double> values);

}  // namespace tv
