// Geometric measures of one figure: area, perimeter, extents, the longest
// chord between two nodes and the extent across it, and three searches over a
// grid of 1000 x 1000 samples laid over the figure's box (the largest
// inscribed circle, the smallest enclosing circle, the centre of an areal
// figure).
//
// Sample (l, m), l and m from 1 to 1000, lies at
//   x = hx * (l - 0.5) + MinX,  y = hy * (m - 0.5) + MinY,
// hx and hy being a thousandth of the box's width and height. Every search
// keeps the first best sample in the order l ascending, then m ascending.
//
// Two forms of each estimator: the plain loops (Plain...), which are the
// definition, and the fast ones used by the window, which take the chord and
// the enclosing circle from the convex hull, prune the grid searches by
// bounds and test the samples of a column by one scanline. Both give the same
// doubles; the tests hold them to each other.
#pragma once

#include "core/pi.h"
#include "core/geometry.h"

namespace tv {

inline constexpr int kGridSide = 1000;

struct FigureBox {
    double maxx = -1e300, minx = 1e300, maxy = -1e300, miny = 1e300;
};
// Largest and smallest x and y over all nodes of all parts.
FigureBox BoxOf(const FigureView& f);

struct Chord {
    double width = 0;                       // the longest distance between two nodes
    double height = 0;                      // the extent across it
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // its first and second node
};

struct Circle {
    bool found = false;
    double r = 0, x = 0, y = 0;
};

struct Centre {
    bool found = false;
    double x = 0, y = 0;
};

// The longest chord (first longest ordered pair of nodes in part and node
// order) and the extent across it, the cross direction turned by
// kPi7 / 2. A node's parameter along the chord is clamped into 0..1.
Chord LongestChord(const FigureView& f);
Chord PlainLongestChord(const FigureView& f);

// The largest inscribed circle of a "polygon" or "area": the inside sample
// farthest from every ring, with that distance. Not found when no sample
// lies inside. A fault of the inside test is returned.
GeoFault InscribedCircle(const FigureView& f, const FigureBox& box, Circle& out);
GeoFault PlainInscribedCircle(const FigureView& f, const FigureBox& box, Circle& out);

// The smallest enclosing circle centred on a sample (any figure).
Circle EnclosingCircle(const FigureView& f, const FigureBox& box);
Circle PlainEnclosingCircle(const FigureView& f, const FigureBox& box);

// The mean of the samples inside a "polygon" or "area" (sums in visiting
// order); not found when none is inside.
GeoFault GridCentre(const FigureView& f, const FigureBox& box, Centre& out);
GeoFault PlainGridCentre(const FigureView& f, const FigureBox& box, Centre& out);

// The simple measures.
double FigureArea(const FigureView& f, const FigureBox& box);  // out rings minus in rings
double FigurePerimeter(const FigureView& f);                   // closed rings, open parts
Centre LineCentre(const FigureView& f);                        // length-weighted midpoints

}  // namespace tv
