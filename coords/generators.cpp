#include "coords/generators.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <system_error>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/pi.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Values between two yields of a run.
constexpr std::int64_t kYieldEvery = 1024;

// Opens the file a generator writes: a work name or a file the window read
// is refused before anything is written.
RunStatus OpenOutput(TextWriter& w, const std::string& path) {
    if (RunStatus refused = OutputTargetCheck(path); !refused) return refused;
    if (!w.open(path)) return RunStatus::Stop(CannotWriteMessage(path));
    return RunStatus::Done();
}

RunStatus Finish(TextWriter& w, const std::string& path) {
    if (w.failed() || !w.commit()) {
        w.abandon();
        return RunStatus::Stop(CannotWriteMessage(path));
    }
    return RunStatus::Done();
}

void PointHeader(TextWriter& w, const GridJob& job) {
    w.writeLine("vector");
    w.writeLine(FieldText(job.comment));
    w.writeLine(job.name + ",type$,objname$,NodeNum,x,y");
}

// value ",point," name ",1," x "," y
void PointRecord(std::string& line, const ValueDrawer& values, const UniformFn& uniform, std::int64_t counter, double x,
                 double y) {
    line.clear();
    values.appendDraw(line, uniform);
    line += ",point,";
    line += std::to_string(counter);
    line += "p,1,";
    AppendNumberPrint(line, x);
    line += ',';
    AppendNumberPrint(line, y);
}

std::string PercentOf(double v) { return NumberText(RoundHalfEven(v)) + " %"; }

// The refusal of an axis from..to whose positions are not all finite
// numbers. `end` is the position the writer computes farthest from `from`
// (the positions grow with their index one way, so every other lies between
// from and it) and `step` the spacing the readers take; huge extents make
// them overflow.
std::string AxisFault(bool y, double from, double to, double step, double end) {
    if (std::isfinite(step) && std::isfinite(end)) return {};
    return BoxPairMessage(y ? "Ｙ軸 から" : "Ｘ軸 から", from, y ? "Ｙ軸 まで" : "Ｘ軸 まで", to,
                          "座標が数値になりません（範囲が大きすぎます）");
}

enum class GridKind { Cells, Lattice, Polygons, Random };

// The refusal of a job whose comment would not read back or whose positions
// would not all be finite numbers, as
// each writer computes them: the cells of a raster (their size), the lattice
// points (from + (n - 1) dx), the polygon corners (from + (n - 1) dx + dx)
// and the random points (from + u (to - from), u below 1).
std::string GridFault(const GridJob& job, GridKind kind) {
    auto axis = [kind](bool y, double from, double to, std::int64_t count) {
        const double n = static_cast<double>(count);
        const double width = to - from;
        switch (kind) {
            case GridKind::Cells: return AxisFault(y, from, to, width / n, width / n);
            case GridKind::Lattice: {
                const double step = width / (n - 1);
                return AxisFault(y, from, to, step, from + (n - 1) * step);
            }
            case GridKind::Polygons: {
                const double step = width / n;
                return AxisFault(y, from, to, step, from + (n - 1) * step + step);
            }
            case GridKind::Random: return AxisFault(y, from, to, width, from + width);
        }
        return std::string();
    };
    if (std::string m = GeneratedTextFault(job.commentBox, job.comment); !m.empty()) return m;
    if (std::string m = axis(false, job.x0, job.x1, job.nx); !m.empty()) return m;
    if (kind == GridKind::Random) return axis(true, job.y0, job.y1, 1);
    return axis(true, job.y0, job.y1, job.ny);
}

// Bytes of a row held before they go to the file.
constexpr std::size_t kRowPiece = 1 << 16;

// A message when a file of at least `least` bytes cannot fit into the free
// space of the folder that is to hold path; empty when it can or the free
// space is unknown.
std::string BeyondFreeSpace(const std::string& path, double least) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(std::filesystem::path(path), ec).parent_path();
    if (ec) return {};
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec || space.available == static_cast<std::uintmax_t>(-1)) return {};
    const double free = static_cast<double>(space.available);
    if (least <= free) return {};
    return "ファイルが大きすぎて書き出せません：少なくとも" + NumberText(least) + " バイトになり，空き" +
           NumberText(free) + " バイトに収まりません";
}

}  // namespace

RunStatus WriteGeneratedRaster(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                               const std::string& path, const Feedback& feedback) {
    if (std::string m = GridFault(job, GridKind::Cells); !m.empty()) return RunStatus::Stop(std::move(m));
    const double nx = static_cast<double>(job.nx), ny = static_cast<double>(job.ny);
    if (std::string m = BeyondFreeSpace(path, ny * (2 * (nx - 1) + 2)); !m.empty()) return RunStatus::Stop(m);
    TextWriter w;
    if (RunStatus opened = OpenOutput(w, path); !opened) return opened;
    w.writeLine("raster");
    w.writeLine(FieldText(job.comment));
    w.writeLine("variables, 1");
    w.writeLine(job.xLine);
    w.writeLine(job.yLine);
    w.writeLine(job.name);
    std::string line;
    std::int64_t count = 0;
    for (std::int64_t r = job.ny; r >= 1; --r) {
        feedback(PercentOf(static_cast<double>(r) / static_cast<double>(job.ny) * 100));
        line.clear();
        for (std::int64_t c = 1; c <= job.nx; ++c) {
            if (++count % kYieldEvery == 0) feedback.yield();
            if (c > 1) line += ", ";
            values.appendDraw(line, uniform);
            if (line.size() >= kRowPiece) {
                // Whole values only, so a piece never splits a character.
                w.write(line);
                line.clear();
                if (w.failed()) break;
            }
        }
        w.writeLine(line);
        if (w.failed()) break;
    }
    return Finish(w, path);
}

RunStatus WritePointGrid(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                         const std::string& path, const Feedback& feedback) {
    if (std::string m = GridFault(job, GridKind::Lattice); !m.empty()) return RunStatus::Stop(std::move(m));
    TextWriter w;
    if (RunStatus opened = OpenOutput(w, path); !opened) return opened;
    PointHeader(w, job);
    const double dx = (job.x1 - job.x0) / static_cast<double>(job.nx - 1);
    const double dy = (job.y1 - job.y0) / static_cast<double>(job.ny - 1);
    std::string line;
    std::int64_t counter = 0;
    for (std::int64_t j = 0; j < job.nx && !w.failed(); ++j) {
        feedback(PercentOf(static_cast<double>(j) / static_cast<double>(job.nx) * 100));
        for (std::int64_t k = 0; k < job.ny; ++k) {
            if (++counter % kYieldEvery == 0) feedback.yield();
            PointRecord(line, values, uniform, counter, job.x0 + static_cast<double>(j) * dx,
                        job.y0 + static_cast<double>(k) * dy);
            w.writeLine(line);
        }
    }
    return Finish(w, path);
}

RunStatus WriteRandomPoints(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                            const std::string& path, const Feedback& feedback) {
    if (std::string m = GridFault(job, GridKind::Random); !m.empty()) return RunStatus::Stop(std::move(m));
    TextWriter w;
    if (RunStatus opened = OpenOutput(w, path); !opened) return opened;
    PointHeader(w, job);
    std::string line;
    const double n = static_cast<double>(job.nx);
    int shown = -1;
    for (std::int64_t i = 1; i <= job.nx && !w.failed(); ++i) {
        const int pct = static_cast<int>(RoundHalfEven(100 - (static_cast<double>(i) / n * 100)));
        if (pct != shown) {
            feedback(NumberText(pct) + " %");
            shown = pct;
        } else if (i % kYieldEvery == 0) {
            feedback.yield();
        }
        const double u1 = uniform();
        const double u2 = uniform();
        PointRecord(line, values, uniform, i, job.x0 + u1 * (job.x1 - job.x0), job.y0 + u2 * (job.y1 - job.y0));
        w.writeLine(line);
    }
    return Finish(w, path);
}

RunStatus WriteGridPolygons(const GridJob& job, const std::function<std::string()>& value, const std::string& path,
                            const Feedback& feedback) {
    if (std::string m = GridFault(job, GridKind::Polygons); !m.empty()) return RunStatus::Stop(std::move(m));
    TextWriter w;
    if (RunStatus opened = OpenOutput(w, path); !opened) return opened;
    w.writeLine("vector");
    w.writeLine(FieldText(job.comment));
    w.writeLine(job.name + ",type$,objname$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4");
    const double dx = (job.x1 - job.x0) / static_cast<double>(job.nx);
    const double dy = (job.y1 - job.y0) / static_cast<double>(job.ny);
    std::string line;
    std::int64_t counter = 0;
    for (std::int64_t i = job.ny; i >= 1 && !w.failed(); --i) {
        const double y0 = job.y0 + static_cast<double>(i - 1) * dy;
        for (std::int64_t j = 1; j <= job.nx; ++j) {
            const double x0 = job.x0 + static_cast<double>(j - 1) * dx;
            ++counter;
            // The value is read anew for each polygon: a text the variable
            // cannot hold stops the run, and the file is not written.
            const std::string v = value();
            if (std::string m = GeneratedValueFault(job.name, v); !m.empty()) {
                w.abandon();
                return RunStatus::Stop(std::move(m));
            }
            line = FieldText(v);
            line += ",polygon,g";
            line += std::to_string(counter);
            line += ",4,";
            const double xy[8] = {x0, y0, x0, y0 + dy, x0 + dx, y0 + dy, x0 + dx, y0};
            for (int q = 0; q < 8; ++q) {
                if (q) line += ',';
                AppendNumberPrint(line, xy[q]);
            }
            w.writeLine(line);
            if (counter % kYieldEvery == 0) feedback.yield();
        }
        feedback(NumberText(100 - Int(static_cast<double>(i) / static_cast<double>(job.ny) * 100)) + " %");
    }
    return Finish(w, path);
}

// ---------------------------------------------------------------- circle

namespace {

bool Refuse(std::string* why, std::string message) {
    if (why) *why = std::move(message);
    return false;
}

bool Finish(double r, double sides, CircleDivision& d, std::string* why) {
    if (sides > static_cast<double>(kMaxCircleSides))
        return Refuse(why, "分割数が" + NumberText(sides) + " になり，多すぎます（" +
                               NumberText(static_cast<double>(kMaxCircleSides)) +
                               " まで）．線分の中心角か線分長を大きくしてください");
    const double g = kCircleTwoPi / sides;
    if (!(sides >= 1) || !(g > 0 && g < kPi9 / 2))
        return Refuse(why, "分割数が少なすぎます（5 以上）．線分の中心角か線分長を小さくしてください");
    d.sides = static_cast<std::int64_t>(sides);
    d.angle = g;
    d.chord = r * (2 * std::sin(g / 2));  // 2 r sin(g / 2), without 2 r overflowing
    return true;
}

}  // namespace

bool DivideByAngle(double r, double degrees, CircleDivision& d, std::string* why) {
    const double a = degrees / 180 * kPi9;
    if (!(r > 0)) return Refuse(why, "半径は0より大きい値を指定してください");
    if (!(a > 0)) return Refuse(why, "線分の中心角は0より大きい値を指定してください");
    return Finish(r, Int(kCircleTwoPi / a) + 1, d, why);
}

bool DivideByChord(double r, double h, CircleDivision& d, std::string* why) {
    if (!(r > 0)) return Refuse(why, "半径は0より大きい値を指定してください");
    if (!(h > 0 && h < r)) return Refuse(why, "線分長は0より大きく半径より小さい値を指定してください");
    // r² overflows above about 1E+154 and vanishes below about 1E-154; the
    // angle is then taken from the ratio of the half chord to the radius.
    const double r2 = r * r;
    double alpha = 0;
    if (std::isfinite(r2) && r2 >= std::numeric_limits<double>::min()) {
        alpha = 2 * std::atan((h / 2) / std::sqrt(r2 - (h / 2) * (h / 2)));
    } else {
        const double q = (h / 2) / r;
        alpha = 2 * std::atan(q / std::sqrt(1 - q * q));
    }
    return Finish(r, Int(kCircleTwoPi / alpha) + 1, d, why);
}

std::string CircleFault(const CircleJob& job) {
    if (std::string m = GeneratedValueFault(job.name, job.value); !m.empty()) return m;
    if (std::string m = GeneratedTextFault("図形名", job.figure); !m.empty()) return m;
    if (std::string m = GeneratedTextFault("コメント", job.comment); !m.empty()) return m;
    // The vertices lie within the radius of the centre along each axis.
    for (const auto& [c, box] : {std::pair{job.cx, "中心 Ｘ座標"}, std::pair{job.cy, "中心 Ｙ座標"}})
        if (!std::isfinite(c + job.r) || !std::isfinite(c - job.r))
            return BoxPairMessage(box, c, "半径", job.r, "座標が数値になりません（値が大きすぎます）");
    return {};
}

RunStatus WriteCircle(const CircleJob& job, const std::string& path) {
    if (std::string m = CircleFault(job); !m.empty()) return RunStatus::Stop(std::move(m));
    TextWriter w;
    if (RunStatus opened = OpenOutput(w, path); !opened) return opened;
    w.writeLine("vector");
    w.writeLine(FieldText(job.comment));
    const std::int64_t n = job.division.sides;
    const double g = job.division.angle;
    std::string line = job.name + ",type$,objname$,NodeNum";
    const std::int64_t pairs = job.lines ? 2 : n;
    for (std::int64_t k = 1; k <= pairs; ++k) {
        line += ",x" + std::to_string(k);
        line += ",y" + std::to_string(k);
    }
    w.writeLine(line);
    auto vertex = [&](std::int64_t k, double& x, double& y) {
        const double t = static_cast<double>(k - 1) * g;
        x = job.cx + job.r * std::cos(t);
        y = job.cy + job.r * std::sin(t);
    };
    double x = 0, y = 0;
    if (!job.lines) {
        line = FieldText(job.value) + ",polygon," + FieldText(job.figure) + ",";
        AppendNumberPrint(line, static_cast<double>(n));
        for (std::int64_t k = 1; k <= n; ++k) {
            vertex(k, x, y);
            line += ',';
            AppendNumberPrint(line, x);
            line += ',';
            AppendNumberPrint(line, y);
        }
        w.writeLine(line);
    } else {
        const std::string value = FieldText(job.value);
        for (std::int64_t t = 1; t <= n && !w.failed(); ++t) {
            vertex(t, x, y);
            line = value + ",line,";
            AppendFieldText(line, job.figure + "-" + std::to_string(t));
            line += ',';
            AppendNumberPrint(line, 2);
            for (int rep = 0; rep < 2; ++rep) {
                line += ',';
                AppendNumberPrint(line, x);
                line += ',';
                AppendNumberPrint(line, y);
            }
            w.writeLine(line);
        }
    }
    return Finish(w, path);
}

}  // namespace tv
