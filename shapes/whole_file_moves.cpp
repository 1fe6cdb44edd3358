/*
 * Turns the typed boxes of a whole-file move into numbers and applies them. MoveBoxMissing and
 * ReadMove check the boxes and parse them into MoveParams, and MoveComment describes the move.
 * MovePoint is the one point transform: MoveVector applies it to every node, and MoveRaster
 * applies it to the raster's corners. ReadMove must run first, since it is the only place that
 * sets theta.
 */
#include "shapes/whole_file_moves.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "core/figure_copies.h"
#include "core/category.h"
#include "core/file_common.h"
#include "core/numform.h"

namespace tv {

// Checks only the boxes the chosen move uses and names the first empty one; a turn checks the
// angle before the centre, while ReadMove reads the centre first.
std::string MoveBoxMissing(const MoveJob& job) {
    struct Box {
        const std::string& text;
        const char* what;
    };
    auto first = [](std::initializer_list<Box> boxes) -> std::string {
        for (const Box& b : boxes)
            if (b.text.empty()) return std::string(b.what) + "に数値を入れてください";
        return {};
    };
    switch (job.kind) {
        case MoveKind::Shift: return first({{job.dx, "原点の位置（ｘ）"}, {job.dy, "原点の位置（ｙ）"}});
        case MoveKind::Rotate:
            return first({{job.angle, "角度"}, {job.cx, "回転の中心（ｘ）"}, {job.cy, "回転の中心（ｙ）"}});
        case MoveKind::Scale: return first({{job.unit, "倍率"}});
    }
    return {};
}

std::string ReadMove(const MoveJob& job, MoveParams& p) {
    // Resetting first means a field the chosen move doesn't read keeps its default (unit 1,
    // offsets 0), not a value from an earlier call.
    p = MoveParams{};
    p.kind = job.kind;
    auto read = [](const std::string& text, double& v, const char* what) -> std::string {
        if (StrictNumber(text, v)) return {};
        return std::string(what) + "が半角の数値ではありません";
    };
    std::string m;
    switch (job.kind) {
        case MoveKind::Shift:
            if (!(m = read(job.dx, p.dx, "原点の位置（ｘ）")).empty()) return m;
            return read(job.dy, p.dy, "原点の位置（ｙ）");
        case MoveKind::Rotate:
            if (!(m = read(job.cx, p.cx, "回転の中心（ｘ）")).empty()) return m;
            if (!(m = read(job.cy, p.cy, "回転の中心（ｙ）")).empty()) return m;
            if (!(m = read(job.angle, p.angle, "角度")).empty()) return m;
            // Degrees to radians, e.g. 90 gives pi/2; angleText keeps the typed text so the
            // comment shows the angle as entered.
            p.theta = p.angle / 180 * kPi;
            p.angleText = job.angle;
            return {};
        case MoveKind::Scale: return read(job.unit, p.unit, "倍率");
    }
    return {};
}

std::string MoveComment(const MoveParams& p) {
    switch (p.kind) {
        case MoveKind::Shift: return "　移動　ｘ" + NumberText(p.dx) + "　ｙ" + NumberText(p.dy);
        case MoveKind::Rotate:
            return "　回転 " + p.angleText + "度　中心ｘ" + NumberText(p.cx) + "　ｙ" + NumberText(p.cy);
        // The factor shown is the reciprocal of unit, because points are divided by it: unit 1000
        // shows 0.001.
        case MoveKind::Scale: return "　倍率" + NumberText(1 / p.unit);
    }
    return {};
}

void MovePoint(const MoveParams& p, double& x, double& y) {
    switch (p.kind) {
        case MoveKind::Shift:
            x += p.dx;
            y += p.dy;
            return;
        case MoveKind::Rotate: {
            const double c = std::cos(p.theta), s = std::sin(p.theta);
            const double ox = x - p.cx, oy = y - p.cy;
            // A clockwise turn by theta about the centre: with theta 90° and centre (0,0), the
            // point (1,0) goes to (0,-1).
            x = p.cx + ox * c + oy * s;
            y = p.cy - ox * s + oy * c;
            return;
        }
        case MoveKind::Scale:
            // Divides by the old length of one new unit: unit 1000 turns x 5000 into 5.
            x /= p.unit;
            y /= p.unit;
            return;
    }
}

void MoveVector(VectorData& d, const MoveParams& p, const Feedback& progress) {
    ProgressTicker ticker(progress, "", "%");
    for (int j = 1; j <= d.objn(); ++j) {
        ticker.tick(Percent(j, d.objn()));
        for (int i = 1; i <= d.noden(j); ++i) {
            auto xs = d.partX(j, i);
            auto ys = d.partY(j, i);
            for (std::size_t k = 0; k < xs.size(); ++k) MovePoint(p, xs[k], ys[k]);
        }
    }
}

std::string MoveRaster(RasterData& d, const MoveParams& p) {
    if (p.kind != MoveKind::Rotate) {
        // A shift or unit change maps only the two extent corners; the grid size and the values
        // stay as they are.
        double x0 = d.xfrom, y0 = d.yfrom, x1 = d.xto, y1 = d.yto;
        MovePoint(p, x0, y0);
        MovePoint(p, x1, y1);
        d.xfrom = x0;
        d.yfrom = y0;
        d.xto = x1;
        d.yto = y1;
        return {};
    }
    double maxx = -1e300, maxy = -1e300, minx = 1e300, miny = 1e300;
    const double corners[4][2] = {{d.xfrom, d.yfrom}, {d.xfrom, d.yto}, {d.xto, d.yto}, {d.xto, d.yfrom}};
    for (const auto& c : corners) {
        double x = c[0], y = c[1];
        MovePoint(p, x, y);
        if (x > maxx) maxx = x;
        if (x < minx) minx = x;
        if (y > maxy) maxy = y;
        if (y < miny) miny = y;
    }
    const double wx = (d.xto - d.xfrom) / d.pixelx();
    const double wy = (d.yto - d.yfrom) / d.pixely();
    // New cells are square with the smaller old side: an extent of 100 by 50 over 10 by 10 cells
    // gives wx 10 and wy 5, so c is 5.
    const double c = wx <= wy ? wx : wy;
    if (!(c > 0) || !std::isfinite(c)) return "ラスタのセルの大きさが０か不正です．範囲（x, y）を確かめてください";
    const double nx = Int((maxx - minx) / c) + 1, ny = Int((maxy - miny) / c) + 1;
    // The size check runs before anything is built, so a refused turn leaves d untouched.
    const double cells = nx * ny * d.valn();
    if (!(nx <= std::numeric_limits<int>::max() && ny <= std::numeric_limits<int>::max()) ||
        !FitsInMemory(8.0 * cells + static_cast<double>(d.memoryBytes())))
        return "回転後のラスタが大きすぎます（" + NumberText(nx) + " ×" + NumberText(ny) + "セル）．作成できません";
    const int pixelx = static_cast<int>(nx), pixely = static_cast<int>(ny);
    RasterData out;
    RasterSize size;
    size.valn = d.valn();
    size.pixelx = pixelx;
    size.pixely = pixely;
    size.xfrom = minx;
    // The new extent grows from minx and miny in whole cells, so its far edge can lie up to one
    // cell beyond the turned corners.
    size.xto = minx + pixelx * c;
    size.yfrom = miny;
    size.yto = miny + pixely * c;
    out.dimension(size);
    out.filetype = d.filetype;
    out.comment = d.comment;
    for (int v = 1; v <= d.valn(); ++v) out.setValname(v, d.valname(v));
    const double cs = std::cos(p.theta), sn = std::sin(p.theta);
    for (int j = 1; j <= pixelx; ++j) {
        const double xc = minx + j * c - c / 2;
        for (int k = 1; k <= pixely; ++k) {
            const double yc = miny + k * c - c / 2;
            // Each new cell centre is turned back by the inverse of MovePoint to find the old cell
            // it falls in; old column 1 and row 1 start at xfrom and yfrom.
            const double xs = p.cx + (xc - p.cx) * cs - (yc - p.cy) * sn;
            const double ys = p.cy + (xc - p.cx) * sn + (yc - p.cy) * cs;
            const double col = Int((xs - d.xfrom) / wx) + 1, row = Int((ys - d.yfrom) / wy) + 1;
            const bool in = col >= 1 && col <= d.pixelx() && row >= 1 && row <= d.pixely();
            for (int v = 1; v <= d.valn(); ++v)
                out.setVal(v, k, j, in ? d.val(v, static_cast<int>(row), static_cast<int>(col)) : "null");
        }
    }
    d = std::move(out);
    return {};
}

}  // namespace tv
