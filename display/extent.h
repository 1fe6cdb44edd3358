// The picture's spatial extent and size: the data extents of the display and
// background files, the extent options, the margin, the default pixel size
// and sizecalc with its size label.
#pragma once

#include <cstdint>
#include <string>

namespace tv {

class VectorData;
class RasterData;

struct Extent {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// Smallest and largest node coordinates over every part of every figure;
// 1E+300 / -1E+300 when the file has no nodes.
Extent VectorDataExtent(const VectorData& d);
// The raster's header edges.
Extent RasterDataExtent(const RasterData& d);

// Which extent the picture covers: the display file's, the union of the
// display file's and the background's, or the background's.
enum class ExtentSource { Display = 1, Union = 2, Background = 3 };

// The extent rule: without a background only the display file's extent
// counts, whatever the option.
Extent ChooseExtent(ExtentSource option, bool hasBackground, const Extent& display, const Extent& background);

// The margin: each side moves out by 2.5 % of the range taken before either
// side moves.
Extent WidenByMargin(const Extent& e);

// Mean cell size of a raster: (height / rows + width / columns) / 2.
double MeanCellSize(const RasterData& d);

// Output geometry written by sizecalc and read by the renderer.
struct OutGeometry {
    double outxfrom = 0, outxto = 0, outyfrom = 0, outyto = 0;
    // Pixel counts; 64-bit so that an extent far larger than any picture is
    // still counted (the run then coarsens it to the pixel cap).
    std::int64_t outpixelx = 0, outpixely = 0;
    std::int64_t outdpm = 0;
};

struct SizeCalcResult {
    int erf = 0;
    // Why erf is 1: the designed cases (an empty box, pixel size × scale 0,
    // an x width of 0) stay silent; the others are for the run to tell.
    enum class Why { None, EmptyBox, ZeroPixelOrScale, NotNumber, ZeroWidth, TooLarge };
    Why why = Why::None;
    // True when the label is to show `label` (otherwise it keeps its text).
    bool labelChanged = false;
    std::string label;
};

// sizecalc on the texts of the boxes x from, x to, y from, y to, pixel size
// and scale denominator. erf is 1 (and geo unchanged) when a box is empty or
// not a number, pixel size × scale is 0, or the picture would count more
// pixels than can be held; erf is 1 with geo computed but the label unchanged
// when the x width is 0. Shows no message.
SizeCalcResult SizeCalc(const std::string& xfrom, const std::string& xto, const std::string& yfrom,
                        const std::string& yto, const std::string& pixel, const std::string& scale, OutGeometry& geo);

// The size label's text for a geometry, pixel size and scale.
std::string SizeLabel(double widthCm, double heightCm, const OutGeometry& geo);

}  // namespace tv
