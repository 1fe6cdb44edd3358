// The layer renderer: paints the display layer (vector or raster) over the
// optional background raster into the picture's pixels.
//
// Pixel (x, y), x from the west and y from the south, both from 1, stands for
// its centre. A vector figure paints every pixel whose centre lies within
// `halfwidth` of it (inside a filled polygon the distance is 0). Filled rings
// are painted by scanlines and line bands per segment and row, so a figure
// costs in proportion to the pixels it paints, not pixels × vertices; the
// pixels are the same as testing every candidate centre with the distance
// routines of the geometry kernel, which the renderer falls back to for the
// rare figures whose ring tests can fail.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "display/extent.h"
#include "core/rgb_image.h"
#include "core/feedback.h"

namespace tv {

class VectorData;
class RasterData;

// Colour settings of one layer: one variable name per channel (red, green,
// blue; empty for none) and the options of its boxes.
struct LayerColour {
    std::array<std::string, 3> names;
    bool intensity = false;  // values are intensities 0 to 255
    bool invert = false;     // the scale runs from light to dark
    bool interval = false;   // fixed value interval instead of the data's range
    double lower = 0, upper = 0;
};

// Working limits of the renderer; the results do not depend on them (tests
// set them small to reach every path).
struct RenderLimits {
    // Spans and crossings a figure holds at once: a larger figure is painted
    // in bands of rows.
    std::size_t bandEntries = 1 << 19;
    // Distinct colours kept as a palette before the picture's colours are
    // held per pixel; 0: an eighth of the pixels, at least 4096.
    std::size_t paletteColours = 0;
};

struct RenderSettings {
    // The picture: extent and pixel counts (at least one pixel each way,
    // "to" above "from").
    double outxfrom = 0, outxto = 0, outyfrom = 0, outyto = 0;
    int outpixelx = 0, outpixely = 0;
    double halfwidth = 0;

    // Display layer: at most one of the two (neither: the layer is skipped).
    const VectorData* vector = nullptr;
    const RasterData* raster = nullptr;
    LayerColour colour;
    // Order variable of a vector layer; empty for none.
    std::string order;

    // Background: named (the background box is not empty) and, when it was
    // read, its data set. Named without a data set, every pixel is off it.
    bool backgroundNamed = false;
    const RasterData* background = nullptr;
    LayerColour bgColour;

    bool outline = false;     // polygons and areas as outlines only
    bool transparent = true;  // the layer filters what lies below
    std::array<int, 3> ground{255, 255, 255};
    std::string missvalue = "null";
    RenderLimits limits;
};

struct RenderResult {
    bool ok = false;
    // Why it failed, for the caller to tell.
    std::string message;
    RgbImage image;
};

// Per-layer value range and scale of one channel.
struct ChannelScale {
    int var = 0;  // variable index, 0 for none
    double min = 0;
    double factor = 0;
};

// The colour of value v on a channel (the layer's intensity and inversion
// boxes), limited to 0 to 255; a channel without a variable gives 0, or 255
// when inverted.
double ChannelColour(double v, const ChannelScale& s, const LayerColour& opt);

// Scale from a range: 205.9 / (max - min) from min; a range of width 0 moves
// min down by 255 with factor 1; no variable gives factor 0.
ChannelScale ScaleFromRange(int var, double min, double max);

// Paints the picture. `progress` receives the progress texts of the display
// layer (" 33.3%" per figure, " 12%" for a raster layer) and the renderer's
// yields as it goes (a yield may end the program by its exception). Stops
// with the message of a colour or order box that names a variable its layer
// lacks (before anything is painted), a value that is not a number, or a ring
// the point test cannot judge (its dump file written).
RenderResult RenderLayers(const RenderSettings& s, const Feedback& progress);

// The raster copy of a picture: three variables "red", "green", "blue" over
// the picture's grid, each value the pixel's colour in number text.
void PictureRaster(const RgbImage& image, const RenderSettings& s, const std::string& comment, RasterData& out);

}  // namespace tv
