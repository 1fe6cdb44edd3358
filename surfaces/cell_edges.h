// Lines along raster cell edges: the cells of one variable split into two
// classes, every cell edge between the classes numbered, and those edges
// linked into chains (from frame to frame) and closed rings. Isolines and
// value-class polygons (surfaces/contour_run.h) are built on this.
//
// Grid: columns c = 1..pixelx west to east, rows r = 1..pixely south to north;
// grid line k lies at x_k = xfrom + k dx, y_k = yfrom + k dy. The class grid
// B(r, c) spans r = 0..pixely + 1, c = 0..pixelx + 1 with a frame of class 0.
// V(r, c) is the west side of cell (r, c), H(r, c) its south side; an edge is
// a boundary when the classes on its two sides differ. Boundary edges are
// numbered 1, 2, ... column by column (c outer, r inner), V before H.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/feedback.h"

namespace tv {

struct EdgePoint {
    double x = 0, y = 0;
};

// The grid of the cells.
struct CellGeometry {
    int pixelx = 0, pixely = 0;
    double xfrom = 0, yfrom = 0, dx = 1, dy = 1;
    double x(int k) const { return xfrom + k * dx; }
    double y(int k) const { return yfrom + k * dy; }
};

// Direction of travel: up or down along a V edge, right or left along an H
// edge.
enum class Travel : std::uint8_t { Up, Down, Right, Left };

struct EdgeStep {
    Travel dir = Travel::Up;
    int r = 0, c = 0;
    bool vertical() const { return dir == Travel::Up || dir == Travel::Down; }
};

// One record of the record table: an edge of a chain (its number is the
// edge's number) or the start record of a chain that begins on the frame.
// pred 0: none; -1 while a ring is still open. succ 0: none.
struct EdgeRecord {
    int pred = 0, succ = 0;
    EdgePoint first, second;
};

class CellEdges {
public:
    // `feedback` takes the yields of the build and of the traces over these
    // edges.
    explicit CellEdges(const CellGeometry& g, const Feedback& feedback = {});

    const CellGeometry& geometry() const { return g_; }
    const Feedback& feedback() const { return feedback_; }

    // Sets the class of every cell: cls[(r - 1) * pixelx + (c - 1)] is 0 or
    // 1. The frame stays 0. Then numbers the boundary edges and clears the
    // visited flags and the record table (one record per boundary edge).
    void build(const std::vector<std::uint8_t>& cls);
    // The same as build() for classes given column by column: uniform(c) is
    // the class (0 or 1) shared by every cell of column c, or -1 when they
    // differ; only then column(c, out) sets out[r - 1] for r = 1..pixely. A
    // column that has no boundary edge, and did not change since the last
    // build, costs no pass over its cells.
    void buildByColumn(const std::function<int(int)>& uniform, const std::function<void(int, std::uint8_t*)>& column);
    int edgeCount() const { return edges_; }
    // False when column c (1..pixelx + 1) surely has no boundary edge: none
    // at all, or with `inner` none but the frame edges south and north.
    bool mayHaveEdges(int c, bool inner) const {
        const std::uint8_t k = columnEdges_[static_cast<std::size_t>(c)];
        return k == kMixed || (!inner && k == kFrameEdges);
    }

    int B(int r, int c) const { return cls_[idx(r, c)]; }
    // Boundary test and number (0 for none) of the edge a step runs along;
    // indices outside the grid are no boundary.
    bool boundary(const EdgeStep& s) const { return number(s) != 0; }
    int number(const EdgeStep& s) const;
    bool visited(const EdgeStep& s) const { return visited_[static_cast<std::size_t>(number(s))] != 0; }
    void markVisited(const EdgeStep& s) { visited_[static_cast<std::size_t>(number(s))] = 1; }

    // The vertex at which the edge ends in its direction of travel, and the
    // midpoint of the edge.
    EdgePoint endVertex(const EdgeStep& s) const;
    EdgePoint midpoint(const EdgeStep& s) const;
    // The vertex at which a step up along V or right along H begins.
    EdgePoint startVertex(const EdgeStep& s) const;

    // The edge that continues the trace at the end vertex: the one boundary
    // edge among left, straight on and right, or at a saddle (all three) the
    // one toward the class-1 cell of the current edge. False when the vertex
    // has no single continuation (a trace cannot go on).
    bool next(const EdgeStep& s, EdgeStep& out) const;

    // The record table: index = record number (0 unused); edges first, start
    // records appended.
    std::vector<EdgeRecord> rec;

private:
    std::size_t idx(int r, int c) const {
        return static_cast<std::size_t>(c) * static_cast<std::size_t>(h_) + static_cast<std::size_t>(r);
    }
    bool inside(int r, int c) const { return r >= 0 && r <= g_.pixely + 1 && c >= 0 && c <= g_.pixelx + 1; }

    CellGeometry g_;
    Feedback feedback_;
    int h_ = 0;                      // rows of the class grid (pixely + 2)
    std::vector<std::uint8_t> cls_;  // column by column
    std::vector<std::int32_t> numV_, numH_;
    std::vector<std::uint8_t> visited_;  // by edge number
    // Per column 0..pixelx + 1: what the class grid holds (0 or 1 in every
    // cell, or kMixed) and what the edge numbers hold (kNoEdges: all 0,
    // kFrameEdges: only the south and north frame edges, else kMixed).
    static constexpr std::uint8_t kMixed = 2, kNoEdges = 0, kFrameEdges = 1;
    std::vector<std::uint8_t> columnClass_, columnEdges_;
    void numberColumn(int c, int& n);
    void finishBuild(int n);
    int edges_ = 0;
};

// Traces the isolines of the class grid of e (the class-1 cells lie below
// the value): first the chains from frame to frame, then the closed loops.
// With cutting, every point after a turn lies on an edge's midpoint.
// chains gets the first record of every chain in the order found; the
// records are in e.rec. The frame edges are never traced.
void TraceIsolines(CellEdges& e, bool cutCorners, std::vector<int>& chains);

// One ring of a value class.
struct ClassRing {
    int first = 0;           // its first record (an edge number)
    EdgeStep start;          // its start edge (up along V, or right along H)
    EdgePoint test;          // centre of the cell beside the start edge outside the class
    int startSide = 0;       // class of the cell east (south) of the start edge
    double area = 0;         // signed sum: positive for a clockwise ring
    bool out = false;        // an outer ring ("out") or a hole ("in")
    int owner = 0;           // for a hole: the ring (1-based) whose hole it is, 0 for none
    std::vector<int> holes;  // for an outer ring: its holes (1-based), in ring order
};

// Traces every ring of the class grid of e (frame edges included), gives each
// its role by its orientation and each hole its owner: the innermost ring
// around its test point, found through the first boundary west of its start
// edge along its row.
std::vector<ClassRing> TraceClassRings(CellEdges& e, bool cutCorners);

// The nodes of a ring or chain: the second points of its records from the
// first record along the successors (a chain of a frame start: see
// IsolineNodes).
void RingNodes(const CellEdges& e, int first, std::vector<double>& x, std::vector<double>& y);
// The nodes of an isoline chain: the first point of its first record, then the
// second point of each record up to the one whose successor is 0 or the first.
void IsolineNodes(const CellEdges& e, int first, std::vector<double>& x, std::vector<double>& y);

// The owners of the holes by testing every hole's test point against every
// other ring's nodes (polygonhit), the last containing ring in ring order
// winning. The plain form of the nesting, for comparison with
// TraceClassRings; false when a ring test fails.
bool NestHolesByRingTests(const CellEdges& e, const std::vector<ClassRing>& rings, std::vector<int>& owners);

}  // namespace tv
