/*
 * Runs behind the attribute-shape windows. Each check turns box texts into column indexes or a
 * plan against a data set. Each write run produces a vector text file whose first lines are
 * "vector", the source comment with a suffix, and the variable names followed by coordinate
 * columns. Files open through OpenResult, which refuses a forbidden target first, and finish
 * through Written, which abandons the writer on any failure. The circle run checks every figure
 * before opening its file; ObjShiftRun writes nothing and moves the figures in place in the data
 * set it is given.
 */
#include "shapes/attribute_shapes.h"

#include <cmath>

#include "core/variables.h"
#include "core/missing_value.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// The texts of a record joined by commas; a text holding a comma or a
// double quote in its field form.
void Join(std::string& line, std::string_view text) {
    // A comma goes only between fields, so the first text starts the line.
    if (!line.empty()) line.push_back(',');
    AppendFieldText(line, text);
}

// Opens the result file; a file the window read or a work name is refused
// before anything is written.
std::string OpenResult(TextWriter& w, const std::string& output) {
    // The refusal's message is returned as it is, and the writer is opened only once the target
    // passes.
    if (RunStatus refused = OutputTargetCheck(output); !refused) return refused.message;
    if (!w.open(output)) return CannotWriteMessage(output);
    return {};
}

std::string Written(TextWriter& w, const std::string& output) {
    // An earlier write failure or a failed commit abandons the file and yields the cannot-write
    // message; an empty answer means the file was committed.
    if (w.failed() || !w.commit()) {
        w.abandon();
        return CannotWriteMessage(output);
    }
    return {};
}

// The value of an amount: 0 without a variable or for a missing value.
bool Amount(const VectorData& d, int j, int k, double& v) {
    // v starts at 0, so every true return without a parse leaves a zero amount. Column 0 is what
    // ShiftVariables records for an empty box.
    v = 0;
    if (k == 0) return true;
    std::string_view t = d.val(j, k);
    if (IsMissingValue(t)) return true;
    // A value that is present must parse strictly, or the caller stops with a not-a-number
    // message.
    return StrictNumber(t, v);
}

}  // namespace

// ---------------------------------------------------------------- circles

std::string Val2CircleCheck(const VectorData& d, const AttributeCircleJob& job, CirclePlan& plan) {
    // plan is reset first, so a refused check keeps no indexes from an earlier one.
    plan = CirclePlan{};
    // A zero index means the name was not found. The names are checked in the order x, y, radius,
    // and the first bad one is reported.
    plan.kx = AttributeIndex(d, job.x);
    if (plan.kx == 0) return "中心座標(x)の変数名が正しくありません";
    plan.ky = AttributeIndex(d, job.y);
    if (plan.ky == 0) return "中心座標(y)の変数名が正しくありません";
    plan.kr = AttributeIndex(d, job.r);
    if (plan.kr == 0) return "半径の変数名が正しくありません";
    plan.byAngle = job.byAngle;
    if (!job.byAngle) {
        // The chord must parse and be positive; !(l > 0) also refuses NaN.
        if (!StrictNumber(job.chord, plan.l) || !(plan.l > 0)) return "線分長が正しくありません";
    } else {
        double deg = 0;
        if (!StrictNumber(job.angle, deg)) return "線分の中心角が正しくありません";
        // Degrees become radians before the test, so zero, negative or NaN angles are refused
        // after the conversion.
        plan.a = deg / 180 * kPi9;
        if (!(plan.a > 0)) return "線分の中心角が正しくありません";
    }
    return {};
}

double CircleVertices(const CirclePlan& plan, double r) {
    // An answer of 0 means a point is written instead of a polygon; a radius that is not positive,
    // or NaN, gives 0.
    if (!(r > 0)) return 0;
    const double full = 2 * kPi9;
    if (plan.byAngle) {
        // The count is floor(2π/a)+1. For a = 200 degrees that is floor(1.8)+1 = 2, whose step is
        // wider than a third of the circle, so 0.
        const double n = std::floor(full / plan.a) + 1;
        return full / n > full / 3 ? 0 : n;
    }
    // A chord too long for the radius makes a point: r = 2 and l = 4 give 1.73 < 4, so 0.
    if (r * std::sqrt(3.0) / 2 < plan.l) return 0;
    const double h = plan.l / 2;
    // theta is the central angle of one chord: the half chord over the distance from the centre to
    // the chord's middle, doubled. For r = 10 and l = 1, theta is about 0.10004, so floor(62.81)+1
    // = 63 vertices.
    double theta = 2 * std::atan(h / std::sqrt(r * r - h * h));
    // Near the top of the double range r * r overflows: the same angle from
    // the ratio of chord and radius.
    if (!std::isfinite(r * r)) {
        const double q = h / r;
        theta = 2 * std::atan(q / std::sqrt(1 - q * q));
    }
    return std::floor(full / theta) + 1;
}

std::string Val2CircleRun(const VectorData& d, const CirclePlan& plan, const std::string& output,
                          const Feedback& progress) {
    const int objn = d.objn();
    // A figure with a null text in any of the three columns is skipped in both passes, so it is
    // neither checked nor written.
    auto missing = [&](int j) {
        return IsNullText(d.val(j, plan.kx)) || IsNullText(d.val(j, plan.ky)) || IsNullText(d.val(j, plan.kr));
    };
    auto number = [&](int j, int k, double& v) { return StrictNumber(d.val(j, k), v); };
    double widest = 0;
    {
        // This first pass runs before the file is opened, so any refused figure leaves nothing
        // written; widest records the largest vertex count for the header.
        ProgressTicker ticker(progress, "サイズチェック ", " %");
        for (int j = 1; j <= objn; ++j) {
            ticker.tick(Percent(j, objn));
            if (missing(j)) continue;
            double v = 0;
            // After this loop, v holds the radius, since kr is the last column parsed.
            for (int k : {plan.kx, plan.ky, plan.kr})
                if (!number(j, k, v)) return ValueNotNumberMessage(d, j, k);
            if (std::string fault = AttributeValueFault(d, j); !fault.empty()) return fault;
            const double vertices = CircleVertices(plan, v);
            // A point still counts as one vertex, so once any figure is kept the header has at
            // least xy1 and xy2.
            const double n = std::max(1.0, vertices);
            // Every vertex lies within |centre| + radius of the origin: a sum
            // beyond the double range would write vertices that no reader takes.
            double cx = 0, cy = 0;
            number(j, plan.kx, cx);
            number(j, plan.ky, cy);
            for (double c : {cx, cy})
                if (vertices > 0 && !std::isfinite(std::fabs(c) + v))
                    return FigureNotFiniteMessage({j, std::string(d.objname(j))}, "円の頂点座標",
                                                  NumberText(c) + " +" + NumberText(v), NotFiniteRemedy::Correct);
            if (n > kMaxCircleVertices)
                return "精度が細かすぎます：図形 " + std::string(d.objname(j)) + " の円の頂点数が" + NumberText(n) +
                       "になります（" + NumberText(kMaxCircleVertices) + "まで）";
            widest = std::max(widest, n);
        }
    }
    TextWriter w;
    // The file opens only after every figure has passed.
    if (std::string m = OpenResult(w, output); !m.empty()) return m;
    w.writeLine("vector");
    std::string line;
    AppendFieldText(line, d.comment + " 円形polygon");
    w.writeLine(line);
    line.clear();
    for (int k = 1; k <= d.valn() + 3 && k <= static_cast<int>(d.valnames().size()); ++k) Join(line, d.valname(k));
    // Two coordinate columns go in per vertex of the widest figure; a widest of 63 gives xy1 to
    // xy126.
    for (long long c = 1; c <= 2 * static_cast<long long>(widest); ++c) Join(line, "xy" + std::to_string(c));
    w.writeLine(line);
    ProgressTicker ticker(progress, "保存中 ", " %");
    for (int j = 1; j <= objn; ++j) {
        ticker.tick(Percent(j, objn));
        if (missing(j)) continue;
        double cx = 0, cy = 0, r = 0;
        number(j, plan.kx, cx);
        number(j, plan.ky, cy);
        number(j, plan.kr, r);
        const double n = CircleVertices(plan, r);
        line.clear();
        for (int k = 1; k <= d.valn(); ++k) Join(line, d.val(j, k));
        // A point copies the centre texts as they were read rather than reprinting the numbers.
        if (n == 0) {
            line += ",point,";
            AppendFieldText(line, d.objname(j));
            line += ",1,";
            AppendFieldText(line, d.val(j, plan.kx));
            line += ',';
            AppendFieldText(line, d.val(j, plan.ky));
        } else {
            line += ",polygon,";
            AppendFieldText(line, d.objname(j));
            line += ',';
            AppendNumberPrint(line, n);
            // Vertices start at angle 0 and step by 2π/n toward positive y; the first vertex is
            // not repeated at the end.
            const double s = 2 * kPi9 / n;
            for (double v = 1; v <= n; v += 1) {
                const double t = (v - 1) * s;
                line += ',';
                AppendNumberPrint(line, cx + r * std::cos(t));
                line += ',';
                AppendNumberPrint(line, cy + r * std::sin(t));
            }
        }
        w.writeLine(line);
    }
    return Written(w, output);
}

// ---------------------------------------------------------------- points

std::string Val2PointCheck(const VectorData& d, const std::string& x, const std::string& y, int& kx, int& ky) {
    kx = AttributeIndex(d, x);
    if (kx == 0) return "座標(x)の変数名が正しくありません";
    ky = AttributeIndex(d, y);
    if (ky == 0) return "座標(y)の変数名が正しくありません";
    return {};
}

std::string Val2PointRun(const VectorData& d, int kx, int ky, const std::string& output, const Feedback& progress) {
    TextWriter w;
    // This file opens before any figure is checked, and the figures are then checked one by one as
    // their lines are written.
    if (std::string m = OpenResult(w, output); !m.empty()) return m;
    w.writeLine("vector");
    std::string line;
    AppendFieldText(line, d.comment + " 属性値によるpoint");
    w.writeLine(line);
    line.clear();
    for (int k = 1; k <= d.valn() + 3 && k <= static_cast<int>(d.valnames().size()); ++k) Join(line, d.valname(k));
    line += ",xy1,xy2";
    w.writeLine(line);
    ProgressTicker ticker(progress, "保存中 ", " %");
    for (int j = 1; j <= d.objn(); ++j) {
        ticker.tick(Percent(j, d.objn()));
        // A null text in either coordinate column skips the figure.
        if (IsNullText(d.val(j, kx)) || IsNullText(d.val(j, ky))) continue;
        // A coordinate the reader refuses, or a value no tool reads as a
        // number, stops the run; the file is left as it was.
        std::string fault = CoordinateTextFault(d, j, kx);
        if (fault.empty()) fault = CoordinateTextFault(d, j, ky);
        if (fault.empty()) fault = AttributeValueFault(d, j);
        if (!fault.empty()) return fault;
        line.clear();
        for (int k = 1; k <= d.valn(); ++k) Join(line, d.val(j, k));
        line += ",point,";
        AppendFieldText(line, d.objname(j));
        line += ",1,";
        // Coordinates are copied as their texts, with a node count of 1 for each point.
        AppendFieldText(line, d.val(j, kx));
        line += ',';
        AppendFieldText(line, d.val(j, ky));
        w.writeLine(line);
    }
    return Written(w, output);
}

// ---------------------------------------------------------------- moves of single figures

RunStatus ShiftVariables(const VectorData& d, const ShiftJob& job, std::vector<int>& cols) {
    // cols ends as [cx, cy, angle] for a turn or [dx, dy] for a shift; ObjShiftRun reads a[0],
    // a[1] and a[2] in that order.
    cols.clear();
    // A box the run may go without: its variable, 0 when it is empty.
    auto optional = [&](const std::string& name, const VariableBox& box) {
        int k = 0;
        RunStatus s = OptionalVariable(d, name, box, k);
        cols.push_back(k);
        return s;
    };
    if (job.rotate) {
        // The angle makes the turn; the centre may stay at the origin.
        const VariableBox angleBox{"回転角の変数", "回転角（度，時計回り）をもつ変数名"};
        int angle = 0;
        // The angle box is required, and its refusal returns while cols is still empty.
        if (RunStatus s = NeededVariable(d, job.angle, angleBox, angle); !s) return s;
        if (RunStatus s = optional(job.cx, {"回転の中心座標（ｘ）の変数"}); !s) return s;
        if (RunStatus s = optional(job.cy, {"回転の中心座標（ｙ）の変数"}); !s) return s;
        // The angle goes last, after the two centre columns, so it lands in a[2].
        cols.push_back(angle);
        return RunStatus::Done();
    }
    // Either box makes a shift.
    if (job.dx.empty() && job.dy.empty())
        return RunStatus::Stop(
            ChooseVariableMessage("移動量の変数", "ｘ軸方向の移動量を持つ変数名」か「ｙ軸方向の移動量を持つ変数名"));
    if (RunStatus s = optional(job.dx, {"ｘ軸方向の移動量の変数"}); !s) return s;
    return optional(job.dy, {"ｙ軸方向の移動量の変数"});
}

std::string ObjShiftRun(VectorData& d, const ShiftJob& job, const Feedback& progress) {
    std::vector<int> cols;
    if (RunStatus s = ShiftVariables(d, job, cols); !s) return s.message;
    // Every amount is read first: a text that is not a number leaves every
    // figure where it is.
    std::vector<double> amounts(static_cast<std::size_t>(d.objn()) * cols.size());
    for (int j = 1; j <= d.objn(); ++j)
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (!Amount(d, j, cols[c], amounts[static_cast<std::size_t>(j - 1) * cols.size() + c]))
                return ValueNotNumberMessage(d, j, cols[c]);
    ProgressTicker ticker(progress, "", "%");
    for (int j = 1; j <= d.objn(); ++j) {
        ticker.tick(Percent(j, d.objn()));
        const double* a = amounts.data() + static_cast<std::size_t>(j - 1) * cols.size();
        double cs = 1, sn = 0;
        if (job.rotate) {
            // The angle is in degrees and becomes radians here; without a turn, cs = 1 and sn = 0
            // are left unused.
            const double theta = a[2] / 180 * kPi9;
            cs = std::cos(theta);
            sn = std::sin(theta);
        }
        // For each i from 1 to noden(j), the X and Y spans are changed in place, so the caller's
        // data set itself is moved.
        for (int i = 1; i <= d.noden(j); ++i) {
            auto xs = d.partX(j, i);
            auto ys = d.partY(j, i);
            for (std::size_t k = 0; k < xs.size(); ++k) {
                if (!job.rotate) {
                    xs[k] += a[0];
                    ys[k] += a[1];
                    continue;
                }
                // The turn is about (a[0], a[1]). With θ = 90°, an offset of (1, 0) becomes (0,
                // −1), a clockwise turn in a plane with y pointing up.
                const double ox = xs[k] - a[0], oy = ys[k] - a[1];
                xs[k] = a[0] + ox * cs + oy * sn;
                ys[k] = a[1] - ox * sn + oy * cs;
            }
        }
    }
    return {};
}

// ---------------------------------------------------------------- raster tiles

std::string RasterToTileRun(const RasterData& d, const std::vector<std::string>& names, TileLayout layout,
                            const std::string& output, const std::string& missvalue) {
    // No chosen variable stops the run before the file is opened.
    if (names.empty()) return "抽出する属性変数を選んでください";
    std::vector<int> vars;
    for (const std::string& n : names) {
        // Each name maps to its first raster variable. Zero means absent and stops the run before
        // anything is written.
        const int v = FirstRasterVariableIndex(d, n);
        if (v == 0) return "変数 " + n + " がラスタファイルにありません";
        vars.push_back(v);
    }
    TextWriter w;
    if (std::string m = OpenResult(w, output); !m.empty()) return m;
    std::string line;
    w.writeLine("vector");
    AppendFieldText(line, d.comment + "  tile_vector");
    w.writeLine(line);
    line.clear();
    std::vector<std::string> header;
    // The table takes one column per chosen name, and the list takes a name column and a value
    // column instead. Both then add the type, name, node count and four corner columns.
    if (layout == TileLayout::Table) header = names;
    else header = {"変数名$", "変数値"};
    for (const char* s : {"type$", "name$", "NodeNum", "x0", "y0", "x1", "y1", "x2", "y2", "x3", "y3"})
        header.push_back(s);
    for (const std::string& h : header) Join(line, OneLine(h));
    w.writeLine(line);
    // Cell width and height; for example, an x range of 0 to 100 over 50 pixels gives dx = 2.
    const double dx = (d.xto - d.xfrom) / d.pixelx(), dy = (d.yto - d.yfrom) / d.pixely();
    auto value = [&](std::string& out, std::string_view v) {
        // A value equal to missvalue writes an empty field. Every value is followed by a comma, so
        // "polygon," follows directly.
        if (v != missvalue) AppendFieldText(out, v);
        out.push_back(',');
    };
    // A cell written into a numeric column (in the list layout "変数値", which
    // holds every variable) that stands for a number that is not finite.
    auto refused = [&](int v, int row, int column) {
        const std::string_view t = d.val(v, row, column);
        const bool numeric = layout == TileLayout::List || !IsTextVariable(d.valname(v));
        return numeric && NonFiniteNumberText(t) ? CellNotFiniteMessage(v, d.valname(v), row, column, t)
                                                 : std::string();
    };
    std::string geometry;
    for (int j = 1; j <= d.pixelx(); ++j) {
        // Column j covers x0 to x1, and row k covers y0 to y1, both counted from the raster's
        // start coordinates in steps of dx and dy.
        const double x0 = d.xfrom + dx * (j - 1), x1 = d.xfrom + dx * j;
        for (int k = 1; k <= d.pixely(); ++k) {
            const double y0 = d.yfrom + dy * (k - 1), y1 = d.yfrom + dy * k;
            geometry.clear();
            // Each tile is a four-node polygon: (x0,y0), (x0,y1), (x1,y1), (x1,y0).
            AppendNumberPrint(geometry, 4);
            for (double c : {x0, y0, x0, y1, x1, y1, x1, y0}) {
                geometry.push_back(',');
                AppendNumberPrint(geometry, c);
            }
            // Tiles are named column_row, as 3_5 for j = 3, k = 5; list rows add the variable's
            // position among the names, as 3_5_2.
            const std::string cell = std::to_string(j) + "_" + std::to_string(k);
            // Every chosen cell of the tile is checked before any of its lines is written; val
            // takes the row k before the column j.
            for (int v : vars)
                if (std::string m = refused(v, k, j); !m.empty()) return m;
            if (layout == TileLayout::Table) {
                line.clear();
                for (int v : vars) value(line, d.val(v, k, j));
                line += "polygon,";
                line += cell;
                line += ',';
                line += geometry;
                w.writeLine(line);
                continue;
            }
            // The list layout writes one line per chosen variable for the same tile, repeating the
            // geometry each time.
            for (std::size_t i = 0; i < vars.size(); ++i) {
                line.clear();
                value(line, d.valname(vars[i]));
                value(line, d.val(vars[i], k, j));
                line += "polygon,";
                line += cell + "_" + std::to_string(i + 1);
                line += ',';
                line += geometry;
                w.writeLine(line);
            }
        }
    }
    return Written(w, output);
}

}  // namespace tv
