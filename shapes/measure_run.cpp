/*
 * Computes the ticked geometric measures of every figure of a data set and appends them as new
 * attribute variables. MeasureNames fixes the column names and their order. AddFigureMeasures
 * walks the figures and writes each measure as text into a table held aside, one row per figure,
 * with every cell preset to the missing value. Only after the last figure does it add the
 * variables to d and copy the table in, so a stop request or an inside-test fault leaves d without
 * any new variable. NotAVectorFileMessage chooses the refusal text for a file that is not a vector
 * file.
 */
#include "shapes/measure_run.h"

#include <cmath>
#include <filesystem>

#include "core/file_common.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/text_cells.h"
#include "shapes/figure_measures.h"

namespace tv {

// The order of these pushes is the order in which AddFigureMeasures puts a figure's values, so the
// two must change together or values land under the wrong names. Area and inscribe alone give four
// columns: Area, Inscribe, Ix, Iy.
std::vector<std::string> MeasureNames(const MeasureChoice& c) {
    std::vector<std::string> n;
    if (c.area) n.push_back("Area");
    if (c.perimeter) n.push_back("Perimeter");
    if (c.chord) n.insert(n.end(), {"Width", "Height"});
    if (c.inscribe) n.insert(n.end(), {"Inscribe", "Ix", "Iy"});
    if (c.circum) n.insert(n.end(), {"Circum", "Cx", "Cy"});
    if (c.formIndex) n.push_back("FormIndex");
    if (c.extents) n.insert(n.end(), {"MaxX", "MinX", "MaxY", "MinY", "MidX", "MidY"});
    if (c.centre) n.insert(n.end(), {"CenterX", "CenterY"});
    return n;
}

std::string NotAVectorFileMessage(const std::string& path, const std::string& name) {
    std::error_code ec;
    // Only a file whose size is read without error and is zero gets the empty-file text; a file
    // whose size cannot be read falls to the type text.
    if (std::filesystem::file_size(path, ec) == 0 && !ec) return "ファイルが空です：" + name;
    return "ファイルのタイプがvectorではありません";
}

MeasureResult AddFigureMeasures(VectorData& d, const MeasureChoice& c, const std::string& missvalue,
                                const Feedback& progress) {
    MeasureResult result;
    const std::vector<std::string> names = MeasureNames(c);
    const std::size_t count = names.size();
    // The new values are computed aside and stored once every figure has
    // its measures.
    TextCells values;
    // Figure j's n-th measure sits at (j - 1) * count + n; with four columns, figure 3 fills cells
    // 8 to 11.
    values.resize(static_cast<std::size_t>(d.objn()) * count);
    for (std::size_t i = 0; i < values.size(); ++i) values.set(i, missvalue);
    ProgressTicker ticker(progress, "", "%");
    for (int j = 1; j <= d.objn(); ++j) {
        ticker.tick(Percent(j, d.objn()));
        // The window closed: d stays as it was.
        if (progress.stopRequested()) {
            result.ok = false;
            return result;
        }
        const FigureView f = FigureOf(d, j);
        const bool areal = f.type == "polygon" || f.type == "area";
        const bool point = f.type == "point";
        const FigureBox box = BoxOf(f);
        const double area = FigureArea(f, box);
        const double perimeter = FigurePerimeter(f);
        const std::size_t row = static_cast<std::size_t>(j - 1) * count;
        std::size_t k = 0;
        // Each ticked measure must move k by its full column count, through put or skip, so that
        // the next measure starts in its own column.
        auto put = [&](double v) { values.set(row + k++, NumberText(v)); };
        auto skip = [&](std::size_t n) { k += n; };
        // Returning this result leaves the loop before any variable is added to d.
        auto fail = [&](GeoFault g) {
            result.ok = false;
            // The vertical run's message stands alone (its ring is in the dump
            // file); the others name the figure.
            result.message = GeoFaultStop(g).message;
            if (g != GeoFault::VerticalRun)
                result.message += "：" + std::string(f.type) + " " + std::string(d.objname(j));
            return result;
        };
        if (c.area) put(area);
        if (c.perimeter) put(perimeter);
        if (c.chord) {
            const Chord ch = LongestChord(f);
            put(ch.width);
            put(ch.height);
        }
        if (c.inscribe) {
            Circle in;
            // Only a polygon or area is searched; any other figure keeps in.found false and its
            // three cells missing.
            if (areal) {
                if (GeoFault g = InscribedCircle(f, box, in); Failed(g)) return fail(g);
            }
            // A figure too thin for any sample to fall inside keeps the
            // three values missing.
            if (in.found) {
                put(in.r);
                put(in.x);
                put(in.y);
            } else {
                skip(3);
            }
        }
        if (c.circum) {
            const Circle out = EnclosingCircle(f, box);
            if (out.found) {
                put(out.r);
                put(out.x);
                put(out.y);
            } else {
                skip(3);
            }
        }
        // The index is the perimeter over twice the root of area times kPi7; the guard keeps the
        // root and the division away from a zero or negative area.
        if (c.formIndex) {
            // No index for an area that is not above 0.
            if (areal && area > 0) put(perimeter / 2 / std::sqrt(area * kPi7));
            else skip(1);
        }
        if (c.extents) {
            put(box.maxx);
            put(box.minx);
            put(box.maxy);
            put(box.miny);
            put((box.maxx + box.minx) / 2);
            put((box.maxy + box.miny) / 2);
        }
        if (c.centre) {
            Centre g;
            // A point's centre is the first node of its first part; a point with no node keeps
            // both cells missing.
            if (point) {
                g.found = !f.parts.empty() && !f.parts[0].x.empty();
                if (g.found) {
                    g.x = f.parts[0].x[0];
                    g.y = f.parts[0].y[0];
                }
            } else if (areal) {
                if (GeoFault fault = GridCentre(f, box, g); Failed(fault)) return fail(fault);
            } else {
                g = LineCentre(f);
            }
            if (g.found) {
                put(g.x);
                put(g.y);
            } else {
                skip(2);
            }
        }
    }
    // addVariable gives the column of each new variable, which is then filled from the table for
    // every figure; reaching this loop means every figure passed.
    for (std::size_t n = 0; n < count; ++n) {
        const int col = d.addVariable(names[n], missvalue);
        for (int j = 1; j <= d.objn(); ++j) d.setVal(j, col, values.get(static_cast<std::size_t>(j - 1) * count + n));
    }
    return result;
}

}  // namespace tv
