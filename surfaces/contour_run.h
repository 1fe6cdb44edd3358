// The runs of the contour window over a raster data set: isolines (one
// two-point line per edge, or one line per chain) or value-class polygons for
// every entry of the value list, written as a new vector file.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/feedback.h"
#include "surfaces/cell_edges.h"
#include "surfaces/contour_values.h"

namespace tv {

enum class ContourKind { Segments, Polylines, Areas };

struct ContourSettings {
    ContourKind kind = ContourKind::Segments;
    bool cutCorners = true;
    std::vector<ContourEntry> entries;
};

// The values of variable v as numbers, row by row from the south
// ((r - 1) * pixelx + c - 1); NaN for a missing cell ("null" or empty). A cell
// that holds anything else gives the message that names it.
std::string CellValues(const RasterData& r, int v, std::vector<double>& out);

// The class grid of one entry: isolines take the cells below the value,
// classes the cells within the bounds; missing cells are never in it.
void IsolineClasses(const std::vector<double>& values, const ContourEntry& e, std::vector<std::uint8_t>& cls);
void AreaClasses(const std::vector<double>& values, const ContourEntry& e, std::vector<std::uint8_t>& cls);

CellGeometry GeometryOf(const RasterData& r);

// Receives the figure lines of a run in order (without the line end).
class FigureLines {
public:
    virtual ~FigureLines() = default;
    virtual void line(const std::string& text) = 0;
};

struct ContourCounts {
    long long figures = 0;
    int maxline = 3;
};

// Appends the figures of one entry; the counts carry the run's figure
// number and longest line from entry to entry.
void IsolineFigures(CellEdges& edges, const ContourEntry& e, ContourKind kind, bool cutCorners, FigureLines& out,
                    ContourCounts& counts);
void AreaFigures(CellEdges& edges, const ContourEntry& e, bool cutCorners, FigureLines& out, ContourCounts& counts);

struct ContourResult {
    // The message to show; empty after a written file.
    std::string message;
    // True when nothing was made (the run is then reported as stopped).
    bool nothing = false;
    ContourCounts counts;
};

// The whole run: every entry, then the output file (replaced only once it is
// complete). Feedback: the isoline label text per entry; a stop it asks for
// (the window closed) ends the run before the next entry, nothing made and
// nothing told.
ContourResult ContourRun(const RasterData& r, int v, const ContourSettings& s, const std::string& outPath,
                         const Feedback& progress);

}  // namespace tv
