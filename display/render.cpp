/*
 * Paints the picture. RenderLayers checks the pixel counts, then checks every colour and order box
 * against its data set before allocating anything. It then paints the background and one display
 * layer into a Canvas and converts the canvas to 8-bit RGB. The canvas holds a state byte per
 * pixel, and colours sit either in a palette indexed per pixel (a vector layer without a
 * background) or densely per pixel. PictureRaster copies a finished image into a three-variable
 * raster on the picture's grid.
 */
#include "display/render.h"
#include "display/render_canvas.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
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

using render_detail::Canvas;
using render_detail::PaintBackground;
using render_detail::PaintRasterLayer;
using render_detail::PaintVectorLayer;
using render_detail::ZeroedMemory;

namespace {

// The colour boxes of one layer ("赤(R)の変数", "背景の赤(R)の変数"): each
// names a variable of the layer's data set, or none.
template <typename Data>
RunStatus ColourNamesRead(const Data& d, const LayerColour& colour, const std::string& layer) {
    static constexpr std::array<const char*, 3> kChannels = {"赤(R)", "緑(G)", "青(B)"};
    for (std::size_t c = 0; c < 3; ++c) {
        int k = 0;
        // The box name is the layer prefix, then the channel, then "の変数"; for example,
        // "背景の赤(R)の変数".
        const VariableBox box{layer + kChannels[c] + "の変数"};
        if (RunStatus r = OptionalVariable(d, colour.names[c], box, k); !r) return r;
    }
    return RunStatus::Done();
}

// Every box the run uses names a variable of the file read: a name left from
// an earlier file is refused before anything is painted, never painted as a
// channel without a variable.
RunStatus NamesRead(const RenderSettings& s) {
    if (s.vector) {
        if (RunStatus r = ColourNamesRead(*s.vector, s.colour, ""); !r) return r;
        int k = 0;
        // The order box is checked only when the layer is not transparent.
        if (!s.transparent)
            if (RunStatus r = OptionalVariable(*s.vector, s.order, {"重順の変数"}, k); !r) return r;
    } else if (s.raster) {
        if (RunStatus r = ColourNamesRead(*s.raster, s.colour, ""); !r) return r;
    }
    // The background's boxes are checked only when the background is named and was read.
    if (s.backgroundNamed && s.background) return ColourNamesRead(*s.background, s.bgColour, "背景の");
    return RunStatus::Done();
}

}  // namespace

RenderResult RenderLayers(const RenderSettings& s, const Feedback& progress) {
    RenderResult res;
    if (s.outpixelx < 1 || s.outpixely < 1) {
        res.message = "出力範囲が1画素に満たないか，範囲の上限が下限より小さくなっています";
        return res;
    }
    if (RunStatus r = NamesRead(s); !r) {
        res.message = std::move(r.message);
        return res;
    }
    try {
        Canvas cv;
        cv.W = s.outpixelx;
        cv.H = s.outpixely;
        const std::size_t n = cv.size();
        // The state array holds one zeroed byte per pixel, so no pixel starts out hit.
        cv.stateMemory = ZeroedMemory(n);
        cv.state = cv.stateMemory.as<std::uint8_t>();
        // A vector layer alone paints few distinct colours: the palette form.
        if (s.backgroundNamed || (!s.vector && s.raster)) {
            cv.makeDense();
        } else {
            // When paletteColours is 0, the limit is an eighth of the pixels, at least 4096; for
            // example, 1000 × 1000 pixels give 125000.
            const std::size_t limit =
                s.limits.paletteColours ? s.limits.paletteColours : std::max<std::size_t>(4096, n / 8);
            cv.startPalette(limit);
        }
        cv.cx.build(s.outxfrom, s.outxto, s.outpixelx);
        cv.cy.build(s.outyfrom, s.outyto, s.outpixely);

        // The background is painted first and the display layer over it. If both layer pointers
        // are set, the vector layer is used, and a failure in either step stops the run with its
        // message.
        RunStatus painted = PaintBackground(cv, s, progress);
        if (painted && s.vector) painted = PaintVectorLayer(cv, s, progress);
        else if (painted && s.raster) painted = PaintRasterLayer(cv, s, progress);
        if (!painted) {
            res.message = std::move(painted.message);
            return res;
        }

        // Ground colour where nothing covers the pixel, then whole numbers 0 to 255.
        res.image.resize(cv.W, cv.H);
        // Floors, then clamps to 0..255: 255.9 gives 255, 12.7 gives 12, and −0.5 gives 0.
        auto whole = [](double v) -> std::uint8_t {
            v = std::floor(v);
            return v >= 255 ? 255 : v >= 0 ? static_cast<std::uint8_t>(v) : 0;
        };
        std::uint8_t ground[3];
        for (int c = 0; c < 3; ++c) ground[c] = whole(s.ground[static_cast<std::size_t>(c)]);
        std::vector<std::array<std::uint8_t, 3>> paletteBytes(cv.palette.size());
        for (std::size_t i = 0; i < cv.palette.size(); ++i)
            for (std::size_t c = 0; c < 3; ++c) paletteBytes[i][c] = whole(cv.palette[i][c]);
        // Rows and columns count from 1, and progress.yield runs once per row.
        for (int y = 1; y <= cv.H; ++y) {
            progress.yield();
            const std::size_t row = cv.at(1, y);
            std::uint8_t* out = &res.image.at(1, y, 1);
            for (std::size_t p = row; p < row + static_cast<std::size_t>(cv.W); ++p, out += 3) {
                const std::uint8_t st = cv.state[p];
                // Cases are tested in order. A pixel without kHit takes the ground colour; in
                // palette form, a hit pixel takes its palette entry. In dense form, a hit but
                // untouched pixel is white, and any other hit pixel has its stored doubles cut to
                // bytes.
                if (!(st & Canvas::kHit)) {
                    out[0] = ground[0];
                    out[1] = ground[1];
                    out[2] = ground[2];
                } else if (!cv.dense()) {
                    const auto& b = paletteBytes[cv.index[p]];
                    out[0] = b[0];
                    out[1] = b[1];
                    out[2] = b[2];
                } else if (!(st & Canvas::kTouched)) {
                    out[0] = out[1] = out[2] = 255;
                } else {
                    const double* colour = cv.colourStore + p * 3;
                    out[0] = whole(colour[0]);
                    out[1] = whole(colour[1]);
                    out[2] = whole(colour[2]);
                }
            }
        }
        res.ok = true;
    } catch (const std::bad_alloc&) {
        res.message = "メモリが足りません．画素サイズを大きくしてください";
        res.image = RgbImage();
    }
    return res;
}

void PictureRaster(const RgbImage& image, const RenderSettings& s, const std::string& comment, RasterData& out) {
    RasterSize size;
    size.valn = 3;
    size.pixelx = image.width();
    size.xfrom = s.outxfrom;
    size.xto = s.outxto;
    size.pixely = image.height();
    size.yfrom = s.outyfrom;
    size.yto = s.outyto;
    out.dimension(size);
    out.filetype = "raster";
    out.comment = comment;
    out.setValname(1, "red");
    out.setValname(2, "green");
    out.setValname(3, "blue");
    // Values are stored as text, and the text of each byte value is built once in this table of
    // 256 entries.
    std::array<std::string, 256> text;
    for (int i = 0; i < 256; ++i) text[static_cast<std::size_t>(i)] = NumberText(i);
    for (int c = 1; c <= 3; ++c)
        for (int y = 1; y <= image.height(); ++y)
            for (int x = 1; x <= image.width(); ++x) out.setVal(c, y, x, text[image.at(x, y, c)]);
}

}  // namespace tv
