// The geometry kernel: point in ring, point in figure, point-to-polyline and
// point-to-figure distances, and the distance between two figures.
//
// Conventions every caller relies on:
//  - all comparisons are exact, without a tolerance;
//  - a point on a ring's outline counts as inside the ring (with the one
//    exception told at polygonhit);
//  - a point is inside an areal figure when areahit gives exactly 1;
//  - kNoDistance (1e300) stands for "no distance found"; 0 for touching,
//    crossing or containment.
//
// A routine that meets a figure it cannot judge returns a GeoFault instead of
// a result; the caller abandons its operation (restores its buttons and
// writes nothing further) and gives back GeoFaultStop(fault), whose message
// the window shows. The kernel shows nothing, writes nothing and never
// yields: the loops that call it yield through their own Feedback.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

inline constexpr double kNoDistance = 1e300;

enum class [[nodiscard]] GeoFault{
    None = 0,
    // Two consecutive vertical edges met in a ring test (a ring of fewer than
    // three distinct vertices, or one standing on a vertical line). The test
    // keeps the ring (LastVerticalRun) for the dump file that GeoFaultStop
    // writes.
    VerticalRun,
    // A part role other than "out" or "in" where an areal figure needs one.
    UnknownRole,
    // An areal figure without parts, or whose parts hold no nodes.
    NoParts,
    // A figure type other than "point", "line", "tree", "polygon", "area".
    UnknownType,
};

inline bool Failed(GeoFault f) { return f != GeoFault::None; }

// The message of a fault ("" for None).
std::string GeoFaultText(GeoFault f);

// The merged ring of the last vertical-run fault met on this thread, as the
// failed test used it.
struct FaultRing {
    std::vector<double> x, y;
};
const FaultRing& LastVerticalRun();

// The dump file of a ring whose test failed, replaced whole.
inline constexpr const char* kVerticalRunDump = "垂直の辺が連続Error.csv";
// Writes `ring` as kVerticalRunDump ("cnode&," and the count, "node,x,y",
// then one line per vertex); false when it cannot be written.
bool WriteVerticalRunDump(const FaultRing& ring);

// What a run gives back when it abandons on fault f: stopped with
// GeoFaultText(f), after the dump file of a vertical run's ring is written.
RunStatus GeoFaultStop(GeoFault f);

// ------------------------------------------------------------ point in ring

// Point in ring: hit = 1 when (x, y) is inside the ring or on its outline,
// 0 outside. The ring is vertices polygonx[0..cnode-1], polygony[0..cnode-1];
// the edge from the last vertex back to the first is implied.
//
// The test first merges runs of vertical edges, working on the arrays given:
// on return cnode and the first cnode entries hold the merged ring; entries
// beyond it keep what they held. Callers pass a working copy. A cnode above
// the arrays' size is taken as their size. Merging never leaves fewer than
// two vertices: a ring standing on one vertical line becomes its two ends,
// and a point on that line off the ring then fails (VerticalRun), as a
// one-vertex ring does for a point on its vertical line.
//
// A point exactly on a vertex where a vertical edge starts (in ring order),
// while the outline runs on in the same x direction before and after that
// edge, is decided by the upward-ray parity alone, so it may count as
// outside: (1, 0) of the staircase (0,0) (1,0) (1,1) (2,1) (2,2) (0,2) does.
//
GeoFault polygonhit(int& hit, double x, double y, int& cnode, std::span<double> polygonx, std::span<double> polygony);

// A ring prepared once for many point tests: its vertical runs merged and,
// for a large ring, its edges indexed by x, so a test reads only the edges
// that span the point's x. Results (faults included) are those of
// polygonhit on a fresh copy of the ring.
class PreparedRing {
public:
    PreparedRing() = default;
    PreparedRing(std::span<const double> x, std::span<const double> y);

    GeoFault test(double x, double y, int& hit) const;
    // True when (x, y) lies exactly on an edge of the merged ring (the
    // closing edge included). Never fails.
    bool onOutline(double x, double y) const;
    // The merged ring (for the fault's dump file and tests).
    int count() const { return static_cast<int>(x_.size()); }
    const std::vector<double>& mergedX() const { return x_; }
    const std::vector<double>& mergedY() const { return y_; }
    // True when a vertical edge of the merged ring has a vertical neighbour,
    // so that some points fail.
    bool fragile() const { return fragile_; }

private:
    GeoFault scan(double x, double y, int& hit) const;
    GeoFault indexed(double x, double y, int& hit) const;

    std::vector<double> x_, y_;
    double minx_ = 0, maxx_ = 0;
    bool fragile_ = false;
    // Edge index by x: bucket b holds the edges whose x range meets it.
    int buckets_ = 0;
    double bucketScale_ = 0;
    std::vector<int> bucketStart_;
    std::vector<int> bucketEdges_;
};

// ------------------------------------------------------------ figures

// One part of a figure as the geometry routines read it.
struct PartView {
    std::string_view role;  // mergin
    std::span<const double> x, y;
};

// The parts of one figure, in record order.
struct FigureView {
    std::string_view type;  // objtype
    std::vector<PartView> parts;
};

// An areal figure ("polygon", "area") prepared for many point tests: areahit
// without redoing the nesting analysis of its rings on every call.
class AreaFigure {
public:
    explicit AreaFigure(const FigureView& f);
    ~AreaFigure();
    AreaFigure(AreaFigure&&) noexcept;
    AreaFigure& operator=(AreaFigure&&) noexcept;

    // Signed count of areahit: the base from the outermost ring's role ("out"
    // 0, "in" 1), then +1 for each "out" ring and -1 for each "in" ring that
    // contains the point. Exactly 1 is inside.
    GeoFault hit(double x, double y, int& hitall) const;
    // dist_point_polygon: 0 when hit gives exactly 1, otherwise the distance
    // to the nearest ring (holes included).
    GeoFault distance(double x, double y, double& ddd) const;
    // The distance from (x, y) to the nearest ring (holes included) whether
    // the point is inside or not: the smallest dist_point_line over every
    // ring closed by its first node. Lowers ddd when smaller.
    void ringDistance(double x, double y, double& ddd) const;
    // True when no point test can fail and the outermost ring is "out": then
    // points may be tested in any order, and a point outside the extent of
    // the rings is outside the figure.
    bool settled() const;

private:
    friend class PreparedFigure;
    struct Impl;
    std::unique_ptr<Impl> p_;
};

// A figure prepared for dist_f1f2: its kind, nodes and segments, indexed
// when it is large, and its rings when it is areal. Build one per figure when
// a caller measures one figure against many.
class PreparedFigure {
public:
    explicit PreparedFigure(const FigureView& f);
    ~PreparedFigure();
    PreparedFigure(PreparedFigure&&) noexcept;
    PreparedFigure& operator=(PreparedFigure&&) noexcept;

    struct Impl;
    const Impl& impl() const { return *p_; }

private:
    std::unique_ptr<Impl> p_;
};

// ------------------------------------------------------------ distances

// Distance from (x, y) to the polyline of cnode points (segments from point i
// to point i+1; no closing segment): the smallest of the distances to its
// vertices and to the feet of perpendiculars that fall on a segment. 1e300
// for cnode 0 or less.
void dist_point_line(double& ddd, double x, double y, int cnode, std::span<const double> polygonx,
                     std::span<const double> polygony);

// Point in figure j2 of a data set (the signed count; exactly 1 is inside).
GeoFault areahit(int& hitall, int j2, double x, double y, const VectorData& d);
// Distance from (x, y) to figure j of a data set: 0 inside, otherwise the
// distance to its nearest ring, holes included.
GeoFault dist_point_polygon(double& ddd, int j, double x, double y, const VectorData& d);
// Minimum distance between figure j1 of d1 and figure j2 of d2 (any pair of
// types); 0 when they cross, touch or one holds a node of the other.
GeoFault dist_f1f2(double& dist, int j1, int j2, const VectorData& d1, const VectorData& d2);

// The same routines on figure views and prepared figures.
FigureView FigureOf(const VectorData& d, int j);
GeoFault areahit(int& hitall, const FigureView& f, double x, double y);
GeoFault dist_point_polygon(double& ddd, const FigureView& f, double x, double y);
GeoFault dist_f1f2(double& dist, const FigureView& f1, const FigureView& f2);
GeoFault dist_f1f2(double& dist, const PreparedFigure& f1, const PreparedFigure& f2);

}  // namespace tv
