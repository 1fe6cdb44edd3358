/*
 * Sizes a raster data set and keeps its cells in RasterCells, in one flat table laid out by
 * cell(): variables outermost, each a block of pixely × pixelx cells. The grid arithmetic is done
 * by CellCentre and CellOf, which the member functions call with their own edges and counts.
 */
#include "core/raster_data.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

RasterSize RasterData::size() const {
    RasterSize s;
    s.valn = valn();
    s.pixelx = pixelx_;
    s.pixely = pixely_;
    s.xfrom = xfrom;
    s.xto = xto;
    s.yfrom = yfrom;
    s.yto = yto;
    return s;
}

// The file type goes back to "raster", and not to empty.
void RasterData::clear() {
    filetype = "raster";
    comment.clear();
    xfrom = xto = yfrom = yto = 0;
    pixelx_ = pixely_ = 0;
    valname_.clear();
    vals_.clear();
}

// Negative counts become 0. The cells are sized once, as valn × pixely × pixelx, and every new
// cell holds the empty text.
void RasterData::dimension(const RasterSize& s) {
    clear();
    pixelx_ = s.pixelx > 0 ? s.pixelx : 0;
    pixely_ = s.pixely > 0 ? s.pixely : 0;
    xfrom = s.xfrom;
    xto = s.xto;
    yfrom = s.yfrom;
    yto = s.yto;
    valname_.assign(static_cast<std::size_t>(s.valn > 0 ? s.valn : 0), std::string());
    vals_.resize(valname_.size() * static_cast<std::size_t>(pixely_) * static_cast<std::size_t>(pixelx_));
}

void RasterData::resizeGrid(int pixelx, int pixely, std::string_view fill) {
    pixelx_ = pixelx > 0 ? pixelx : 0;
    pixely_ = pixely > 0 ? pixely : 0;
    vals_.assign(valname_.size() * static_cast<std::size_t>(pixely_) * static_cast<std::size_t>(pixelx_), fill);
}

bool RasterData::number(int v, int r, int c, double& out) const { return StrictNumber(val(v, r, c), out); }

// Variables are the outermost block of the layout, so a new variable's pixely × pixelx cells go on
// at the end of the table. The returned valn is the new variable's 1-based index.
int RasterData::addVariable(const std::string& name, std::string_view fill) {
    valname_.push_back(name);
    const std::size_t n = static_cast<std::size_t>(pixely_) * static_cast<std::size_t>(pixelx_);
    vals_.append(n, fill);
    return valn();
}

void RasterData::reserveVariables(int count) {
    const std::size_t n = static_cast<std::size_t>(pixely_) * static_cast<std::size_t>(pixelx_);
    vals_.reserve(vals_.size() + n * static_cast<std::size_t>(count > 0 ? count : 0));
}

// Erases block [(v − 1)·n, v·n) and then the name; v must lie in 1..valn.
void RasterData::removeVariable(int v) {
    const std::size_t n = static_cast<std::size_t>(pixely_) * static_cast<std::size_t>(pixelx_);
    vals_.erase(static_cast<std::size_t>(v - 1) * n, static_cast<std::size_t>(v) * n);
    valname_.erase(valname_.begin() + (v - 1));
}

double RasterData::cellWidth() const { return (xto - xfrom) / pixelx_; }
double RasterData::cellHeight() const { return (yto - yfrom) / pixely_; }
double RasterData::centreX(int c) const { return CellCentre(xfrom, xto, pixelx_, c); }
double RasterData::centreY(int r) const { return CellCentre(yfrom, yto, pixely_, r); }
long long RasterData::columnOf(double x) const { return CellOf(xfrom, xto, pixelx_, x); }
long long RasterData::rowOf(double y) const { return CellOf(yfrom, yto, pixely_, y); }

std::size_t RasterData::memoryBytes() const {
    std::size_t b = vals_.memoryBytes();
    // Only names longer than 15 bytes add their capacity to the count.
    for (const std::string& s : valname_) b += sizeof(std::string) + (s.size() > 15 ? s.capacity() : 0);
    return b;
}

// With edges 0 and 10 and 5 cells, cell 1 is centred at 0 + 2 × 0.5 = 1.
double CellCentre(double from, double to, int pixels, int index) { return from + (to - from) / pixels * (index - 0.5); }

long long CellOf(double from, double to, int pixels, double coord) {
    // On edges 0 and 10 with 5 cells, x = 2 gives 2/10 × 5 + 1 = 2, so a border point goes to cell
    // 2. A NaN fails both tests below and maps to the negative extreme.
    double v = std::floor((coord - from) / (to - from) * pixels + 1);
    // Outside any sensible grid (or not a number): a cell that is off the grid.
    if (!(v > -9e18 && v < 9e18)) return v > 0 ? 0x7fffffffffffffffLL : -0x7fffffffffffffffLL;
    return static_cast<long long>(v);
}

}  // namespace tv
