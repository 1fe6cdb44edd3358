/*
 * Paints raster data into the canvas's dense colours: the optional background and a raster layer.
 * Each painter turns its three colour boxes into variables and scales each channel from that
 * variable's range, stopping on the first value that is not a number. It then works out every
 * cell's colour once and maps each pixel centre to a grid column and row through CellIndex. Pixels
 * are written row by row through Canvas::colour, which writes the dense colours, so the canvas
 * must already be dense. The covered bit of each pixel is set along the way.
 */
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

namespace tv::render_detail {

RunStatus PaintBackground(Canvas& cv, const RenderSettings& s, const Feedback& progress) {
    // With no background named, the canvas is left exactly as it is.
    if (!s.backgroundNamed) return RunStatus::Done();
    const RasterData* bg = s.background;
    // Every pixel off it: not covered.
    if (!bg || bg->pixelx() < 1 || bg->pixely() < 1) return RunStatus::Done();
    // A variable of 0 means the box names none, and that channel gets the fixed colour below.
    std::array<int, 3> vars{};
    for (int c = 0; c < 3; ++c)
        vars[static_cast<std::size_t>(c)] =
            NamedVariable(bg->valnames(), bg->valn(), s.bgColour.names[static_cast<std::size_t>(c)]);
    std::array<ChannelScale, 3> scales;
    if (std::string m = Scales(
            vars, s.bgColour,
            [&](int v, double& mn, double& mx) { return RasterRange(*bg, v, mn, mx, "背景の色の変数"); }, scales);
        !m.empty())
        return RunStatus::Stop(std::move(m));
    std::array<std::vector<double>, 3> colours;
    for (int c = 0; c < 3; ++c)
        colours[static_cast<std::size_t>(c)] = CellColours(*bg, scales[static_cast<std::size_t>(c)], s.bgColour);
    // Grid positions per pixel column and row, worked out once so the loops only look them up; 0
    // marks a centre off the grid.
    const std::vector<int> col = CellIndex(cv.cx.c, bg->xfrom, bg->xto, bg->pixelx());
    const std::vector<int> row = CellIndex(cv.cy.c, bg->yfrom, bg->yto, bg->pixely());
    // The colour of a channel without a variable, matching what ChannelColour gives for variable
    // 0.
    const double none = s.bgColour.invert ? 255 : 0;
    for (int y = 1; y <= cv.H; ++y) {
        progress.yield();
        const int l = row[static_cast<std::size_t>(y - 1)];
        for (int x = 1; x <= cv.W; ++x) {
            const std::size_t p = cv.at(x, y);
            const int k = col[static_cast<std::size_t>(x - 1)];
            if (l == 0 || k == 0) {
                // Off the background's grid, a pixel is marked uncovered and its colours are left
                // untouched.
                cv.setHit(p, false);
                continue;
            }
            // Row-major cell index, in the order CellColours filled the colours: with 4 columns,
            // row 2 and column 3 give 1 × 4 + 2 = 6.
            const std::size_t cell = static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(bg->pixelx()) +
                                     static_cast<std::size_t>(k - 1);
            bool flag = true;
            // Touching the pixel sets its colours to 255 the first time, so a channel skipped
            // below keeps 255 or its earlier value.
            double* colour = cv.colour(p);
            for (int c = 0; c < 3; ++c) {
                const auto& cc = colours[static_cast<std::size_t>(c)];
                double& px = colour[c];
                if (cc.empty()) {
                    px = none;
                } else if (std::isnan(cc[cell])) {
                    // A missing cell in any channel leaves that channel as it was and marks the
                    // whole pixel uncovered.
                    flag = false;
                } else {
                    px = cc[cell];
                }
            }
            cv.setHit(p, flag);
        }
    }
    return RunStatus::Done();
}

RunStatus PaintRasterLayer(Canvas& cv, const RenderSettings& s, const Feedback& progress) {
    const RasterData& r = *s.raster;
    if (r.pixelx() < 1 || r.pixely() < 1) return RunStatus::Done();
    std::array<int, 3> vars{};
    for (int c = 0; c < 3; ++c)
        vars[static_cast<std::size_t>(c)] =
            NamedVariable(r.valnames(), r.valn(), s.colour.names[static_cast<std::size_t>(c)]);
    std::array<ChannelScale, 3> scales;
    if (std::string m = Scales(
            vars, s.colour, [&](int v, double& mn, double& mx) { return RasterRange(r, v, mn, mx, "色の変数"); },
            scales);
        !m.empty())
        return RunStatus::Stop(std::move(m));
    std::array<std::vector<double>, 3> colours;
    for (int c = 0; c < 3; ++c)
        colours[static_cast<std::size_t>(c)] = CellColours(r, scales[static_cast<std::size_t>(c)], s.colour);
    const std::vector<int> col = CellIndex(cv.cx.c, r.xfrom, r.xto, r.pixelx());
    const std::vector<int> row = CellIndex(cv.cy.c, r.yfrom, r.yto, r.pixely());
    const double none = s.colour.invert ? 255 : 0;
    // Progress counts pixels and is set at the start of each row.
    ProgressTicker ticker(progress, "", "%", static_cast<double>(cv.W) * cv.H);
    for (int y = 1; y <= cv.H; ++y) {
        ticker.at(static_cast<double>(y - 1) * cv.W);
        const int l = row[static_cast<std::size_t>(y - 1)];
        // Rows and columns off the layer's grid keep their earlier colour and covered state.
        if (l == 0) continue;
        for (int x = 1; x <= cv.W; ++x) {
            const int k = col[static_cast<std::size_t>(x - 1)];
            if (k == 0) continue;
            const std::size_t p = cv.at(x, y);
            const std::size_t cell = static_cast<std::size_t>(l - 1) * static_cast<std::size_t>(r.pixelx()) +
                                     static_cast<std::size_t>(k - 1);
            // Covered, unless an opaque channel below meets a missing cell.
            cv.setHit(p, true);
            double* colour = cv.colour(p);
            for (int c = 0; c < 3; ++c) {
                const auto& cc = colours[static_cast<std::size_t>(c)];
                const double t = cc.empty() ? none : cc[cell];
                double& px = colour[c];
                if (std::isnan(t)) {
                    // A transparent layer skips missing cells, so the pixel stays covered.
                    if (!s.transparent) cv.setHit(p, false);
                } else if (s.transparent) {
                    // The layer multiplies what lies below: 128 over 255 gives 128, and 128 over
                    // that gives about 64.25.
                    px = t * px / 255;
                } else {
                    px = t;
                }
            }
        }
    }
    ticker.finish();
    return RunStatus::Done();
}

}  // namespace tv::render_detail
