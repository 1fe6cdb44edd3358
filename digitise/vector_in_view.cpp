/*
 * Maps between real coordinates and the digitising editor's picture pixels, and draws figures on
 * that picture. WhiteCanvasSize and FigureExtentImage size images from the screen, measured in
 * twips. RealToPixel turns a real point into a picture pixel using the view's zoom prate, its
 * centre and its bitmap size. Picture1_MouseMove maps the other way and stores MouseRealX/Y, which
 * showRealPosition prints. PictureRedraw2 shows the view, draws every figure of store in magenta
 * and the figure under input in cyan through drawParts and cross, then refreshes Picture1.
 */
#include "digitise/vector_in.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/numform.h"
#include "platform/app.h"

namespace tv {

namespace {

constexpr std::uint32_t kMagenta = 0xFF00FF;      // 255, 0, 255
constexpr std::uint32_t kDarkMagenta = 0x990099;  // 153, 0, 153
constexpr std::uint32_t kCyan = 0xFFFF00;         // 0, 255, 255
constexpr std::uint32_t kDarkCyan = 0xAAAA00;     // 0, 170, 170

// Clamps RoundHalfEvenInt's 64-bit result to int's range, so the narrowing cast never receives a
// value that int cannot hold.
int RoundInt(double v) {
    const std::int64_t r = RoundHalfEvenInt(v);
    return static_cast<int>(
        std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void WhiteCanvasSize(const Screen& s, int& width, int& height) {
    const float tx = static_cast<float>(s.twipsPerPixelX), ty = static_cast<float>(s.twipsPerPixelY);
    // Takes 70 % of the screen and converts it to pixels, then subtracts a fixed 241 × 106
    // allowance. For example, a 19200-twip width at 15 twips per pixel gives 19200 × 0.7 / 15 −
    // 241 = 896 − 241 = 655.
    width = RoundInt(s.width * 0.7 / static_cast<double>(tx) - 241);
    height = RoundInt(s.height * 0.7 / static_cast<double>(ty) - 106);
}

// Finds the bounding box of every node of d and widens each side by its range divided by sq. It
// then picks one cell size so the image fits 60 % of the screen, less the same allowances as
// WhiteCanvasSize.
void FigureExtentImage(const VectorData& d, const Screen& s, double& xfrom, double& xto, double& yfrom, double& yto,
                       int& width, int& height) {
    // The bounds start inverted at +inf and −inf, so the first node sets both of them.
    double minx = std::numeric_limits<double>::infinity(), maxx = -minx, miny = minx, maxy = -minx;
    for (int j = 1; j <= d.objn(); ++j) {
        for (double x : d.figureX(j)) {
            minx = std::min(minx, x);
            maxx = std::max(maxx, x);
        }
        for (double y : d.figureY(j)) {
            miny = std::min(miny, y);
            maxy = std::max(maxy, y);
        }
    }
    // With no nodes, min stays at +inf and max at −inf; the box then collapses to 0, 0.
    if (!(minx <= maxx)) minx = maxx = 0;
    if (!(miny <= maxy)) miny = maxy = 0;
    // sq is √objn, except that a single figure uses √2 instead of √1 = 1. For example, 4 figures
    // with x from 0 to 100 give a margin of 100 / 2, so xfrom is −50 and xto is 150.
    const double sq = d.objn() == 1 ? std::sqrt(2.0) : std::sqrt(static_cast<double>(d.objn()));
    xfrom = minx - (maxx - minx) / sq;
    xto = maxx + (maxx - minx) / sq;
    yfrom = miny - (maxy - miny) / sq;
    yto = maxy + (maxy - miny) / sq;
    // A zero range, from one node or none, would make cell 0 below and the width and height
    // divisions undefined; the fixed ±500 gives the box a size.
    if (xfrom == xto) {
        xfrom -= 500;
        xto += 500;
    }
    if (yfrom == yto) {
        yfrom -= 500;
        yto += 500;
    }
    const float tx = static_cast<float>(s.twipsPerPixelX), ty = static_cast<float>(s.twipsPerPixelY);
    const int w0 = RoundInt(s.width * 0.6 / static_cast<double>(tx) - 241);
    const int h0 = RoundInt(s.height * 0.6 / static_cast<double>(ty) - 106);
    // The smaller span per pixel wins, so that axis fills its target and the other axis may exceed
    // it. For example, an x range of 1000 over w0 500 and a y range of 1000 over h0 250 give cell
    // 2, so width 500 and height 500, which is past h0.
    const double cell = std::min((xto - xfrom) / w0, (yto - yfrom) / h0);
    width = RoundInt((xto - xfrom) / cell);
    height = RoundInt((yto - yfrom) / cell);
}

// Scales a real point onto the full bitmap, with bmppixelx/y pixels covering xfrom..xto. It shifts
// so that column CenterBmpPixelX − tmppixelx / prate / 2 lands on pixel 0, multiplies by prate,
// and flips y against tmppixely so a larger real y gives a smaller pixel row.
void VectorIn::RealToPixel(double rrX, double rrY, int& ppX, int& ppY) const {
    const double p = view.prate;
    ppX = RoundInt(
        p * ((rrX - xfrom) * view.bmppixelx() / (xto - xfrom) - (view.CenterBmpPixelX - view.tmppixelx / p / 2)));
    ppY = RoundInt(view.tmppixely - RoundHalfEven(p * ((rrY - yfrom) * view.bmppixely() / (yto - yfrom) -
                                                       (view.CenterBmpPixelY - view.tmppixely / p / 2))));
}

// Does nothing until ready. view.MouseMove sets MouseImageX/Y, which map linearly onto the real
// extent; for example, MouseImageX 250 of bmppixelx 1000 over 0..4000 gives 1000.
void VectorIn::Picture1_MouseMove(double x, double y) {
    if (!ready) return;
    view.MouseMove(x, y);
    MouseRealX = xfrom + (xto - xfrom) * view.MouseImageX / view.bmppixelx();
    MouseRealY = yfrom + (yto - yfrom) * view.MouseImageY / view.bmppixely();
    showRealPosition();
}

void VectorIn::showRealPosition() {
    Label23.setCaption(NumberTextSingle(static_cast<float>(MouseRealX)));
    Label24.setCaption(NumberTextSingle(static_cast<float>(MouseRealY)));
}

// Takes a real position directly, without the mouse mapping. The position is stored and shown
// before Picture1_Click runs, the same order PictureClickAt keeps by moving first.
void VectorIn::GpsFix(double xx, double yy) {
    MouseRealX = xx;
    MouseRealY = yy;
    showRealPosition();
    Picture1_Click();
}

void VectorIn::PictureClickAt(double x, double y) {
    Picture1_MouseMove(x, y);
    Picture1_Click();
}

// Draws two lines, each reaching d pixels either side of (x, y).
void VectorIn::cross(int x, int y, double d, std::uint32_t colour) {
    Picture1.line(RoundInt(x - d), y, RoundInt(x + d), y, colour);
    Picture1.line(x, RoundInt(y - d), x, RoundInt(y + d), colour);
}

// Draws parts of a figure: registered (magenta) or under input (cyan);
// `pending`: a new ring or branch is pending (every ring closed, no cross).
void VectorIn::drawParts(const std::vector<FigurePart>& parts, const std::string& type, bool registered, bool pending) {
    const std::uint32_t plain = registered ? kMagenta : kCyan;
    const std::uint32_t hole = registered ? kDarkMagenta : kDarkCyan;
    // The cross reaches a ninetieth of view.tmppixelx each way; for example, 900 gives 10 pixels.
    const double d = view.tmppixelx / 90.0;
    auto pixel = [&](const FigurePart& p, std::size_t k, int& x, int& y) { RealToPixel(p.x[k], p.y[k], x, y); };
    // Only areas and polygons are rings: their parts carry a role and close back to the first
    // node. Lines and trees stay open.
    const bool rings = type == "area" || type == "polygon";
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const FigurePart& p = parts[j];
        // The part being entered is only the last part of an unregistered figure with nothing
        // pending. It stays open, and its last node gets a cyan cross.
        const bool current = !registered && !pending && j + 1 == parts.size();
        std::uint32_t colour = plain;
        if (rings) {
            if (p.role == "in") colour = hole;
            else if (p.role != "out") return;  // a role no ring has: the drawing ends here
        }
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The test k + 1 < size draws nothing for a part with zero or one node, and never
        // underflows.
        for (std::size_t k = 0; k + 1 < p.x.size(); ++k) {
            pixel(p, k, x1, y1);
            pixel(p, k + 1, x2, y2);
            Picture1.line(x1, y1, x2, y2, colour);
        }
        // Draws the closing edge from the last node back to the first, for every ring except the
        // one still being entered.
        if (rings && !current && !p.x.empty()) {
            pixel(p, p.x.size() - 1, x1, y1);
            pixel(p, 0, x2, y2);
            Picture1.line(x1, y1, x2, y2, colour);
        }
        if (current && !p.x.empty()) {
            pixel(p, p.x.size() - 1, x1, y1);
            cross(x1, y1, d, kCyan);
        }
    }
}

// The view picture comes first, registered figures are drawn over it, the figure under input goes
// on top, and the refresh comes last.
void VectorIn::PictureRedraw2() {
    view.ShowViewPicture();
    const double d = view.tmppixelx / 90.0;
    for (int i = 1; i <= store.objn(); ++i) {
        const std::string type(store.objtype(i));
        if (type == "point") {
            int x = 0, y = 0;
            // A point figure is drawn as a cross at nodex/nodey(i, 1, 1).
            RealToPixel(store.nodex(i, 1, 1), store.nodey(i, 1, 1), x, y);
            cross(x, y, d, kMagenta);
        } else if (type == "area" || type == "polygon" || type == "line" || type == "tree") {
            drawParts(store.geometry(i), type, true, false);
        } else {
            WarningBox("図形のタイプが正しくありません");
            // erf is set but the loop continues, so each figure of a bad type warns on its own.
            erf = 1;
        }
    }
    // When StartFigure is 0 and input has parts, the input figure is drawn. With StartPart 1 it is
    // drawn as pending: every ring is closed, no cross is drawn, and only area and tree are
    // accepted.
    if (StartFigure == 0 && !input.parts.empty()) {
        const std::string& type = input.type;
        if (StartPart == 1) {
            if (type == "area" || type == "tree") {
                drawParts(input.parts, type, false, true);
            } else {
                WarningBox("図形のタイプが正しくありません");
                erf = 1;
            }
        } else if (type == "point") {
            int x = 0, y = 0;
            RealToPixel(input.parts[0].x[0], input.parts[0].y[0], x, y);
            cross(x, y, d, kCyan);
        } else if (type == "area" || type == "polygon" || type == "line" || type == "tree") {
            drawParts(input.parts, type, false, false);
        }
    }
    Picture1.refresh();
}

}  // namespace tv
