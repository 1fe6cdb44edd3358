// Point values into raster cells: the chosen attributes of a point file become
// new variables of a raster. Cells without a point stay missing, take the
// value of the nearest point, or are interpolated by minimum curvature
// (surfaces/min_curvature.h).
//
// Everything here works on data sets and never touches a control. A failure
// comes back as the message the window shows; the raster is then only partly
// filled and must not be written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/missing_value.h"
#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// Where the fill procedures report: the run's percentage and the two status
// lines of the window.
struct FillProgress {
    Feedback run;     // " 12 %"
    Feedback status;  // "代入中　変数名 a", "変数：a　解像度： ..."
    Feedback detail;  // "移動量比： ...　２次微分： ..."
};

// The point of one figure with a value of one attribute.
struct ValuedPoint {
    double x = 0, y = 0;
    int figure = 0;  // its figure number in the point file
};

// "変数名が不正です　" and the name.
std::string BadNameMessage(const std::string& name);

// The refusal of a raster whose extent is 0 (or not a number) in x or y: its
// cells have no size. Empty when the raster has an extent.
std::string CheckRasterExtent(const RasterData& r);

// The "point" figures whose value of attribute k is not missing, in file
// order.
std::vector<ValuedPoint> ValuedPoints(const VectorData& points, int k);

// For a numeric attribute (name without "$"): the message that names the
// first figure whose value is neither missing nor a number; empty when every
// value of a "point" figure reads as a number.
std::string CheckNumericValues(const VectorData& points, int k);

// The cells of a point: columns and rows of the cell rule. In replace mode
// the single cell Int(ex), Int(ey); in mean mode a point on a border between
// columns (or rows) counts on both sides. Only cells on the grid are given.
struct CellIndex {
    int c = 0, r = 0;
};
int PointCells(const RasterData& grid, double x, double y, bool meanMode, CellIndex out[4]);

enum class FillKind { Missing, Nearest, Curvature };

struct PointFillSettings {
    // The chosen names, in the order chosen; the k-th fills variable
    // firstNew + k - 1 of the raster.
    std::vector<std::string> names;
    int firstNew = 1;
    FillKind kind = FillKind::Curvature;
    // Several points in one cell: the later one replaces the earlier (text
    // variables always do).
    bool replace = false;
};

// Cells with points take their value (mean or replace mode); every other cell
// of the new variables stays "null".
std::string Kesson(const VectorData& points, RasterData& raster, const PointFillSettings& s, const FillProgress& p);

// Kesson, then every cell still "null" takes the value text of the nearest
// point with a value (smallest squared distance from the cell centre, the
// earlier point on a tie, points outside the raster included).
std::string NearestPoint(const VectorData& points, RasterData& raster, const PointFillSettings& s,
                         const FillProgress& p);

// Nearest-point search over a fixed set of points: a k-d tree that gives the
// answer of the plain loop over all points (the smallest squared distance
// (qx - x)^2 + (qy - y)^2 computed in that order, the lowest index among
// equal distances).
class NearestIndex {
public:
    NearestIndex(std::vector<double> x, std::vector<double> y);
    // Index (0-based, in the given order) of the nearest point; -1 when there
    // are none.
    int nearest(double qx, double qy) const;
    // The same by comparing every point (the reference of the tests).
    int nearestPlain(double qx, double qy) const;
    std::size_t size() const { return x_.size(); }

private:
    struct Node {
        double x0, y0, x1, y1;  // box of its points
        int begin, end;         // its points in order_
        int left, right;        // children, -1 for a leaf
    };
    int build(int begin, int end, int depth);
    void search(int node, double qx, double qy, double& best, int& bestIndex) const;

    std::vector<double> x_, y_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
    mutable int hint_ = -1;  // the last answer: a first bound for a nearby query
};

}  // namespace tv
