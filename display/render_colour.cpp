#include "display/render.h"
#include "display/render_canvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/missing_value.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/raster_data.h"
#include "core/variables.h"
#include "core/vector_data.h"

namespace tv {

double ChannelColour(double v, const ChannelScale& s, const LayerColour& opt) {
    if (s.var == 0) return opt.invert ? 255 : 0;
    double t;
    if (opt.intensity) t = v;
    else if (opt.invert) t = 255 - (v - s.min) * s.factor;
    else t = (v - s.min) * s.factor + 50;
    if (t > 255) t = 255;
    if (t < 0) t = 0;
    return t;
}

ChannelScale ScaleFromRange(int var, double min, double max) {
    ChannelScale s;
    s.var = var;
    if (var == 0) return s;  // minimum 0, factor 0
    if (max - min != 0) {
        s.min = min;
        s.factor = 205.9 / (max - min);
    } else {
        s.min = min - 255;
        s.factor = 1;
    }
    return s;
}

namespace render_detail {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// Range of raster variable v over its cells that are not missing; the message
// of a value that is not a number ("" when every value is one).
std::string RasterRange(const RasterData& r, int v, double& mn, double& mx, const std::string& what) {
    mn = 1e300;
    mx = -1e300;
    for (int row = 1; row <= r.pixely(); ++row)
        for (int c = 1; c <= r.pixelx(); ++c) {
            std::string_view t = r.val(v, row, c);
            if (IsMissingValue(t)) continue;
            double d;
            if (!StrictNumber(t, d)) return NotNumberMessage(what, r.valname(v), t);
            if (d < mn) mn = d;
            if (d > mx) mx = d;
        }
    return {};
}

std::string VectorRange(const VectorData& d, int v, double& mn, double& mx, const std::string& what,
                        const std::string& missvalue) {
    mn = 1e300;
    mx = -1e300;
    for (int j = 1; j <= d.objn(); ++j) {
        std::string_view t = d.val(j, v);
        if (t == missvalue || IsMissingValue(t)) continue;
        double x;
        if (!StrictNumber(t, x)) return NotNumberMessage(what, d.valname(v), t);
        if (x < mn) mn = x;
        if (x > mx) mx = x;
    }
    return {};
}

// Colours of every cell of a raster for one channel; NaN where the cell is
// missing. A channel without a variable has one colour for every cell.
std::vector<double> CellColours(const RasterData& r, const ChannelScale& s, const LayerColour& opt) {
    std::vector<double> out;
    if (s.var == 0) return out;
    out.resize(static_cast<std::size_t>(r.pixelx()) * static_cast<std::size_t>(r.pixely()));
    std::size_t i = 0;
    for (int row = 1; row <= r.pixely(); ++row)
        for (int c = 1; c <= r.pixelx(); ++c, ++i) {
            std::string_view t = r.val(s.var, row, c);
            double v;
            out[i] = !IsMissingValue(t) && StrictNumber(t, v) ? ChannelColour(v, s, opt) : kNaN;
        }
    return out;
}

// The raster cell index (from 1) that holds each centre, 0 when off the grid.
std::vector<int> CellIndex(const std::vector<double>& centres, double from, double to, int cells) {
    std::vector<int> out(centres.size(), 0);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double t = (centres[i] - from) / (to - from) * cells + 1;
        if (t >= 1 && t < static_cast<double>(cells) + 1) out[i] = static_cast<int>(Int(t));
    }
    return out;
}

}  // namespace render_detail

}  // namespace tv
