// The work of the four-corner map converter, without controls: the corners
// of a map sheet (image position and longitude/latitude), the corner list
// "tmpPointList.txt" in this converter's layout, the corner set-up (edge
// lengths, proposed division counts, projected corners, extents, output grid
// and proposed cell size) and the run, which samples the image between the
// four corners into a raster of "red", "green" and "blue" or into a vector
// file of coloured points.
//
// Image and ground are tied by the four corners only: a sample's image
// position and its longitude and latitude are both interpolated bilinearly
// between the corners (u across from the left edge, v up from the bottom
// edge), and the longitude and latitude are then projected.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/coord_systems.h"
#include "core/projection.h"
#include "core/raster_data.h"
#include "core/text_cells.h"
#include "core/run_status.h"
#include "core/rgb_image.h"
#include "core/feedback.h"
#include "platform/textfile.h"

namespace tv {

// Entries of the corner tables.
inline constexpr int kCornerTableSize = 100;

// 1 "左下", 2 "左上", 3 "右上", 4 "右下"; entries after the fourth take the
// fourth's name. Corner 5 is not a corner: "完了" marks that all four are in.
std::string CornerName(int n);
inline constexpr const char* kCornersDone = "完了";

struct Corner {
    double pixelX = 0, pixelY = 0;  // image position: x to the right, y up from the bottom row
    double lon = 0, lat = 0;        // decimal degrees
};

// Corners 1 (lower left), 2 (upper left), 3 (upper right), 4 (lower right).
using CornerSet = std::array<Corner, 4>;

// Decimal degrees from a degree, minute and second box, each a number as a
// whole (the window fills an empty box with "0" first), added by
// DecimalDegrees (core/degrees.h): the sign of the degrees holds for the
// minutes and seconds, as in every latitude/longitude entry of the system.
// A box that holds no number ("－140", "nan", "") and parts whose signs
// contradict (DegreesSignsContradict) are refused with a message naming the
// box by `what` (the corner and "経度" or "緯度"), `v` unchanged.
RunStatus DegreesFromTexts(const std::string& what, const std::string& degrees, const std::string& minutes,
                           const std::string& seconds, double& v);

// The list line of corner n: "左下:  139.5,  35.25" (longitude first).
std::string CornerListLine(int n, const Corner& c);

// ----------------------------------------------------------------- corner list

// The number of the corner being entered and the registered corners
// (CornerNo - 1 of them, at most kCornerTableSize).
struct CornerList {
    int CornerNo = 1;
    std::vector<Corner> corners;
};

// Writes "CornerNo" and one record "x,y,longitude,latitude" per corner,
// replacing `path` whole; false when it cannot be written.
bool WriteCornerList(const std::string& path, const CornerList& list);

// Reads a corner list into `out`. Refuses, with `out` unchanged, a missing or
// unreadable file, a first record that is not a whole number from 1 to
// kCornerTableSize + 1, fewer records than it announces and fields that are
// not numbers. Records after the announced ones are not read.
RunStatus ReadCornerList(const std::string& path, CornerList& out);

// ----------------------------------------------------------------- set-up

enum CornerEdge { EdgeBottom = 0, EdgeTop = 1, EdgeLeft = 2, EdgeRight = 3 };

// The four edges of the corner quadrilateral in the units of the points:
// bottom = distance of corners 1 and 4, top = 2 and 3, left = 1 and 2, right
// = the difference of the y of corners 3 and 4 alone.
std::array<double, 4> EdgeLengths(const std::array<double, 4>& x, const std::array<double, 4>& y);
std::array<double, 4> EdgePixelLengths(const CornerSet& c);

// The proposed division counts of the point grid, about one point per image
// pixel: Int((bottom + top) / 2) across and Int((right + left) / 2) up, in
// the plain form.
void DivisionProposal(const std::array<double, 4>& edgePixels, std::string& across, std::string& up);

// The mean of the four corners' longitudes (MeanLongitude): the reference of
// the automatic UTM zone.
double MeanCornerLongitude(const CornerSet& c);

// The output grid of the raster mode and the cell sizes.
struct CornerGrid {
    double ExtentX = 0, ExtentY = 0;  // largest minus smallest projected corner x (y), metres
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;
    int pixelx = 0, pixely = 0;
    double CellSize = 0;       // the cell size in effect
    double SampleRefSize = 0;  // the cell size in effect before the latest change
};

// What the set-up computes after the origin is known.
struct CornerProjection : RunStatus {
    std::array<double, 4> cornerX{}, cornerY{};  // CornerXY, metres
    std::array<double, 4> EdgeMetres{};
    CornerGrid grid;        // extents always; the rest when gridDone
    bool gridDone = false;  // the grid and the cell size are set: the run may start
};

// The set-up from projected corners: extents, edges in metres, grid and
// proposed cell size as ProjectCorners tells.
CornerProjection GridFromCorners(const std::array<double, 4>& x, const std::array<double, 4>& y,
                                 const std::array<double, 4>& edgePixels);

// The refusal of the first corner beyond the projection's reach about
// `origin` (ProjectionReachMessage naming it "左下", "左上", ...); where the
// automatic zone gives the meridian used from these corners
// (AutoZoneGivesSameOrigin with MeanCornerLongitude), the westmost and
// eastmost corners (ProjectionSpanMessage). Empty when all four lie within
// it.
std::string CornersBeyondReach(const CornerSet& c, const ProjectionOrigin& origin, Ellipsoid ellipsoid);

// Projects the corners about `origin`, measures the extents and the edges in
// metres, and, unless an edge of the image quadrilateral is 0 pixels long
// ("コントロールポイントに問題があります"), sets the grid: s the mean ground
// size of an image pixel over the four edges, pixelx = round(ExtentX / s)
// and pixely = round(ExtentY / s) (halves to even) over the projected
// extents, and the proposed cell size (ExtentX + ExtentY) / pixelx / 2. A
// grid without columns or rows is refused with a message.
CornerProjection ProjectCorners(const CornerSet& c, const std::array<double, 4>& edgePixels,
                                const ProjectionOrigin& origin, Ellipsoid ellipsoid);

// A new cell size for the grid (the cell-size box left): the extents stay,
// pixelx = round(ExtentX / size), xto = xfrom + pixelx × size, y likewise;
// SampleRefSize is kept. A size that is not a positive number, or one that
// leaves no column or row, is refused with a message and `grid` unchanged.
RunStatus ApplyCellSize(CornerGrid& grid, const std::string& sizeText);

// ----------------------------------------------------------------- run

// The sampling of one run: copies of the corners and of the projection
// taken when the run starts.
struct CornerSampling {
    CornerSet corners;
    ProjectionOrigin origin;
    Ellipsoid ellipsoid = Ellipsoid::Bessel;
};

// The origin of a run from the settings window's boxes: "座標系の原点を指定して
// ください" for an empty box, "前のフォームであらかじめ座標系の原点を指定しておいて
// ください" for latitude and longitude both 0, a message for a box that is not
// a number; UTM scale for latitude 0.
RunStatus RunOrigin(const std::string& latText, const std::string& lonText, ProjectionOrigin& origin);

// The cells of a raster run, with one more column and row than the grid
// (samples beyond the last corner point are kept there and then dropped).
class CornerCells {
public:
    CornerCells(int pixelx, int pixely);
    int pixelx() const { return px_; }
    int pixely() const { return py_; }
    // A sample at cell (c, r), 1..pixelx + 1, 1..pixely + 1.
    void add(int c, int r, const std::uint8_t* rgb) {
        Cell& k = cells_[at(c, r)];
        k.sum[0] += rgb[0];
        k.sum[1] += rgb[1];
        k.sum[2] += rgb[2];
        ++k.count;
    }
    // The sums of the cells of the grid become their means.
    void average();
    // One pass in place over the inner columns (outer loop) and rows: an
    // empty cell with five or more filled neighbours takes their mean.
    void fillGaps();
    bool filled(int c, int r) const { return cells_[at(c, r)].count >= 1; }
    double value(int channel, int c, int r) const { return cells_[at(c, r)].sum[channel]; }
    // The raster file of the grid: "red", "green" and "blue", rows from the
    // north, each value in the number text followed by ",", an empty cell
    // "null,". Feedback "RasterWrite n %" per row. False when a write failed.
    bool write(TextWriter& w, const std::string& comment, const CornerGrid& g, const Feedback& progress) const;

private:
    struct Cell {
        double sum[3];
        std::int64_t count;
    };
    // Column by column: the samples of one step across climb a column, and
    // the gap filling walks the columns.
    std::size_t at(int c, int r) const {
        return static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(py_ + 1) + static_cast<std::size_t>(r - 1);
    }
    int px_, py_;
    // Zeroed pages from the system: no clearing pass over a large grid.
    std::vector<Cell, detail::ZeroedAllocator<Cell>> cells_;
};

// One point record of the point mode: the colour, ", point,", the number,
// ", 1,", x, ",", y, every number in the print form.
void AppendPointRecord(std::string& out, const std::uint8_t* rgb, long long number, double x, double y);

struct CornerRasterSettings {
    CornerSampling sampling;
    std::array<double, 4> edgePixels{};
    CornerGrid grid;       // the window's grid before the run
    std::string cellSize;  // the cell-size box
    std::string comment;   // "BMP file " and the image's name
};

struct CornerRasterResult : RunStatus {
    CornerGrid grid;  // the window keeps it for later runs
    int SamplesAcross = 0, SamplesUp = 0;
};

// The raster mode: SampleRefSize := the cell size before the run, CellSize
// := the box; the grid over the extents at that size; N1 and N2 samples
// scaled by SampleRefSize / CellSize from the longer pixel edges; each
// sample's colour summed into the cell whose lower-left corner point lies
// within half a cell of it; means; one gap-filling pass (a cell of the
// inner columns and rows with no sample takes the mean of its filled
// neighbours when at least five of the eight are filled, counting cells
// filled earlier in the pass). `out` gets "red", "green" and "blue".
// Samples whose nearest image pixel lies outside the image are skipped.
// The raster file is written to `path` (beside it and renamed). Feedback
// " 12.3 %" before each step across. `grid` of the result is what the window
// keeps once the run has ended well.
CornerRasterResult FourCornerRaster(const RgbImage& image, const CornerRasterSettings& settings,
                                    const std::string& path, const Feedback& progress = Feedback());

struct CornerPointSettings {
    CornerSampling sampling;
    std::string across, up;  // the division boxes
    std::string comment;
};

// The point mode: N1 × N2 samples (the division boxes rounded, halves to
// even), each written as a point of its colour named by its running number,
// in sampling order, into the vector file `path` (written beside and
// renamed). Samples outside the image are skipped (their numbers are not
// reused). Feedback " 12 %" before each step across.
RunStatus FourCornerPoints(const RgbImage& image, const CornerPointSettings& settings, const std::string& path,
                           const Feedback& progress = Feedback());

// The division count of a division box: a positive number rounded (halves
// to even) to at least 1; false for an empty box, a text that is not a
// number or a count below 1.
bool DivisionCount(const std::string& text, int& n);

}  // namespace tv
