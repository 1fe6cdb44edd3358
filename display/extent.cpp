/*
 * Works out the picture's extent and its output geometry. The extent functions take the vector or
 * raster data extent, pick one extent or unite two, and widen by a margin. SizeCalc parses the six
 * box texts, snaps the extent to whole pixels, writes OutGeometry, and builds the label through
 * SizeLabel.
 */
#include "display/extent.h"

#include <cmath>

#include "core/numform.h"
#include "core/raster_data.h"
#include "core/vector_data.h"

namespace tv {

Extent VectorDataExtent(const VectorData& d) {
    // The bounds start inverted, so the first node sets both; with no nodes, these values come
    // back unchanged.
    Extent e{1e300, -1e300, 1e300, -1e300};
    for (int j = 1; j <= d.objn(); ++j) {
        for (double x : d.figureX(j)) {
            if (x < e.xmin) e.xmin = x;
            if (x > e.xmax) e.xmax = x;
        }
        for (double y : d.figureY(j)) {
            if (y < e.ymin) e.ymin = y;
            if (y > e.ymax) e.ymax = y;
        }
    }
    return e;
}

Extent RasterDataExtent(const RasterData& d) { return Extent{d.xfrom, d.xto, d.yfrom, d.yto}; }

Extent ChooseExtent(ExtentSource option, bool hasBackground, const Extent& display, const Extent& background) {
    // Having no background overrides the option. Union takes the smaller minimum and the larger
    // maximum on each axis.
    if (!hasBackground || option == ExtentSource::Display) return display;
    if (option == ExtentSource::Background) return background;
    Extent u;
    u.xmin = display.xmin < background.xmin ? display.xmin : background.xmin;
    u.xmax = display.xmax > background.xmax ? display.xmax : background.xmax;
    u.ymin = display.ymin < background.ymin ? display.ymin : background.ymin;
    u.ymax = display.ymax > background.ymax ? display.ymax : background.ymax;
    return u;
}

Extent WidenByMargin(const Extent& e) {
    const double w = e.xmax - e.xmin;
    const double h = e.ymax - e.ymin;
    // For example, x from 0 to 100 becomes −2.5 to 102.5.
    return Extent{e.xmin - 0.025 * w, e.xmax + 0.025 * w, e.ymin - 0.025 * h, e.ymax + 0.025 * h};
}

double MeanCellSize(const RasterData& d) {
    // For example, 100 wide over 50 columns and 60 high over 20 rows give (2 + 3) / 2 = 2.5.
    return ((d.yto - d.yfrom) / d.pixely() + (d.xto - d.xfrom) / d.pixelx()) / 2;
}

namespace {

// Pixel counts beyond this are not pictures (the cap is 20,000,000 pixels);
// it keeps every count exact in a double and every product finite.
constexpr double kCountLimit = 1e15;

}  // namespace

std::string SizeLabel(double widthCm, double heightCm, const OutGeometry& geo) {
    const double px = static_cast<double>(geo.outpixelx);
    const double py = static_cast<double>(geo.outpixely);
    // Megabytes at 3 bytes per pixel, cut to two decimals; for example, 1000 × 1000 pixels give
    // 2.86.
    const auto mb = static_cast<float>(Int(px * py * 3 / 1024 / 1024 * 100) / 100);
    return NumberText(Int(widthCm)) + "cm×" + NumberText(Int(heightCm)) + "cm  " + NumberText(px) + "pixel×" +
           NumberText(py) + "pixel  " + NumberText(static_cast<double>(geo.outdpm)) + "dpm  " + NumberTextSingle(mb) +
           "MB";
}

SizeCalcResult SizeCalc(const std::string& xfrom, const std::string& xto, const std::string& yfrom,
                        const std::string& yto, const std::string& pixel, const std::string& scale, OutGeometry& geo) {
    using Why = SizeCalcResult::Why;
    SizeCalcResult r;
    auto fail = [&r](Why why) {
        r.erf = 1;
        r.why = why;
        return r;
    };
    // Every box is checked for emptiness before any is parsed, so EmptyBox is reported even when
    // another box is not a number.
    const std::string* boxes[] = {&xfrom, &xto, &yfrom, &yto, &pixel, &scale};
    for (const std::string* b : boxes)
        if (b->empty()) return fail(Why::EmptyBox);
    double v[6];
    for (int i = 0; i < 6; ++i)
        if (!StrictNumber(*boxes[i], v[i])) return fail(Why::NotNumber);
    const double p = v[4], s = v[5];
    // A zero pixel size or scale would divide by zero in the pixel counts and dpm below.
    if (p * s == 0) return fail(Why::ZeroPixelOrScale);

    OutGeometry g;
    g.outxfrom = v[0];
    g.outxto = v[1];
    g.outyfrom = v[2];
    g.outyto = v[3];
    // The pixel count is the range divided by the pixel size, passed through Int; for example,
    // 0..1005 with pixel size 10 gives 100.
    const double nx = Int((g.outxto - g.outxfrom) / p);
    const double ny = Int((g.outyto - g.outyfrom) / p);
    // The negated <= also rejects NaN, not only counts above the limit.
    if (!(std::fabs(nx) <= kCountLimit) || !(std::fabs(ny) <= kCountLimit)) return fail(Why::TooLarge);
    // dpm is the scale divided by the pixel size, then rounded; pixel size 10 and scale 25000 give
    // 2500.
    const double dpm = RoundHalfEven(1 / (p / s));
    if (!(std::fabs(dpm) <= 2147483647.0)) return fail(Why::TooLarge);
    g.outpixelx = static_cast<std::int64_t>(nx);
    g.outpixely = static_cast<std::int64_t>(ny);
    // Moves the upper edge so the extent holds a whole number of pixels; in the example above,
    // 1005 becomes 1000.
    if (g.outxto - g.outxfrom != nx * p) g.outxto = g.outxfrom + nx * p;
    if (g.outyto - g.outyfrom != ny * p) g.outyto = g.outyfrom + ny * p;
    // geo is written only after every check that keeps it unchanged has passed. A zero width below
    // then fails with geo already updated but outdpm unchanged.
    geo.outxfrom = g.outxfrom;
    geo.outxto = g.outxto;
    geo.outyfrom = g.outyfrom;
    geo.outyto = g.outyto;
    geo.outpixelx = g.outpixelx;
    geo.outpixely = g.outpixely;

    // The width in cm is the ground extent divided by the scale, times 100; for example, 1000 over
    // 25000 gives 4 cm.
    const double widthCm = (geo.outxto - geo.outxfrom) / s * 100;
    const double heightCm = (geo.outyto - geo.outyfrom) / s * 100;
    if (widthCm == 0) return fail(Why::ZeroWidth);
    geo.outdpm = static_cast<std::int64_t>(dpm);
    r.labelChanged = true;
    r.label = SizeLabel(widthCm, heightCm, geo);
    return r;
}

}  // namespace tv
